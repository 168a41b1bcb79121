/*
 * Calls the web API of a running game and checks the requests that reach the backend and the way
 * replies are read. Calls go into a queue that empties while the game runs, so a test makes its
 * calls first and then lets Sent drain the queue and list what arrived. Progress such as gold and
 * quests is gathered and leaves in a check-in, which waits for the save on disk and is repeated
 * when it fails. The order of requests is part of what is tested.
 */
#include "online/WebAPI.h"
#include "content/design/SQL.h"
#include "engine/core/Json.h"
#include "online/ClientWebRequest.h"
#include "platform/Folders.h"
#include "tests/online/OnlineGame.h"

#include <fstream>

namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;

class WebAPITest : public OnlineGame {
protected:
    /// Without a battle, nothing but the test reports progress.
    void StartWithoutBattle()
    {
        // The scripted reply to the hello keeps the game at its status text, short of a battle.
        Start([](backend::Backend& servers) { servers.AnswerHellosWith({{MessageOf(Wire(1, 2))}}); });
        game->Wait("StatusText", 60);
    }

    /// Lets the queue run dry, and gives each request as "METHOD target name=value&...".
    Lines Sent()
    {
        // A request still in the queue would be missing here and turn up in the next call's list.
        game->WaitUntil([] { return WebAPI::self->IsIdle(); }, 30);
        Lines lines;
        for (const backend::RecordedRequest& request : game->Backend().TakeRequests()) {
            Lines fields;
            for (const auto& [name, value] : request.form)
                fields.push_back(name + "=" + value);
            // Without form fields the line would end in a space, which Trim takes off.
            lines.emplace_back(Trim(request.method + " " + request.target + " " + Join(fields, "&")));
            authorization = request.authorization;
        }
        return lines;
    }

    // The header of the last request that Sent listed.
    std::string authorization;
};

