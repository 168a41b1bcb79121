#pragma once

#include "app/Prelude.h"

#include "profile/Quest.h"

#include <optional>
#include <vector>

/// A list of quests, with the number of them that wait to be claimed.
class QuestCollection {
public:
    /// Progress changes a quest in place, so this may be walked while calling `IncrementQuest`.
    const std::vector<Quest>& GetQuests() const { return mQuests; }
    std::vector<Quest>& Quests() { return mQuests; }
    const Quest* FindQuest(int id) const;
    bool HasQuestType(int typeID) const;
    /// Whether any quest waits to be claimed.
    bool HasQuests() const { return mFinishedQuests > 0; }
    /// When the player may next trade a quest for another (UTC).
    DateTime GetDiscardTime() const { return mDiscardQuestTime; }
    void SetDiscardTime(DateTime time) { mDiscardQuestTime = time; }

    void AddQuest(int id, double quantity);
    void RemoveQuest(int id, bool completed);
    void ClearQuests() { mQuests.clear(); }
    /// Adds progress and reports it; the first time the target is reached, the player is told.
    void IncrementQuest(int id, double quantity);
    /// Advances every quest of a type, last first; with a resource id, only those about that hero or boss.
    void IncrementQuestsOfType(int typeID, double quantity, std::optional<int> resourceID = std::nullopt);
    /// Changes the number of quests waiting to be claimed, never below 0, and returns it.
    int FinishedQuests(int modification);

private:
    void _Advance(Quest& quest, double quantity);

    std::vector<Quest> mQuests;
    DateTime mDiscardQuestTime;
    int mFinishedQuests = 0;
};

class QuestCollectionCurrent : public QuestCollection {};
class QuestCollectionDaily : public QuestCollection {};
class QuestCollectionWeekly : public QuestCollection {};
