/*
 * Feeds login records to the running game and checks what they leave in the account, roster,
 * inventory and quests, and what the status save adds to them. Restart drops the state in memory
 * and then reads a record with SetFullData, while a direct call of SetFullData reads into the
 * record already there, as a retry would. The tests share the running game's account, preferences
 * and clock, so one that depends on a save deletes or writes it before it logs in.
 */
#include "battle/flow/PlayerMan.h"
#include "profile/QuestManager.h"
#include "tests/profile/LiveProfile.h"

using testing::ElementsAre;

namespace {

using LoginData = LiveProfile;

// Laid over the minimum of LoginWith, whose update is shallow: heroes and teams here replace the
// short ones whole. Hero 777 and quest 9999 are ids the reader must drop, while fragment 9999 must
// keep its count.
constexpr std::string_view kFullLogin = R"({
    "heroes": {"data": [
        {"id": 9, "star_level": 2, "current_level": 30, "highest_level": 31, "tier_id": 2, "items": [0, 1]},
        {"id": 1, "star_level": 1, "current_level": 3, "highest_level": 9, "tier_id": 1},
        {"id": 777, "star_level": 1, "current_level": 3, "highest_level": 9, "tier_id": 1}]},
    "soulstones": {"15": 70, "777": 1},
    "teams": {"data": {"current": 1, "teams": [[1], [9, 777, 1], [1], [9]]}},
    "fragments": {"194": 4, "9999": 2}, "relics": {"19": 3},
    "oc": [{"e": 25, "id": 3, "a": 10}, {"id": 4, "net": 1, "total": 2}],
    "features": [11], "logins": 7, "powerups": {"7": {"qty": 2}}, "tickets_day": 1,
    "achievements": {"data": {"6": {"quantity": 600, "last": 500}}},
    "quests": {"data": {"current": {"1": 99999, "3": 1, "9999": 1}}},
    "free_pull": {"11": 4000000000}, "trunks": [{"id": 13, "day": 2, "total": 9}],
    "subscribed_until": 4000000000, "subscription_rewards": {"gems": 30},
    "progressions": {"data": [{"boss_id": 19, "level": 4}]},
    "guild": {"data": {"name": "Owls", "id": "g1", "rank": 2, "vip_points": 10000, "s": 4000000000, "playtime": 18,
                       "members": {"data": [{"id": 1, "username": "Me", "rank": 2}]}}},
    "ladder": {"data": [{"id": "g1", "name": "Owls", "points": 5}]}, "ladder_rewards": {"data": {"rank": 1}},
    "auctions": ["a"], "user_auction": "b", "auction_cooldown": 5, "prestige_lock": "2100-01-01 00:00:00",
    "passive": {"data": {"gold": 0, "rounds": 0}}, "tutorial": {"data": []}, "moments": [10],
    "gifts": {"g": {"reward_type_id": 7, "resource_id": 0, "quantity": 5, "sender_id": 2}}})";

/// The JSON pointer of every member and element, containers included.
void CollectPaths(const Json& value, const Json::json_pointer& path, std::vector<Json::json_pointer>& paths)
{
    if (!value.is_structured())
        return;
    for (const auto& member : value.items()) {
        paths.push_back(path / member.key());
        CollectPaths(member.value(), path / member.key(), paths);
    }
}

} // namespace

TEST_F(LoginData, FillsAccountRosterTeamsInventoryAndQuests)
{
    GameSave::Delete();
    Time::SetUtcOffset(TimeSpan::FromHours(9));
    // The second login, a retry, must not list anything twice.
    Restart(LoginWith(kFullLogin));
    ASSERT_TRUE(Account().SetFullData(LoginWith(kFullLogin), false));

    UserData& account = Account();
    EXPECT_EQ(account.Gems(), 40);
    EXPECT_EQ(account.StartingRound(), 4);
    EXPECT_EQ(account.HighestRound(), 12);
    // 160 points are level 2, which starts at 150. The second figure counts the points beyond that
    // start, 160 - 150 = 10, not those still to earn.
    EXPECT_EQ(account.AccountVIP(), 2);
    EXPECT_EQ(account.AccountVipPointsToNextVip(), 10);
    EXPECT_EQ(account.mRemoteCurrencyNetAmounts, (std::map<int, int>{{3, 10}, {4, 1}}));
    EXPECT_EQ(account.mRemoteCurrencyTotalAmounts, (std::map<int, int>{{3, 25}, {4, 2}}));
    EXPECT_TRUE(account.HasFeature(UserData::kFeatures::TripleAdRewards));
    EXPECT_EQ(account.QtyPowerup(7), 2);
    EXPECT_EQ(account.GetLastAchievementQuantity(6), 500);
    EXPECT_FALSE(account.CanFreePull());
    EXPECT_EQ(account.GuildName(), "Owls");
    EXPECT_EQ(account.GuildPlaytime().Hour(), 18);
    EXPECT_GT(account.GuildPlaytime(), Time::UtcNow());
    EXPECT_EQ(account.Gifts().size(), 1U);

    // Hero 777 is skipped, so the levels add up to 3 + 30 = 33, and the selected team, given as 9,
    // 777, 1, closes the gap to 9,1.
    EXPECT_THAT(Heroes().UnlockedHeroes(), ElementsAre(Heroes().GetHero(1), Heroes().GetHero(9)));
    EXPECT_EQ(Heroes().CalcRosterTotalUnlockedHeroLevels(), 33);
    EXPECT_TRUE(Heroes().GetHero(9)->HasGear(1));
    EXPECT_TRUE(Heroes().GetHero(15)->CanUpgrade());
    EXPECT_EQ(Heroes().GetSelectedTeam()->GetSave(), "9,1");

    EXPECT_EQ(Items().GetGearFragment(9999)->Count(), 2);
    ASSERT_EQ(Items().GearFragmentsSortedByRarity().size(), 1U);
    EXPECT_EQ(Items().Relics().at(19), 3);

    QuestCollection& quests = QuestManager::self->CurrentQuests();
    EXPECT_EQ(quests.GetQuests().size(), 2U);
    EXPECT_EQ(quests.FinishedQuests(0), 1);
    EXPECT_EQ(quests.GetDiscardTime(), Time::UtcNow());
}