TEST_F(WebAPITest, EveryEndpointSendsItsPathAndFields)
{
    StartBattle();
    WebAPI& api = *WebAPI::self;
    api.SendCheckin();
    // Sends off what the battle has gathered so far and discards the list, so that it does not mix
    // with the expected lines.
    Sent();
    // Founding a club would have the client fetch its members and chat as well.
    game->Backend().AnswerRequestsWith("guild-create", 422, R"({"e":[2]})");
    SQL::Chests chest;
    chest.Id = 3;

    Lines expected;
    // Only notes the line that is expected of the call beside it. Nothing is compared until the
    // end, and then in order, so a call and its line have to keep the same place.
    const auto sends = [&](std::string line) { expected.push_back(std::move(line)); };
    // clang-format off
    api.SendTeams({});                              sends("POST /store-teams current=0&teams[0]=1,9,19,11,14");
    api.PurchaseHero({}, 15);                       sends("GET /purchase-hero/15");
    api.PurchaseHeroStar({}, 9);                    sends("GET /purchase-hero-star/9");
    api.BuyGearset({}, 9);                          sends("GET /fill-gearset/9");
    api.BuyGearsetItem({}, 9, 7);                   sends("GET /fill-gearset-slot/9/7");
    api.ActivatePowerups({}, {7, 9});               sends("POST /activate-powerups powerups[0]=7&powerups[1]=9");
    api.UpdateAccountIcon({}, 2);                   sends("GET /update-icon/2");
    // A negative last argument leaves out the query, while 7 in the next call becomes "?r=7".
    api.BuyChest({}, chest, 1, -1);                 sends("GET /chest/3/1");
    api.BuyChest({}, chest, 10, 7);                 sends("GET /chest/3/10?r=7");
    api.PurchaseTicket({});                         sends("GET /purchase-ticket");
    // The empty user list, the -1 and the product id leave no trace for this store; the next call
    // shows all three being sent.
    api.ValidateTransaction({}, "t", "Shop", "a&b =", {}, -1, "p");
    sends("POST /validate-transaction transaction_id=t&payload=a&b =&store=Shop");
    api.ValidateTransaction({}, "t", "fake", "x", {4, 5}, 6, "p");
    sends("POST /validate-transaction transaction_id=t&payload=x&users[]=4&users[]=5&r=6&product_id=p&store=Fake");
    // Unlike in a validation, an empty user list is still sent here, as one empty field.
    api.GemBundlePurchase({}, 2, {});               sends("POST /bundle/2 users[]=");
    api.ActivateRuleset({}, 4);                     sends("GET /activate-ruleset/4");
    api.GetAdNetwork({}, 3);                        sends("GET /get-ad-network/3");
    api.CompletePremiumAd();                        sends("GET /complete-premium-ad");
    api.RedeemAchievement({}, 6, 61);               sends("GET /redeem-achievement/6/61");
    api.CompleteQuest({}, 99);                      sends("GET /complete-quest/99");
    api.DiscardQuest({}, 99);                       sends("GET /discard-quest/99");
    api.CompleteMoment({}, 2);                      sends("GET /complete-moment/2");
    // One call gives one request for each trigger, the last one first.
    api.CompletedTutorialTriggers({5, 6});          sends("POST /update-tutorial-status completed[]=6");
                                                    sends("POST /update-tutorial-status completed[]=5");
    api.SetName("Zoé", {});                         sends("POST /set-name username=Zoé");
    api.SetNameCOPPA(3, 4, {});                     sends("POST /set-name-coppa prefix_id=3&suffix_id=4");
    // The year is padded to four digits, so 987 becomes 0987.
    api.SetDate(DateTime::From(987, 2, 3), {});     sends("POST /set-date birthdate=0987-02-03");
    api.StoreFacebook("77", {});                    sends("POST /store-facebook user_id=77");
    // The numbers are playtime, join mode and language, in that order; the form lists them
    // differently.
    api.CreateGuild({}, "Owls", 18, 2, 1);          sends("POST /guild-create name=Owls&language_id=1&playtime=18&join_mode=2");
    api.GuildUpdate({}, 18, 2, 1);                  sends("POST /guild-update playtime=18&join_mode=2&language_id=1");
    api.GuildUpdateMotd({}, "Hoot");                sends("POST /guild-update motd=Hoot");
    // An empty name and zeros mean no filter, and their fields are left out.
    api.SearchForGuild({}, "", 0, 0, 0, 1);         sends("POST /guild-search page=1");
    api.SearchForGuild({}, "O", 2, 18, 3, 1);       sends("POST /guild-search page=1&name=O&join_mode=2&language_id=3&playtime=18");
    // Here a join mode of 0 is sent, where the plain search leaves it out.
    api.WideGuildSearch({}, 0, 2);                  sends("POST /guild-search page=2&join_mode=0&language_id=1");
    api.GuildList({});                              sends("GET /guild-list");
    api.GuildGetMessages({});                       sends("GET /guild-messages");
    api.GuildLadder({});                            sends("GET /ladder-guild-list");
    api.SeasonLadderReward({});                     sends("GET /ladder-redeem-reward");
    api.GuildQuit({});                              sends("GET /guild-quit");
    // The id is escaped as a single path segment: the slash becomes %2F, the space %20, the plus
    // %2B and the question mark %3F.
    api.GuildApply({}, "../a b+?");                 sends("GET /guild-apply/..%2Fa%20b%2B%3F");
    // Two dots need no escaping, yet as a segment they would lead to the parent path, so nothing
    // is sent and no line is expected.
    api.GuildApply({}, "..");
    api.GuildGetApplications({});                   sends("GET /guild-applications");
    api.GuildApplicationAccept({}, 8, true);        sends("GET /guild-application-accept/8");
    api.GuildApplicationAccept({}, 8, false);       sends("GET /guild-application-decline/8");
    api.GuildInvite({}, "Ann");                     sends("POST /guild-invite username=Ann");
    api.GuildGetInvites({});                        sends("GET /guild-invites");
    api.GuildInviteAccept({}, "c/7", true);         sends("GET /guild-invite-accept/c%2F7");
    api.GuildInviteAccept({}, "c7", false);         sends("GET /guild-invite-decline/c7");
    api.GuildRankChange({}, 8, true);               sends("GET /guild-promote/8");
    api.GuildRankChange({}, 8, false);              sends("GET /guild-demote/8");
    api.GuildKick({}, 8);                           sends("GET /guild-kick/8");
    api.GuildChest({});                             sends("GET /guild-chest-purchase");
    api.AuctionList({});                            sends("GET /auctions");
    api.CreateAuction({}, 9, 10);                   sends("GET /create-auction/9/10");
    api.BidAuction({}, {{9, 2}, {1, 3}}, "a1");     sends("POST /bid-auction soulstones[9]=2&soulstones[1]=3&auction_id=a1");
    api.BuyAuctionChest({});                        sends("GET /auction-chest");
    // clang-format on

    EXPECT_THAT(Sent(), testing::ElementsAreArray(expected));
    EXPECT_EQ(authorization, "Bearer " + game->Backend().GetAccount(kSelf).token);
}

