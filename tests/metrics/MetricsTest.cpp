/*
 * Checks when the metrics manager sends a session, how the counters in MetricsData treat odd
 * sequences, and how an in-app message reaches the screen. TapCollector records what the manager
 * sends, and OneMessage answers in place of the engagement service. The counter tests work on a
 * MetricsData of their own, while the others use the shared SessionMetrics() or
 * MetricsManager::self. Time moves only where a counter or window test advances the clock.
 */
#include "metrics/MetricsManager.h"
#include "platform/services/Analytics.h"
#include "tests/profile/LiveProfile.h"
#include "ui/UIMan.h"

using Quorvane::Metrics::IMetricsCollector;
using Quorvane::Metrics::MetricsCollector;
using testing::ElementsAre;

namespace {

using Metrics = LiveProfile;

struct TapCollector : MetricsCollector {
    // Static, so that the test can read it without holding the collector. It outlives a test and
    // has to be cleared before use.
    static inline std::vector<int> sent;
    void SendSessionEvent() override { sent.push_back(SessionMetrics().mTapCount); }
};

/// Has one in-app message waiting.
struct OneMessage : platform::EngagementAnalytics {
    void Initialize(const std::string&, LogLevel) override {}
    void PostCustomEvent(const std::string&, const platform::AnalyticsParameters&) override {}
    void PostBuyItem(const std::string&, float, const std::string&, const platform::AnalyticsParameters&) override {}
    void CountNewMessages(std::function<void(const std::string&)> answer) override { answer("1"); }

    void GetMessageHeaders(MessageType, std::function<void(const std::vector<MessageHeader>&)> answer) override
    {
        // The keys "cid" and "mid" carry the two ids that GetMessage is asked for. The second
        // header is empty, and the dialog is still expected to show the first.
        answer({MessageHeader{{"cid", "News"}, {"mid", "The owls are back."}}, MessageHeader{}});
    }

    // Echoes the ids as title and text, so the dialog shows whether each id arrived in its own
    // argument.
    void GetMessage(const std::string& contentId, const std::string& messageId,
                    std::function<void(const platform::InAppMessage&)> answer) override
    {
        platform::InAppMessage message;
        message.title = contentId;
        message.message = messageId;
        answer(message);
    }
};

} // namespace

TEST(MetricsWindow, IsSentAndReplacedAfterFiveMinutes)
{
    const Registry<IMetricsCollector>::Entry<TapCollector> entry("MetricsCollectorAppsFlyer");
    TapCollector::sent.clear();
    Time::SetUtcNow(DateTime::From(2030, 1, 1));
    // The manager lives for the run, and its window would have started in an earlier test of the process.
    MetricsManager::self.Reset();
    MetricsManager& manager = *MetricsManager::self;
    // Init is called twice to show that a repeat does no harm: a collector added twice would
    // record the 3 twice.
    manager.Init();
    manager.Init();
    SessionMetrics().mTapCount = 3;
    {
        // Two errors are raised, but the count below is 1, because an error logged without an
        // exception is not counted.
        const LogCapture expected;
        Log::Error("no exception");
        Contained([] { throw std::runtime_error("boom"); });
    }
    EXPECT_EQ(SessionMetrics().mNumberOfExceptions, 1);

    // 299 seconds is just short of the five minutes, and two more make 301. Update gets 0 both
    // times, so the window is measured by the clock and not by the time passed in.
    Time::Advance(299);
    manager.Update(0);
    EXPECT_TRUE(TapCollector::sent.empty());
    Time::Advance(2);
    manager.Update(0);
    // The second update finds a new window, so nothing more is sent.
    manager.Update(0);
    EXPECT_THAT(TapCollector::sent, ElementsAre(3));
    EXPECT_EQ(SessionMetrics().mTapCount, 0);
}

TEST(MetricsCounters, TimeOnlyStaysAndMatchesThatBegan)
{
    Time::SetUtcNow(DateTime::From(2030, 1, 1));
    MetricsData data;
    // The events fall at 0, 2, 4 and 6 seconds. Leaving at 0 and at 6 has no start to go with and
    // is ignored; the start at 2 and the end at 4 give 2000 ms.
    for (const bool isStart : {false, true, false, false}) {
        data.PlayerLobbyEvent(isStart);
        Time::Advance(2);
    }
    // The flag has the opposite sense to the lobby's: true ends a match. Counted from the first
    // event, the end at 0 is ignored, matches begin at 2 and 4, and the end at 6 gives 4000 ms, so
    // the first beginning counts. The end at 8 has no match left.
    for (const bool isEnd : {true, false, false, true, true}) {
        data.MetricsMultiplayerMatchEvent(isEnd);
        Time::Advance(2);
    }
    EXPECT_EQ(data.mPastPlayerLobbyTimes.size(), 1U);
    EXPECT_DOUBLE_EQ(data.GetAverageLobbyTime(), 2000);
    EXPECT_THAT(data.mMultiplayerMatchTimes, ElementsAre(4000));
}

TEST(MetricsCounters, PickTheFirstOfEqualItemsAndGradeChests)
{
    MetricsData data;
    for (const auto& [id, count] : {std::pair{5, 3}, {7, 3}, {2, 1}, {1, 1}})
        data.MultiplayerItemReward(id, count);
    data.SetupMostReceivedItem();
    data.SetupLeastReceivedItem();
    // Items 5 and 7 tie at 3, and items 2 and 1 tie at 1. The first one received wins, not the
    // lowest id, or the second result would be 1.
    EXPECT_EQ(data.mMultiplayerMostReceivedItemID, 5);
    EXPECT_EQ(data.mMultiplayerLeastReceivedItemID, 2);

    // Six chests bought twice make 12 purchases, of which 4 + 2 + 2 = 8 are graded; the other four
    // count in none of these three.
    for (const int chest : {10, 11, 23, 12, 25, 26})
        data.CasesPurchased(chest, 2);
    EXPECT_THAT((std::array{data.mCoolCasesPurchased, data.mSuperCasesPurchased, data.mLuxuryCasesPurchased}),
                ElementsAre(4, 2, 2));
}

TEST_F(Metrics, TheFragmentsThatMakeEachItemHeldInPartAreSummedByRarity)
{
    // Items 1 and 2 are of rarity 1 and are made of 3 fragments each, whatever number of them is held.
    Items().SetData(Json::parse(R"({"fragments": {"1": 10, "2": 1, "9999": 5}})"));
    SessionMetrics().CalculateItemCounts();
    // 3 + 3 = 6, although 11 fragments of the two items are held. The unknown id 9999 adds neither
    // a sum nor a rarity.
    EXPECT_THAT(SessionMetrics().ItemFragmentCountsByRarity(), ElementsAre(std::pair(1, 6)));
}

TEST_F(Metrics, AnInAppMessageIsShownUntilItIsClosed)
{
    UIMan::self->ClearMenuPopups();
    UIMan::self->ClearRewardPopups(0);
    // Installed before the manager asks for messages, so that the answers come from OneMessage.
    platform::EngagementAnalytics::Install<OneMessage>();
    MetricsManager::self->TestingCustomInterface();
    game.Wait("PyzeMessage(Clone)");
    EXPECT_EQ(game.TextOf("PyzeMessage(Clone)/BG/Title"), "News");
    EXPECT_EQ(game.TextOf("PyzeMessage(Clone)/BG/BG2/Text"), "The owls are back.");

    game.Tap("PyzeMessage(Clone)/BG/ExitBut");
    game.WaitUntilGone("PyzeMessage(Clone)", 1);
}