TEST_F(LoginData, TheStatusSaveSurvivesARestartAndTheServersGoldStandsWithoutOne)
{
    GameSave::Delete();
    Restart(LoginWith());
    EXPECT_EQ(Account().Gold(), 12.5);

    // 1e40 is beyond the range of a float, so the gold must stay a double all the way through the
    // save.
    Account().SetGold(1e40);
    Account().mPort = 7777;
    Account().mKey = {1, 2, 255};
    Account().mCompletedBCPT = true;
    Account().VerifiedAd();
    Account().AddGiftsReceived("g");
    Account().mPendingTransactions.emplace_back().mProductID = "pack";
    Account().SaveStatus();

    // This login brings gift g again. The save lists it as received, so it is not offered a second
    // time, and the saved gold wins over the 12.5 of the server.
    Restart(LoginWith(kFullLogin));
    EXPECT_EQ(Account().Gold(), 1e40);
    EXPECT_EQ(Account().mPort, 7777);
    EXPECT_THAT(Account().mKey, ElementsAre(1, 2, 255));
    EXPECT_EQ(Account().DailyAds(), 1);
    EXPECT_TRUE(Account().Gifts().empty());

    // The first login of a new day rewrites the save, and must lose nothing by it.
    Time::Advance(24 * 3600);
    Restart(LoginWith());
    Restart(LoginWith());
    EXPECT_EQ(Account().DailyAds(), 0);
    EXPECT_TRUE(Account().mCompletedBCPT);
    ASSERT_EQ(Account().mPendingTransactions.size(), 1U);
    EXPECT_EQ(Account().mPendingTransactions[0].mLastTransmission, -1);
}

TEST_F(LoginData, AnUnreadableSaveDoesNotCostTheGold)
{
    const LogCapture expected;
    // The first text is cut off and fails to parse; the second parses, but is an array where an
    // object is expected.
    for (const char* damaged : {R"({"mGold": 5)", "[]"}) {
        platform::Preferences::SetString("Status1", damaged);
        // Restart reloads the preferences from disk, so an unsaved text would be gone before it
        // was read.
        platform::Preferences::Save();
        Restart(LoginWith());
        EXPECT_EQ(Account().Gold(), 12.5) << damaged;
    }
}

TEST_F(LoginData, ARecordKeptByARelogIsReadAgainOnlyForANewPlayer)
{
    const auto stranger = std::make_shared<Player>(false);
    const auto kept = std::make_shared<UserData>(*stranger);
    kept->postLogin = true;
    TutorialManager::self->SetOldUserData(kept);
    Me().ClearUserData();

    // With true, a record marked postLogin reports success and takes nothing over; with false it
    // is read in full. The heroes then reach the roster of the local player, not that of the
    // player the record was built with.
    EXPECT_TRUE(kept->SetFullData(LoginWith(kFullLogin), true));
    EXPECT_EQ(kept->Gems(), 0);

    EXPECT_TRUE(kept->SetFullData(LoginWith(kFullLogin), false));
    EXPECT_EQ(kept->Gems(), 40);
    EXPECT_EQ(Heroes().GetHero(9)->Level(), 30);
    EXPECT_EQ(stranger->GetRoster()->UnlockedHeroesCount(), 0);
}

TEST_F(LoginData, ARefusedAnswerChangesNothing)
{
    Restart(LoginWith(kFullLogin));
    for (const char* fault : {R"({"vip_points": null})", R"({"round": "5"})", R"({"heroes": 3})",
                              R"({"fragments": "x"})", R"({"heroes": {"data": [{"id": 1}]}})"}) {
        Json data = LoginWith(fault);
        // A good change rides along with the fault: gems still at 40 show that a refusal leaves no
        // part of the record behind.
        data["gems"] = 1;
        EXPECT_FALSE(Account().SetFullData(data, false)) << fault;
        EXPECT_EQ(Account().Gems(), 40) << fault;
        EXPECT_EQ(Heroes().UnlockedHeroesCount(), 2) << fault;
        EXPECT_EQ(Items().GetGearFragment(194)->Count(), 4) << fault;
    }
}

TEST_F(LoginData, NoMemberOfAnyTypeOrSizeBreaksTheReader)
{
    const Json good = LoginWith(kFullLogin);
    std::vector<Json::json_pointer> paths;
    CollectPaths(good, Json::json_pointer(), paths);
    for (const auto& path : paths) {
        // No integer type can hold 1e300 or -1e300, so the range needs a check of its own beside
        // the type. Refusal and acceptance both pass here, but a selected team must exist after
        // either.
        for (const Json& odd : Json::parse(R"([null, "x", [[1]], {"x": {}}, -1e300, 1e300])")) {
            Json data = good;
            data[path] = odd;
            ASSERT_NO_THROW(Account().SetFullData(data, false)) << path.to_string() << " = " << odd.dump();
            ASSERT_NE(Heroes().GetSelectedTeam(), nullptr);
        }
    }
}