TEST_F(WebAPITest, ACheckinCarriesTheLatestValuesUntilTheServerHasThem)
{
    StartWithoutBattle();
    WebAPI& api = *WebAPI::self;
    bool answeredWithoutRequest = false;
    // With nothing to report the callback runs at once, within the call, and gets null in place of
    // a request.
    api.SendCheckin([&](const WebRequest* request) { answeredWithoutRequest = !request; });
    EXPECT_TRUE(answeredWithoutRequest);

    api.UpdateGold(2.5e20);
    // Rounds count from 0 in the client and from 1 on the wire, so 0 is sent as 1, and 5 further
    // down as 6.
    api.SetRound(0);
    api.NewQuestQuantity(7, 1);
    api.NewAchievementQuantity(6, 10);
    api.NewAchievementQuantity(4, 1);
    // Replaces the 1 reported before; the check-in carries 1.5 and not the sum 2.5.
    api.NewQuestQuantity(7, 1.5);
    game->Backend().AnswerRequestsWith("user-checkin", 500);
    game->Backend().AnswerRequestsWith("user-checkin", 200, "{}", 9);
    int prestigeCode = 0;
    // A prestige sends a check-in ahead of it. That one fails, so the prestige itself is not
    // requested, and its callback gets the check-in's 500.
    api.SendPrestige([&](const WebRequest& reply) { prestigeCode = reply.Code(); });
    // Comes too late for the check-in just queued, which still says 1. The repeat says 2: a newer
    // value must not be overwritten by one put back after a failure.
    api.NewAchievementQuantity(4, 2);
    EXPECT_THAT(Sent(), ElementsAre("POST /user-checkin gold=2.5E+20&round=1&achievements[6]=10&achievements[4]=1&"
                                    "quests[7]=1.5"));
    EXPECT_EQ(prestigeCode, 500);

    // The repeat is not due after 118 seconds but has gone out after 121.
    game->Run(118);
    EXPECT_THAT(Sent(), ElementsAre());
    game->Run(3);
    EXPECT_THAT(Sent(), ElementsAre("POST /user-checkin gold=2.5E+20&round=1&achievements[4]=2&achievements[6]=10&"
                                    "quests[7]=1.5"));

    api.SetRound(5);
    api.SendPrestige({});
    // The values accepted in the last check-in are not sent again, so the round stands alone, and
    // the prestige now follows.
    EXPECT_THAT(Sent(), ElementsAre("POST /user-checkin round=6", "GET /prestige"));
}

/// The gold of the status save on disk, as the next start would read it. The file is read from one opening to its end,
/// since it may be replaced meanwhile.
double SavedGold()
{
    std::ifstream file(platform::Folders::Home() / "preferences.json", std::ios::binary);
    const auto preferences = json::Parse(std::string(std::istreambuf_iterator<char>(file), {}));
    // With no readable save the gold counts as 0, so the test fails if the backend has been told
    // of more by then.
    if (!preferences || !preferences->contains("Status1"))
        return 0;
    // The status is stored as a text that is itself JSON, so it takes a second parse.
    const auto status = json::Parse((*preferences)["Status1"].get<std::string>());
    return status ? (*status)["mGold"].get<double>() : 0;
}

