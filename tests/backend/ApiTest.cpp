/*
 * Sends requests to the backend's API as a client would and compares the replies with the stored
 * account. Edit sets up an account state, Accepts and Refuses send a request with the expected
 * outcome, and Login or Stored shows what remained. Many prices and limits are queried from the
 * design database, so those checks follow a change of the data. The clock is moved by hand, and
 * because state carries over inside a test, the order of its requests matters. The last test
 * starts real backends and inspects their files and sockets.
 */
#include "tests/backend/BackendRules.h"

#include <fstream>

namespace backend {
namespace {

TEST_F(BackendRules, OnlyTheAccountsOwnTokenOpensIt)
{
    const std::string token = Stored().token;
    // In turn: no header, the right token without its scheme, the scheme without a token, and a
    // token with one character too many. All must end in 401.
    for (const std::string& authorization : {std::string(), token, std::string("Bearer "), "Bearer x" + token})
        EXPECT_EQ(api.Handle({.method = "GET", .path = "prestige", .authorization = authorization}).status, 401);
    EXPECT_NE(api.FindOrCreateAccount("another device").token, token);
    EXPECT_EQ(Ask("nothing-here", {}).status, 404);

    // The token stays valid after a ban, so the refusal comes from the account's state and has its
    // own error.
    Edit([](Account& account) { account.banned = true; });
    Refuses(ApiError::Banned, "purchase-ticket");
}

TEST_F(BackendRules, CheckinsComeBackAtTheNextLoginAndAPrestigeResetsThem)
{
    Refuses(ApiError::Invalid, "user-checkin", {{"round", "9"}, {"gold", "NaN"}});
    Refuses(ApiError::NotYet, "prestige");
    // Hero 15 is not owned, so its level is ignored and the login still lists five heroes. Gold
    // arrives in exponent form and must be read as a number.
    Accepts("user-checkin", {{"gold", "2.5E+20"}, {"round", "851"}, {"heroes[1]", "90"}, {"heroes[15]", "5"}});
    Json login = Login();
    EXPECT_EQ(login["gold"], 2.5e20);
    EXPECT_EQ(login["round"], 851);
    EXPECT_EQ(login["heroes"]["data"].size(), 5u);
    EXPECT_EQ(login["heroes"]["data"][0]["current_level"], 90);

    const int gems = Stored().gems;
    const Json reward = Accepts("prestige");
    login = Login();
    EXPECT_EQ(reward["gems"], 3 * 25);
    EXPECT_TRUE(reward.contains("soulstones") || reward.contains("fragments"));
    EXPECT_EQ(login["gems"], gems + 3 * 25);
    EXPECT_EQ(login["round"], 1);
    // Round 851 was reached but not finished, so the record is 850. The prestige sets round and
    // hero levels back to 1 and keeps both records.
    EXPECT_EQ(login["highest_round"], 850);
    EXPECT_EQ(login["heroes"]["data"][0]["current_level"], 1);
    EXPECT_EQ(login["heroes"]["data"][0]["highest_level"], 90);

    // A second prestige is refused until a day has passed, though round 700 is far enough. Once
    // accepted, it must not lower the record of 850.
    Accepts("user-checkin", {{"round", "700"}});
    Refuses(ApiError::NotYet, "prestige");
    Time::Advance(24 * 3600);
    Accepts("prestige");
    EXPECT_EQ(Stored().highestPrestigeRound, 850);
}

TEST_F(BackendRules, HeroesCostWhatTheDesignSays)
{
    const int stars = Scalar("SELECT base_star_level FROM heroes WHERE id = 15;");
    // Unlocking costs the sum of all star levels up to the hero's first one. One stone fewer is
    // refused, and three more leave a remainder of 3.
    const int unlock = Scalar(Format("SELECT SUM(cost) FROM star_levels WHERE id <= {0};", stars));
    Edit([&](Account& account) { account.soulstones[15] = unlock - 1; });
    Refuses(ApiError::NotEnoughSoulstones, "purchase-hero/15");
    Refuses(ApiError::NotOwned, "purchase-hero-star/15");
    Refuses(ApiError::NotOwned, "store-teams", {{"current", "0"}, {"teams[0]", "15,9,19,11,14"}});
    Refuses(ApiError::NotAvailable, "purchase-hero/999");

    Edit([&](Account& account) { account.soulstones[15] = unlock + 3; });
    EXPECT_EQ(Accepts("purchase-hero/15")["amount"], 3);
    Refuses(ApiError::AlreadyOwned, "purchase-hero/15");
    Refuses(ApiError::NotEnoughSoulstones, "purchase-hero-star/15");

    Edit([](Account& account) { account.soulstones[15] = 100'000; });
    // Buys one star at a time from the hero's first level to the last in the table; the next
    // purchase then meets the limit.
    for (int star = stars; star < Scalar("SELECT COUNT(*) FROM star_levels;"); ++star)
        Accepts("purchase-hero-star/15");
    Refuses(ApiError::LimitReached, "purchase-hero-star/15");
    // The unlocking stones were paid before the refill, so they are added back to the full price.
    // With 10 to unlock and 100 for all stars, 100,000 becomes 99,910.
    EXPECT_EQ(Stored().soulstones[15], 100'000 + unlock - Scalar("SELECT SUM(cost) FROM star_levels;"));

    // A hero may not stand twice in a team, and the second team slot needs VIP. The last request
    // is the one refused earlier, accepted now that hero 15 is owned.
    Refuses(ApiError::Invalid, "store-teams", {{"current", "0"}, {"teams[0]", "15,15,19,11,14"}});
    Refuses(ApiError::VipRequired, "store-teams", {{"current", "0"}, {"teams[1]", "15,9,19,11,14"}});
    Accepts("store-teams", {{"current", "0"}, {"teams[0]", "15,9,19,11,14"}});
    EXPECT_EQ(json::Dump(Login()["teams"]), R"({"data":{"current":0,"teams":[[15,9,19,11,14]]}})");
}

TEST_F(BackendRules, GearIsBuiltFromFragmentsTierByTier)
{
    Refuses(ApiError::NotEnoughFragments, "fill-gearset-slot/1/2");
    Edit([](Account& account) {
        for (int item = 1; item < 200; ++item)
            account.fragments[item] = 1000;
    });
    // Slots count from 0, so slot 2 is the third of eight, and 8 is already out of range.
    Accepts("fill-gearset-slot/1/2");
    EXPECT_EQ(json::Dump(Login()["heroes"]["data"][0]["items"]), "[0,0,1,0,0,0,0,0]");
    Refuses(ApiError::AlreadyOwned, "fill-gearset-slot/1/2");
    Refuses(ApiError::Invalid, "fill-gearset-slot/1/8");
    Refuses(ApiError::VipRequired, "fill-gearset/1");

    Edit([](Account& account) { account.vipPoints = 7500; });
    // Fills the slots still empty, and the complete set moves the hero to the next tier.
    Accepts("fill-gearset/1");
    EXPECT_EQ(Stored().heroes[1].gearTier, 2);
    int spent = 0;
    for (const auto& [item, left] : Stored().fragments)
        spent += 1000 - left;
    // Each stack began at 1000, so what is missing is what was paid. It equals the pieces of the
    // whole first tier, which shows that the slot filled by hand was not charged again.
    EXPECT_EQ(spent, Scalar("SELECT SUM(pieces) FROM gearset_item s JOIN items i ON i.id = s.item_id "
                            "JOIN gearsets g ON g.id = s.gearset_id WHERE hero_id = 1 AND tier_id = 1;"));
}

TEST_F(BackendRules, PowerupsAndTicketsAreCounted)
{
    Edit([](Account& account) { account.powerups[7] = 1; });
    // One powerup that is not owned refuses the whole request and spends nothing: the single piece
    // of 7 is still there for the next line.
    Refuses(ApiError::NotOwned, "activate-powerups", {{"powerups[0]", "7"}, {"powerups[1]", "9"}});
    Accepts("activate-powerups", {{"powerups[0]", "7"}});
    Time::Advance(10);
    EXPECT_EQ(Login()["powerups"]["7"],
              (Json{{"qty", 0}, {"duration", Scalar("SELECT duration FROM powerups WHERE id = 7;") - 10}}));

    Refuses(ApiError::LimitReached, "purchase-ticket");
    const int price = Scalar("SELECT cost FROM ticket_rolls WHERE vip_level = 0;");
    for (int left = Scalar("SELECT quantity FROM ticket_rolls WHERE vip_level = 0;"); left > 0; --left) {
        // Tickets are emptied before each purchase, since the account was refused while it still
        // had its first ones. One gem too few fails, and the exact price leaves 0.
        Edit([&](Account& account) { account.tickets = 0, account.gems = price - 1; });
        Refuses(ApiError::NotEnoughGems, "purchase-ticket");
        Edit([&](Account& account) { account.gems = price; });
        Accepts("purchase-ticket");
        EXPECT_EQ(Stored().gems, 0);
    }
    Refuses(ApiError::LimitReached, "purchase-ticket");

    Time::Advance(24 * 3600);
    // The first check-in of the next day brings a single push, and the login after it shows the
    // day's purchases counted from zero.
    Accepts("user-checkin", {{"round", "2"}});
    EXPECT_THAT(pushed, testing::ElementsAre(14));
    EXPECT_EQ(Login()["tickets_day"], 0);
}

TEST_F(BackendRules, QuestsAndAchievementsPayOnceWhenEarned)
{
    ASSERT_EQ(Login()["quests"]["data"]["current"].size(), 3u);
    const int discarded = Stored().quests.begin()->first;
    // A discarded quest is replaced at once, and the reply names the new one; the old id is no
    // longer the account's.
    const int quest = Accepts(Format("discard-quest/{0}", discarded))["quest"];
    Refuses(ApiError::NotOwned, Format("complete-quest/{0}", discarded));
    Refuses(ApiError::NotYet, Format("complete-quest/{0}", quest));

    const int degree = Scalar("SELECT id FROM achievement_degrees WHERE achievement_id = 10 ORDER BY quantity;");
    Refuses(ApiError::NotYet, Format("redeem-achievement/10/{0}", degree));
    // The progress is set far above what a quest could ask, so the test does not depend on which
    // quest was drawn.
    Accepts("user-checkin", {{Format("quests[{0}]", quest), "1E+15"}, {"achievements[10]", "40"}});
    for (const std::string& claim :
         {Format("complete-quest/{0}", quest), Format("redeem-achievement/10/{0}", degree)}) {
        EXPECT_FALSE(Accepts(claim).empty());
        // A second claim for the same reward must fail, or it would pay twice.
        EXPECT_EQ(Ask(claim, {}).status, 422);
    }

    EXPECT_EQ(Login()["quests"]["data"]["current"].size(), 2u);
    Time::Advance(8 * 3600);
    Accepts("user-checkin", {{"round", "2"}});
    EXPECT_THAT(pushed, testing::ElementsAre(18));
}

TEST_F(BackendRules, ATradedQuestHoldsTheNextTradeBack)
{
    // The ribbon fair hands out quests four times a day, so a trade after 10:00 holds the next for a quarter hour.
    const auto fair = realm.design.QueryFirst<SQL::Occasions>("SELECT * FROM occasions WHERE id = ?;", {13});
    const engine::DateTime ten = engine::DateTime::ParseDate(fair.value().Start).value().AddDays(1).AddHours(10);
    Time::SetUtcNow(ten.AddHours(-2));
    Login();
    // Reads the first quest afresh for each trade, because the one traded before is gone.
    const auto trade = [this] { return Format("discard-quest/{0}", Stored().quests.begin()->first); };
    // Minutes from ten o'clock, and whether the trade goes through. The list must stay in order of
    // time, as each accepted trade affects the next: 10:05 is accepted, 10:12 refused and 10:16
    // accepted again.
    for (const auto& [minutes, accepted] :
         {std::pair{-60, true}, {-30, false}, {5, true}, {12, false}, {16, true}, {300, true}, {301, true}}) {
        Time::SetUtcNow(ten.AddMinutes(minutes));
        EXPECT_EQ(Ask(trade(), {}).status, accepted ? 200 : 422) << minutes;
    }
}

TEST_F(BackendRules, TheFairHandsOutQuestsFourTimesADayFromItsFirstTurnoverThroughItsLast)
{
    // The client reads the same dates by the same rule, and its quest clock counts to these hand-outs.
    const auto fair = realm.design.Find<SQL::Occasions>(13).value();
    const engine::DateTime opens = engine::DateTime::ParseDate(fair.Start).value().AddHours(10);
    const engine::DateTime closes = engine::DateTime::ParseDate(fair.End).value().AddHours(10);
    // Both ends belong to the fair: the very second it opens and the one it closes give 4, and a
    // second outside gives back the 3 passed in.
    for (const auto& [now, perDay] :
         {std::pair{opens.AddSeconds(-1), 3}, {opens, 4}, {closes, 4}, {closes.AddSeconds(1), 3}})
        EXPECT_EQ(realm.design.OccasionFeature(2, now, 3), perDay) << now.ToString();

    // The times fit a day divided from midnight: four a day gives 0, 6, 12 and 18 hours, three a
    // day 0, 8 and 16. After noon the next is thus 18:00 during the fair and 16:00 after it.
    for (const auto& [day, handOut] : {std::pair{opens.Date().AddDays(1), 18}, {closes.Date().AddDays(1), 16}}) {
        Time::SetUtcNow(day.AddHours(12));
        Edit([](Account& account) {
            account.quests.clear();
            // Marks the noon hand-out as done, so that the one second before the next must still
            // find no quest.
            account.lastQuestRefresh = Time::UtcNow().UnixSeconds();
        });
        for (const auto& [seconds, quests] : {std::pair{-1, 0u}, {0, 1u}}) {
            Time::SetUtcNow(day.AddHours(handOut).AddSeconds(seconds));
            Accepts("user-checkin", {{"round", "2"}});
            EXPECT_EQ(Stored().quests.size(), quests) << Time::UtcNow().ToString();
        }
    }
}

/// Ten o'clock UTC on the first day of next month, when its calendar begins.
engine::DateTime NextCalendar()
{
    const engine::DateTime next = Time::UtcNow().AddMonths(1);
    // The year is taken from the moved date as well, so in December this gives January of the
    // following year.
    return engine::DateTime::From(next.Year(), next.Month(), 1, 10);
}

TEST_F(BackendRules, TheCalendarMakesOneCardADayDueFromTheFirstLoginOnAndStartsAgainEachMonth)
{
    newPlayer = true;
    const engine::DateTime first = NextCalendar();
    // Hours from the start of the next calendar. Days turn at ten: 23 hours after the login at -72
    // it is still the same day. The skipped day at -96 does not break the count, which goes from 1
    // to 2, and hour 0 begins again at 1.
    for (const auto& [hours, streak, due] :
         {std::tuple{-120, 1, true}, {-119, 1, false}, {-72, 2, true}, {-49, 2, false}, {-1, 3, true}, {0, 1, true}}) {
        Time::SetUtcNow(first.AddHours(hours));
        const Json login = Login();
        EXPECT_EQ(login["incentive_count"], streak) << hours;
        EXPECT_EQ(login.contains("incentive_reward"), due) << hours;
        // A card left here would be told of again at the next login, and the entries that expect
        // none would fail.
        if (due)
            Accepts("collect-login-reward");
    }
}

TEST_F(BackendRules, ADueCardIsGivenOnCollectOnceAndOneLeftUncollectedComesWithTheNextDay)
{
    newPlayer = true;
    const engine::DateTime first = NextCalendar();
    const auto loginOn = [&](int day) {
        Time::SetUtcNow(first.AddDays(day));
        return Login();
    };
    const int fresh = Stored().gems;
    // The login tells of the first card, 20 gems, but its balances are those before it.
    const Json login = loginOn(0);
    EXPECT_EQ(login.at("incentive_reward").at("reward_type_id"), 7);
    EXPECT_EQ(login.at("incentive_reward").at("quantity"), 20);
    EXPECT_EQ(Stored().gems, fresh);
    // Left uncollected, the card is told of again at the day's next login, and given with the next day's.
    EXPECT_TRUE(loginOn(0).contains("incentive_reward"));
    // This login pays out yesterday's 20 gems by itself and tells of the second card, which is not
    // yet given.
    const Json next = loginOn(1);
    EXPECT_EQ(next["incentive_count"], 2);
    EXPECT_EQ(next.at("incentive_reward").at("reward_type_id"), 9);
    EXPECT_EQ(Stored().gems, fresh + 20);

    // Collect hands the due card over once.
    const Json collected = Accepts("collect-login-reward");
    EXPECT_TRUE(collected.contains("fragments")) << collected.dump();
    Refuses(ApiError::NotAvailable, "collect-login-reward");
    EXPECT_FALSE(loginOn(1).contains("incentive_reward"));
    // The second card holds fragments, so collecting it leaves the gems as they were.
    EXPECT_EQ(Stored().gems, fresh + 20);
}

// Without newPlayer the first login counts day 1 but has no card due; from the second day on cards
// come as usual. Both days lie before the month's turn, so the count is not reset.
TEST_F(BackendRules, TheCalendarsFirstCardIsLongCollectedByAPlayerPastTheLessons)
{
    const engine::DateTime first = NextCalendar();
    Time::SetUtcNow(first.AddDays(-5));
    const Json made = Login();
    EXPECT_EQ(made["incentive_count"], 1);
    EXPECT_FALSE(made.contains("incentive_reward"));
    Time::SetUtcNow(first.AddDays(-4));
    const Json next = Login();
    EXPECT_EQ(next["incentive_count"], 2);
    EXPECT_TRUE(next.contains("incentive_reward"));
}

TEST(Backend, ListensOnLoopbackOnlyAndKeepsItsPortsAndItsSecrets)
{
    const TempFolder home;
    const auto start = [&] {
        // The backend is a temporary and gone when the statement ends, so the next start can take
        // the same ports. Equal settings text from both starts shows that nothing was drawn anew.
        Backend({home.Path() / "backend", Content()}).WriteClientSettings(home.Path());
        return engine::ReadFile(home.Path() / platform::Settings::kFileName).value();
    };
    const std::string settingsText = start();
    EXPECT_EQ(start(), settingsText);
    EXPECT_EQ(std::filesystem::status(home.Path() / "backend").permissions(), std::filesystem::perms::owner_all);

    // Has to stay alive until the socket list has been read.
    const Backend running({home.Path() / "backend", Content()});
    const auto settings = platform::Settings::Load(home.Path() / platform::Settings::kFileName);
    // Takes the digits after the last colon: an address ending in ":8080" gives 8080.
    const auto portOf = [](const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); };
    // The kernel's list of sockets gives each local address in hexadecimal; a listener has no peer and state 0A.
    std::ifstream list("/proc/net/tcp");
    const std::string sockets(std::istreambuf_iterator<char>(list), {});
    // The plus sign turns the message port into an int, as the elements of the list must share one
    // type. Port 8080 is looked for as 1F90, and a listener open to all interfaces would show
    // zeros for its address and fail.
    for (const int port :
         {portOf(settings.contentUrl), portOf(settings.production.webUrl), +settings.production.messagePort})
        EXPECT_THAT(sockets, testing::HasSubstr(Format("0100007F:{0:X4} 00000000:0000 0A", port)));
}

} // namespace
} // namespace backend
