#pragma once

#include "app/Prelude.h"

#include <deque>
#include <memory>

// The framework's queue, which shares nothing with the game's.
namespace Quorvane::Operations {

/// A piece of work for a framework queue.
class IOperation {
public:
    virtual ~IOperation() = default;

    virtual void Execute() = 0;
    virtual void Update(float deltaTime) = 0;
    virtual bool IsDone() const = 0;
};

/// Base of the framework's operations, which end by setting m_IsDone.
class Operation : public IOperation, public Tracked {
public:
    void Execute() override {}
    void Update(float /*deltaTime*/) override {}
    bool IsDone() const override { return m_IsDone; }

protected:
    bool m_IsDone = false;
};

/// Runs the operations of the family T strictly one after another.
template <std::derived_from<IOperation> T>
class OperationsManager {
public:
    virtual ~OperationsManager() = default;

    void Add(std::shared_ptr<T> operation) { m_OperationsQueue.push_back(std::move(operation)); }
    void Pause() { m_Paused = true; }
    void Resume() { m_Paused = false; }

    /// An operation starts in the call in which the one before it is found done.
    virtual void Update(float deltaTime)
    {
        if (m_Paused)
            return;
        if (const auto active = m_ActiveOperation) {
            active->Update(deltaTime);
            if (active->IsDone())
                m_ActiveOperation = nullptr;
        }
        if (m_ActiveOperation || m_OperationsQueue.empty())
            return;
        const auto next = m_ActiveOperation = std::move(m_OperationsQueue.front());
        m_OperationsQueue.pop_front();
        if (next)
            next->Execute();
    }

private:
    bool m_Paused = false;
    std::deque<std::shared_ptr<T>> m_OperationsQueue;
    std::shared_ptr<T> m_ActiveOperation;
};

} // namespace Quorvane::Operations
