/*
 * Holds three separate quest collections and refills them from progress keyed by quest id.
 * LoadUserQuests shares one reply out among the three loaders, each of which replaces its own
 * collection. Claims are announced through QuestComplete, which touches none of the collections.
 */
#pragma once

#include "app/Prelude.h"

#include "content/design/SQL.h"
#include "profile/QuestCollection.h"

#include <optional>

/// Holds the quests that the server has assigned. The game plays only the current ones.
class QuestManager : public Tracked {
public:
    static inline Lazy<QuestManager> self;

    /// A quest was claimed.
    Event<int /*questId*/> QuestComplete;

    void Init() {}
    void Update(float /*deltaTime*/) {}

    QuestCollectionCurrent& CurrentQuests() { return mQuestCollectionCurrent; }
    QuestCollectionDaily& DailyQuests() { return mQuestCollectionDaily; }
    QuestCollectionWeekly& WeeklyQuests() { return mQuestCollectionWeekly; }

    // A part that the reply lacks leaves the collection of that kind as it was.
    void LoadUserQuests(const Json& quests);
    void LoadCurrentQuests(const Json& progressById);
    void LoadDailyQuests(const Json& progressById);
    void LoadWeeklyQuests(const Json& progressById);

    // Reads the design database on each call; empty when no row has this id.
    static std::optional<SQL::Quests> GetQuest(int id);
    static void _GoToQuests(const std::string& name);
    void RaiseQuestCompleteEvent(int questId) { QuestComplete.Raise(questId); }

private:
    QuestCollectionCurrent mQuestCollectionCurrent;
    QuestCollectionDaily mQuestCollectionDaily;
    QuestCollectionWeekly mQuestCollectionWeekly;
};
