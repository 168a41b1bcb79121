/*
 * Runs queued operations from the frame loop. Enqueue touches only the pending queue, under
 * syncRoot; the active list has no lock, so Update must stay on one thread. An operation moves
 * from pending to active, is stepped until IsDone, and is then removed and finished.
 */
#include "app/OperationsManager.h"

#include "app/LogManager.h"
#include "app/TypeName.h"

namespace {

void LogStep(std::string_view text, const IOperation& operation)
{
    // Tested before the call so that the type name is not demangled for a line that would be
    // dropped.
    if (LogManager::self->IsEnabled(LogTypes::Operations))
        LogManager::InfoFormat(LogTypes::Operations, text, "OperationsManager", "Update", TypeName(typeid(operation)));
}

} // namespace

void OperationsManager::Enqueue(std::shared_ptr<IOperation> operation)
{
    const std::scoped_lock lock(syncRoot);
    mPendingOperationsQueue.push_back(std::move(operation));
}

std::vector<std::shared_ptr<IOperation>> OperationsManager::PendingOperationsQueue() const
{
    const std::scoped_lock lock(syncRoot);
    return {mPendingOperationsQueue.begin(), mPendingOperationsQueue.end()};
}

void OperationsManager::Update(float deltaTime)
{
    // Stepping comes before the dequeue, so a new operation gets its first Update in the next
    // frame.
    UpdateActive(deltaTime);
    if (const auto next = Dequeue()) {
        LogStep("{0}::{1}\nDequeing and Executing Operation \"{2}\"", *next);
        mActiveOperations.push_back(next);
        next->Execute();
    }
}

void OperationsManager::UpdateActive(float deltaTime)
{
    // Going backwards keeps the unvisited indices valid after an erase: with A, B and C active and
    // B done, C has already been stepped and A is still at 0.
    for (auto index = std::ssize(mActiveOperations) - 1; index >= 0; --index) {
        // This copy keeps the operation alive for Finish and the log line after the list has let
        // go of it.
        const auto operation = mActiveOperations[index];
        operation->Update(deltaTime);
        if (!operation->IsDone())
            continue;
        mActiveOperations.erase(mActiveOperations.begin() + index);
        operation->Finish();
        LogStep("{0}::{1}\nRemoving Operation \"{2}\" from Active Operations List", *operation);
    }
}

std::shared_ptr<IOperation> OperationsManager::Dequeue()
{
    // The lock is released on return, so the Execute that follows can enqueue more work without
    // deadlock.
    const std::scoped_lock lock(syncRoot);
    if (mPendingOperationsQueue.empty())
        return nullptr;
    auto next = std::move(mPendingOperationsQueue.front());
    mPendingOperationsQueue.pop_front();
    return next;
}
