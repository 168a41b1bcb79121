#pragma once

#include "app/Prelude.h"

/// A piece of work for the operation queue.
class IOperation {
public:
    virtual ~IOperation() = default;

    virtual bool IsDone() const = 0;
    /// Runs in the frame in which the operation leaves the waiting line.
    virtual void Execute() = 0;
    /// Runs in each later frame: at least once, even if Execute finished the work.
    virtual void Update(float deltaTime) = 0;
    /// Runs once, after the operation has left the queue.
    virtual void Finish() = 0;
};

/// Base of the game's operations, which end by setting mIsDone.
class Operation : public IOperation, public Tracked {
public:
    void Execute() override {}
    void Update(float /*deltaTime*/) override {}
    bool IsDone() const override { return mIsDone; }
    void Finish() override {}

protected:
    bool mIsDone = false;
};