TEST_F(WebAPITest, ACheckinGoesOutOnlyOnceTheGoldThatItCarriesIsOnDisk)
{
    StartBattle();
    for (int round = 1; round <= 5; ++round) {
        const double gold = round * 1e15;
        // The account's gold is what gets saved and the API's is what gets reported, so both are
        // set to the same amount.
        Account().SetGold(gold);
        WebAPI::self->UpdateGold(gold);
        bool isCheckedIn = false;
        // A null request means that nothing was sent; the flag then stays false and the wait runs
        // out.
        WebAPI::self->SendCheckin([&](const WebRequest* checkin) { isCheckedIn = checkin && checkin->IsOK(); });
        game->WaitUntil(
            [&] {
                // Checked at every poll and not just at the end, so that a moment at which the
                // backend is ahead of the disk is caught.
                EXPECT_GE(SavedGold(), game->Backend().GetAccount(kSelf).gold) << round;
                return isCheckedIn;
            },
            30);
        EXPECT_EQ(game->Backend().GetAccount(kSelf).gold, gold);
        EXPECT_GE(SavedGold(), gold);
    }
}

TEST_F(WebAPITest, NothingQueuedOvertakesACheckinThatWaitsForItsSave)
{
    StartBattle();
    WebAPI& api = *WebAPI::self;
    for (int round = 1; round <= 3; ++round) {
        const double gold = round * 1e15;
        Account().SetGold(gold);
        api.UpdateGold(gold);
        api.SendCheckin({});
        // Queued behind the check-in and with no save to wait for, so it could go first if the
        // queue let it.
        api.CompleteMoment([](const WebRequest&) {}, round);
        // At once, while the status save is most likely still being written.
        api.Update();
        const Lines sent = Sent();
        const auto checkin =
            std::ranges::find_if(sent, [](const std::string& line) { return line.starts_with("POST /user-checkin"); });
        const auto moment = std::ranges::find(sent, "GET /complete-moment/" + std::to_string(round));
        // Both have to be found before they are compared: a missing moment would be at the end and
        // pass as later than the check-in.
        ASSERT_NE(checkin, sent.end()) << round;
        ASSERT_NE(moment, sent.end()) << round;
        EXPECT_LT(checkin, moment) << round;
    }
}

TEST_F(WebAPITest, RepliesAreReadLeniently)
{
    StartWithoutBattle();
    struct Case {
        int status;
        std::string body;
        std::string data;
        std::vector<std::int64_t> errors;
        kStrings text;
    };
    // The cases are a reply with data and error ids, JSON without that wrapping, which counts as
    // data in whole, a body that is not JSON and an empty one. Without ids the errors are a single
    // 0, and the text then depends on the status.
    const std::vector<Case> cases{
        {422, R"({"data":{"a":1},"e":[12,34]})", R"({"a":1})", {12, 34}, kStrings::Login_Play},
        {404, R"({"a":1})", R"({"a":1})", {0}, kStrings::WebError_Unknown},
        {504, "<html>", "null", {0}, kStrings::WebError_Unavailable},
        {403, "", "null", {0}, kStrings::WebError_Rejected},
    };
    std::size_t answered = 0;
    for (const Case& c : cases) {
        game->Backend().AnswerRequestsWith("auctions", c.status, c.body);
        WebAPI::self->AuctionList([&](const WebRequest& reply) {
            // Comparing addresses shows that the replies come in the order of the calls.
            EXPECT_EQ(&c, &cases[answered++]);
            EXPECT_EQ(json::Dump(reply.GetJSONData()), c.data);
            EXPECT_EQ(reply.GetErrorIDs(), c.errors);
            EXPECT_EQ(reply.GetErrorText(kStrings::Login_Play), c.text);
        });
    }
    Sent();
    // The checks sit inside the callbacks, so if none had run they would all be skipped without a
    // failure.
    EXPECT_EQ(answered, cases.size());

    EXPECT_EQ(ClientWebRequest::ParseStatusLine("HTTP/1.1 200 OK"), 200);
    // A line that ends right after the code is refused with 0, as is a code that is not a number.
    EXPECT_EQ(ClientWebRequest::ParseStatusLine("HTTP/1.1 200"), 0);
    EXPECT_EQ(ClientWebRequest::ParseStatusLine("HTTP/1.1 two OK"), 0);
}

} // namespace
