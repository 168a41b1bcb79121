#pragma once

#include "app/Operation.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

/// The game's operation queue: each frame it steps the running operations and starts at most one waiting one.
class OperationsManager : public Tracked {
public:
    static inline Lazy<OperationsManager> self;

    /// Any thread may queue.
    void Enqueue(std::shared_ptr<IOperation> operation);

    /// Makes the operation and queues it: Enqueue<RelogOperation>(false, 2.0f, false).
    template <class T, class... Args>
    std::shared_ptr<T> Enqueue(Args&&... args)
    {
        auto operation = std::make_shared<T>(std::forward<Args>(args)...);
        Enqueue(std::shared_ptr<IOperation>(operation));
        return operation;
    }

    /// The operations that have not started yet, oldest first.
    std::vector<std::shared_ptr<IOperation>> PendingOperationsQueue() const;

    void Update(float deltaTime);

private:
    void UpdateActive(float deltaTime);
    std::shared_ptr<IOperation> Dequeue();

    mutable std::mutex syncRoot;
    std::deque<std::shared_ptr<IOperation>> mPendingOperationsQueue;
    std::vector<std::shared_ptr<IOperation>> mActiveOperations;
};
