// The club screen's boss lobbies, boss information, ladder and auctions, played by touch against the real backend.
// Other members of the player's club act through the backend's web API, as their own games would.

#include "backend/Realm.h"
#include "backend/clubs/Clubs.h"
#include "clubs/Auction.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "online/MessageClient.h"
#include "online/wire/Protocols.h"
#include "platform/Http.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/SocialPanel.h"
#include "tests/play/ScreenTest.h"
#include "tests/support/ClubMembers.h"
#include "ui/Gfx.h"

namespace {

using namespace Protocols::MessageServer;
using Screens::LocalRoster;
using Screens::Tag;
using Screens::Tr;
using Str = LocaleIds::kStrings;

constexpr const char* kClub = "Larks";
constexpr int kHero = 9;
constexpr int kOtherHero = 11;
/// Club VIP points of level 5, which opens the auctions.
constexpr int kAuctionVipPoints = 31500;

class ClubScreen : public ScreenTest {
protected:
    void Begin(const std::string& language = "en-US", const std::function<void(backend::Account&)>& edit = {},
               std::int64_t clubVipPoints = kAuctionVipPoints)
    {
        platform::Preferences::SetString("Locale", language);
        ScreenTest::Begin({.round = 60,
                           .edit =
                               [edit](backend::Account& account) {
                                   account.soulstones[kHero] = 30;
                                   account.soulstones[kOtherHero] = 12;
                                   account.vipPoints = 1000;
                                   account.tickets = 2;
                                   if (edit)
                                       edit(account);
                               },
                           .join =
                               [clubVipPoints](backend::Account& account, backend::Clubs& clubs) {
                                   JoinClub(clubs, account, kClub);
                                   clubs.AddPoints(clubs.FindByName(kClub)->id, {}, clubVipPoints);
                               }});
        mLanguage = language;
    }

    /// Other members of the player's club, whom every new account joins, with soulstones of the player's heroes.
    void AddMembers(std::initializer_list<const char*> devices)
    {
        for (const char* device : devices) {
            game->Backend().EditAccount(device, [](backend::Account& account) {
                account.soulstones[kHero] = 40;
                account.vipPoints = 1000;
            });
        }
    }

    std::string Ask(const std::string& device, const std::string& path, const platform::HttpFields& form = {})
    {
        const auto [status, body] = game->Backend().AskAs(device, path, form);
        EXPECT_EQ(status, 200) << path << " " << body;
        return body;
    }

    void OpenClub()
    {
        game->Tap("ClubBut");
        game->Wait("SocialPanel/Tabs/btnSocial");
        game->Run(0.5);
    }

    void OpenTab(const std::string& tab)
    {
        game->Tap("SocialPanel/Tabs/" + tab);
        game->Run(0.4);
    }

    void Shot(const std::string& name) { ScreenTest::Shot("clubs-" + name + "-" + mLanguage.substr(0, 2)); }

    bool Exists(std::string_view path) const
    {
        try {
            return static_cast<bool>(game->Find(path));
        } catch (const tools::StepFailed&) {
            return false;
        }
    }

    /// Presses a button at once, so that the next step comes before any answer to what it sends.
    void ClickNow(std::string_view path) { At(path).Get<Button>()->onClick.Raise(); }

    /// Lets time pass on the servers' clock and the game's calendar, but not on its frame clock, which would take
    /// the gap for a sleep of the device and log in again.
    static void PassTime(double seconds) { Time::SetUtcNow(Time::UtcNow().AddSeconds(seconds)); }

    std::string mLanguage = "en-US";
};

/// The same in each language of the game, so that there are pictures of each.
class ClubScreenIn : public ClubScreen, public testing::WithParamInterface<const char*> {};

TEST_P(ClubScreenIn, TheBossPanelOpensLobbiesAndTellsOfTheBossAndItsRewards)
{
    Begin(GetParam());
    AddMembers({"ann", "bo", "cy"});
    OpenClub();
    EXPECT_EQ(game->TextOf("PlayTabTest/Boss/Info/TicketButBG/TicketBut/Text"), Tr(Str::Lobby_Create));
    EXPECT_THAT(game->TextOf("PlayTabTest/Boss/Header/Tickets"),
                testing::HasSubstr(Format(">{0}</color>/{0}", TheAccount().TicketCap())));
    Shot("play-empty");

    // The others' lobbies, as the message server tells of them: one of a single member, and a full one.
    const std::uint32_t ann = game->Backend().GetAccount(2).id;
    game->Backend().Push(Message(SV_LOBBY_CREATED).WriteVarUlong(ann).WriteString("Ann's lobby").WriteVarUlong(ann));
    game->Backend().Push(Message(SV_LOBBY_CREATED)
                             .WriteVarUlong(3)
                             .WriteString("Bo's lobby")
                             .WriteVarUlong(3)
                             .WriteVarUlong(2)
                             .WriteVarUlong(4)
                             .WriteVarUlong(999));
    game->WaitUntil([&] { return Exists("GLG/Lobby2") && Exists("GLG/Lobby3"); }, 5, "the others' lobbies");
    game->Run(0.5);
    EXPECT_TRUE(game->IsShown("GLG/Lobby2"));
    EXPECT_TRUE(game->IsShown("Lobby2/BG/0/Image"));
    EXPECT_FALSE(game->IsShown("Lobby2/BG/1/Image"));
    EXPECT_TRUE(game->IsShown("Lobby3/BG/3/Image"));
    EXPECT_EQ(game->TextOf("Lobby3/BG/JoinBut/Text"), Tr(Str::Guild_Chat_Join));
    EXPECT_EQ(SpriteOf("Lobby3/BG/JoinBut"), Resources::Load<Sprite>("Kit/button_green"));
    for (int seat = 1; seat < 4; ++seat) {
        const Rect left = RectOf(Format("Lobby3/BG/{0}/Image/Border", seat - 1));
        EXPECT_LE(left.x + left.width, RectOf(Format("Lobby3/BG/{0}/Image/Border", seat)).x) << "seats overlap";
    }
    Shot("play-lobbies");

    // The lobby button opens the player's own lobby at the matchmaker; its row then leads the player's choices.
    game->Tap("TicketBut");
    game->Wait("GLG/Lobby1", 15);
    EXPECT_EQ(game->TextOf("Lobby1/BG/Nameplate/Text"), Tr(Str::Guild_Chat_YourLobby));
    game->WaitUntil([&] { return game->TextOf("TicketBut/Text") == Tr(Str::Lobby_Start); }, 15, "the lobby's owner");
    EXPECT_EQ(SpriteOf("Lobby1/BG/JoinBut"), Resources::Load<Sprite>("Kit/button_red")) << "leaving is red";
    Shot("play-own-lobby");
    game->Tap("Lobby1/BG/JoinBut");
    game->WaitUntil([&] { return !Exists("GLG/Lobby1"); }, 15, "the own lobby's row to go");
    game->WaitUntil([&] { return game->TextOf("TicketBut/Text") == Tr(Str::Lobby_Create); }, 15, "the lobby left");
    game->Backend().Push(Message(SV_LOBBY_DESTROYED).WriteVarUlong(3));
    game->WaitUntil([&] { return !MessageClient::self->Lobbies().contains(3); }, 5, "the news of Bo's lobby's end");
    game->Run(0.5);
    EXPECT_FALSE(Exists("GLG/Lobby3")) << "a lobby that is gone loses its row";

    // The boss's information: its bands of levels, paged, and the week's schedule.
    game->Tap("PlayTabTest/Boss/Header/InfoBut");
    game->Wait("GameInfo/BG/Details", 3);
    EXPECT_EQ(game->TextOf("GameInfo/BG/Details/Rewards/Dif"), Tr(Str::Social_Difficulty, 1, 9));
    EXPECT_FALSE(game->IsShown("Rewards/LeftBut"));
    Shot("boss-info");
    game->Tap("Rewards/RightBut");
    EXPECT_EQ(game->TextOf("GameInfo/BG/Details/Rewards/Dif"), Tr(Str::Social_Difficulty, 10, 49));
    game->Tap("Rewards/LeftBut");
    EXPECT_EQ(game->TextOf("GameInfo/BG/Details/Rewards/Dif"), Tr(Str::Social_Difficulty, 1, 9));
    game->Tap("ScheduleBut");
    game->Wait("GameInfo/BG/Schedule", 2);
    Shot("boss-schedule");
    EXPECT_TRUE(game->IsShown("Schedule/Scroll/Viewport/Content/" + Time::UtcNow().ToString("yyyy-MM-dd")));
    game->Tap("GameInfo/BG/ExitBut");
    game->WaitUntilGone("GameInfo", 2);
}

TEST_F(ClubScreen, TheBossInformationGoesWithTheClubScreen)
{
    Begin();
    OpenClub();
    game->Tap("PlayTabTest/Boss/Header/InfoBut");
    game->Wait("GameInfo/BG/Details", 3);
    // A toast above the popup leads to another screen in place of the club screen; the popup's buttons page through
    // the club screen, so the popup must not stay behind over the battle.
    TheAccount().IncrementAchievement(2, 1000);
    game->Tap("Achievement");
    game->Wait("AchievementPanel", 3);
    EXPECT_FALSE(Exists("SocialPanel"));
    EXPECT_FALSE(game->IsShown("GameInfo"));

    // Nothing is left in the way of the club screen and its popup.
    game->Tap("AchievementPanel/CloseBut/But");
    game->WaitUntilGone("AchievementPanel", 3);
    OpenClub();
    game->Tap("PlayTabTest/Boss/Header/InfoBut");
    game->Wait("GameInfo/BG/Details", 3);
    game->Tap("GameInfo/BG/ExitBut");
    game->WaitUntilGone("GameInfo", 2);
}

TEST_F(ClubScreen, AViewChosenAsTheScreenOpensIsWholeAndEveryViewTakesItsOwnPlace)
{
    Begin();
    game->Tap("ClubBut");
    game->Wait("SocialPanel/Tabs/btnLadder");
    // Chosen before the screen has had time to build its hidden views.
    ClickNow("SocialPanel/Tabs/btnLadder");
    EXPECT_TRUE(game->IsShown("LadderTab"));
    EXPECT_FALSE(game->IsShown("PlayTabTest"));
    EXPECT_EQ(game->TextOf("LadderTab/Top/Season/ButBG/But/Text"), Tr(Str::Guild_Ladder_Rewards));

    game->Run(0.5);
    std::vector<std::string> views;
    for (const Node* child : At("SocialPanel")->Children()) {
        if (child->Name().ends_with("Tab") || child->Name() == "PlayTabTest")
            views.push_back(child->Name() + (child->IsActiveSelf() ? "+" : ""));
    }
    EXPECT_THAT(views, testing::ElementsAre("NoGuildTab", "GuildTab", "GuildCreateTab", "InvitesTab", "LadderTab+",
                                            "PlayTabTest", "AuctionTab"));
    OpenTab("btnAuctions");
    EXPECT_TRUE(game->IsShown("AuctionTab/Bottom/Chest"));
    EXPECT_FALSE(game->IsShown("LadderTab"));
}

/// A band of the boss information that the design or the player's level leaves unusual.
struct BossBand {
    const char* name;
    int level;
    /// Run on the design with the boss id and the band's crate as {0} and {1}.
    const char* design;
    /// Presses of "RightBut" after opening.
    int pages;
    bool relic;
    bool stone;
};

class ClubBossBands : public ClubScreen, public testing::WithParamInterface<BossBand> {};

TEST_P(ClubBossBands, ShowWhatTheirCrateHolds)
{
    const BossBand& band = GetParam();
    Begin("en-US", [&](backend::Account& account) {
        for (const int boss : {3, 9, 19, 35, 36, 37, 38})
            account.topics["bossLevels"][std::to_string(boss)] = band.level;
    });
    const int boss = static_cast<int>(MessageClient::self->MpBossID());
    const auto& levels = SocialPanel::mBossTierLvls;
    const int shown =
        std::max(static_cast<int>(std::ranges::upper_bound(levels, band.level) - levels.begin()), 1) + band.pages;
    const auto crate =
        SQLiteService::QueryFirst<SQL::Crates>("SELECT * FROM crates WHERE boss_id = ? AND tier = ?;", {boss, shown});
    ASSERT_TRUE(crate);
    if (*band.design != 0)
        ChangeDesign(Format(band.design, boss, crate->Id));
    OpenClub();
    game->Tap("PlayTabTest/Boss/Header/InfoBut");
    game->Wait("GameInfo/BG/Details", 3);
    for (int page = 0; page < band.pages; ++page)
        game->Tap("Rewards/RightBut");
    EXPECT_EQ(game->IsShown("Rewards/HLG/Relic"), band.relic);
    EXPECT_EQ(game->IsShown("Rewards/HLG/StoneBG"), band.stone);
    // Every reward that is drawn is one that the design knows.
    const std::int64_t known = SQLiteService::Connection()->ExecuteScalar(
        "SELECT COUNT(*) FROM crate_rewards WHERE crate_id = ? AND (reward_type_id = 9 OR "
        "(reward_type_id = 2 AND resource_id IN (SELECT id FROM items)));",
        {crate->Id});
    const Ref<Node> items = game->Find("HLG/Items/Scroll/Viewport/Content");
    EXPECT_EQ(std::ranges::count_if(items->Children(), [](Node* item) { return item->Name() != "0"; }), known);
}

INSTANTIATE_TEST_SUITE_P(
    Unusual, ClubBossBands,
    testing::Values(BossBand{"TheLastBandHasTheRelic", 2800, "", 0, true, true},
                    BossBand{"ABandWithoutSoulstonesShowsNoHero", 0,
                             "DELETE FROM crate_fixed_rewards WHERE crate_id = {1};", 1, false, false},
                    BossBand{"GearThatTheDesignLacksIsLeftOut", 0,
                             "INSERT INTO crate_rewards (crate_id, reward_type_id, resource_id, resource_tier_id, max) "
                             "VALUES ({1}, 2, 99999, 0, 1), ({1}, 2, (SELECT MIN(id) FROM items), 0, 1);",
                             0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

std::int64_t NextSeasonEnd()
{
    // Seasons end on Mondays at 10:00 UTC.
    DateTime end = Time::UtcNow().Date().AddHours(10);
    while (end <= Time::UtcNow() || end.DayOfWeek() != 1)
        end = end.AddDays(1);
    return end.UnixSeconds();
}

TEST_P(ClubScreenIn, BelowClubVipFiveATapOnTheAuctionsTabSaysWhenTheyOpen)
{
    Begin(GetParam(), {}, 0);
    OpenClub();
    OpenTab("btnAuctions");
    EXPECT_TRUE(game->IsShown("SocialPanel/Tabs/btnAuctions/Lock"));
    // The help of a locked tab stays a while after the finger lifts, so that a tap can read it.
    game->Run(1);
    EXPECT_TRUE(game->IsShown("TooltipPopup/Text"));
    EXPECT_EQ(game->TextOf("TooltipPopup/Text"), Tr(Str::Generic_ClubVIPUnlock, 5));
    Shot("auctions-locked");
    game->Run(2);
    EXPECT_FALSE(game->IsShown("TooltipPopup/Text"));
}

TEST_P(ClubScreenIn, ASeasonEndsWhileThePlayerWatchesAndItsRewardIsCollectedOnce)
{
    Begin(GetParam());
    const int club = game->Backend().GetAccount(1).topics["club"].get<int>();
    OpenClub();
    OpenTab("btnLadder");
    EXPECT_TRUE(game->IsShown("LadderTab/Blur")) << "a club that has not played is not on the ladder";
    EXPECT_EQ(game->TextOf("LadderTab/Top/Division/Container/Rank"), Tr(Str::Ladder_NoDivision));
    Shot("ladder-unranked");

    AddMembers({"ann"});
    game->Backend().EditRealm([&](backend::Realm& realm) {
        backend::Account ann = realm.accounts.FindByDevice("ann").value();
        JoinClub(realm.clubs, ann, "Owls");
        realm.accounts.Save(ann);
        realm.clubs.SetStanding(club, 120, 1);
        realm.clubs.SetStanding(realm.clubs.FindByName("Owls")->id, 300, 1);
    });
    // A club that enters the ladder hears of its season's end, and the next opening of the view pulls the rows.
    game->Backend().Push(Message(SV_BRACKETS).WriteTimestamp(NextSeasonEnd()));
    // The news sets the last pull of the ladder back, which the first opening of the view had set to now.
    game->WaitUntil([] { return TheAccount().LadderTimer() < Time::UtcNow().AddMinutes(-1); }, 5,
                    "the news of the bracket");
    game->Run(1);
    OpenTab("btnSocial");
    OpenTab("btnLadder");
    game->Wait("LadderTab/List/Scroll/Viewport/Content/2", 5);
    EXPECT_FALSE(game->IsShown("LadderTab/Blur"));
    EXPECT_EQ(game->TextOf("Content/1/ClubText"), "Owls");
    EXPECT_EQ(game->TextOf("Content/2/RankText"), "2");
    EXPECT_TRUE(game->IsShown("Content/2/Highlight"));
    EXPECT_THAT(game->TextOf("LadderTab/Top/Season/Timer"), testing::HasSubstr(Tr(Str::Guild_Ladder_SeasonEnd)));
    Shot("ladder");

    // The season ends: the reward of rank 2 in the lowest tier waits to be collected.
    const int gems = TheAccount().Gems();
    PassTime(static_cast<double>(NextSeasonEnd() - Time::UtcNow().UnixSeconds()) + 1);
    game->WaitUntil([] { return TheAccount().HasLadderReward(); }, 10, "the season's reward");
    OpenTab("btnSocial");
    OpenTab("btnLadder");
    EXPECT_THAT(game->TextOf("LadderTab/Top/Season/Timer"), testing::HasSubstr(Tr(Str::Guild_Ladder_SeasonRecap, 2)));
    EXPECT_EQ(game->TextOf("Season/ButBG/But/Text"), Tr(Str::Guild_Ladder_Collect));
    Shot("ladder-season-over");

    ExpectRefusal("ladder-redeem-reward", [&] { game->Tap("Season/ButBG/But"); });
    EXPECT_TRUE(TheAccount().HasLadderReward()) << "a refused claim leaves the reward waiting";
    game->Tap("Season/ButBG/But");
    game->Wait("LadderRewards", 5);
    Shot("ladder-reward");
    ClearPopups();
    EXPECT_EQ(TheAccount().Gems(), gems + 20);
    EXPECT_FALSE(TheAccount().HasLadderReward());
    EXPECT_FALSE(game->Find("Season/ButBG/But")->Get<Button>()->Interactable());
    EXPECT_EQ(game->Backend().GetAccount(1).gems, gems + 20) << "the server granted it once";
}

} // namespace

namespace {

/// The ladder in each of its nine tiers, with the rewards of the tier.
class ClubLadderTiers : public ClubScreen, public testing::WithParamInterface<std::tuple<int, const char*>> {};

TEST_P(ClubLadderTiers, ShowTheClubsOfTheTierAndItsRewards)
{
    const int tier = std::get<0>(GetParam());
    const std::string language = std::get<1>(GetParam());
    platform::Preferences::SetString("Locale", language);
    mLanguage = language;
    ScreenTest::Begin({.round = 60, .join = [tier](backend::Account& account, backend::Clubs& clubs) {
                           JoinClub(clubs, account, Format("Club of {0}", account.id));
                           clubs.SetStanding(clubs.MembershipOf(account.id)->clubId, 100 * tier, tier);
                       }});
    game->Backend().EditAccount("ann", [](backend::Account&) {});
    game->Backend().EditRealm([&](backend::Realm& realm) {
        realm.clubs.SetStanding(realm.clubs.FindByName("Club of 2")->id, 100 * tier + 50, tier);
    });
    PassTime(61); // The ladder is pulled again a minute after the login.
    OpenClub();
    OpenTab("btnLadder");
    game->Wait("LadderTab/List/Scroll/Viewport/Content/2", 5);
    EXPECT_EQ(game->TextOf("LadderTab/Top/Division/Container/Rank"),
              Tag("Guild_Ladder_Div{0}", (tier - 1) / 3) + Format(" {0}", 3 - (tier - 1) % 3));
    EXPECT_TRUE(game->IsShown("Content/2/Highlight"));
    const SpritePtr icon = Gfx::TryLoad<Sprite>(Format("UI/Sprites/LadderIcons/{0}", tier - 1));
    EXPECT_TRUE(icon) << "each tier has an icon of its own";
    EXPECT_EQ(game->Find("Division/Container/Icon")->Get<Image>()->GetSprite(), icon);
    Shot(Format("ladder-tier{0}", tier));

    game->Tap("Division/Container/But");
    game->Wait("SeasonRewards/BG/BG2", 3);
    const int gems = 25 * tier;
    EXPECT_EQ(game->TextOf("BG2/Scroll/Viewport/Content/2/CoinText"), std::to_string(gems * 8 / 10));
    EXPECT_EQ(game->TextOf("BG2/Scroll/Viewport/Content/8/CoinText"), std::to_string(gems / 2));
    if (tier == 5 || tier == 1) {
        Shot(Format("season-rewards{0}", tier));
        game->Tap("BG2/Title/But");
        game->Wait("SeasonRewards/BG/Divisions", 2);
        Shot(Format("season-tiers{0}", tier));
        game->Tap("Divisions/Scroll/Viewport/Content/9");
        EXPECT_EQ(game->TextOf("BG2/Scroll/Viewport/Content/1/CoinText"), "225");
    }
}

INSTANTIATE_TEST_SUITE_P(EachTier, ClubLadderTiers,
                         testing::Combine(testing::Range(1, 10), testing::Values("en-US", "fr-FR")));

} // namespace

namespace {

/// The id of the running auction of the member with this account id.
std::string AuctionOf(std::uint32_t owner)
{
    for (const auto& auction : TheAccount().AuctionList()) {
        if (auction->mUserId == owner)
            return auction->mAuctionId;
    }
    throw tools::StepFailed(Format("no auction of {0}", owner));
}

TEST_P(ClubScreenIn, AuctionsAreBidOnWonLostAndPaidOutAndTheirPointsBuyTheChest)
{
    Begin(GetParam());
    AddMembers({"ann", "bo"});
    OpenClub();
    OpenTab("btnAuctions");
    game->WaitUntil([] { return TheAccount().HasAuctions(); }, 5, "the club's auctions");
    // Ann's auction comes while the player looks at the list, and its news marks it new. (Were it put up before, its
    // news could come before the list or after it, and only the list would mark it new.)
    Ask("ann", "create-auction/9/1");
    game->WaitUntil([] { return TheAccount().AuctionList().size() == 1; }, 5, "the news of Ann's auction");
    game->Run(0.5);
    const std::string annAuction = AuctionOf(2);
    const std::string annCard = "Bottom/Scroll/Viewport/Content/" + annAuction;
    EXPECT_EQ(game->TextOf(annCard + "/BidBut/Text"), Tr(Str::Auction_BidNow));
    EXPECT_TRUE(game->IsShown(annCard + "/NewNotif"));
    Ask("bo", "create-auction/9/1");
    game->WaitUntil([] { return TheAccount().AuctionList().size() == 2; }, 5, "the news of Bo's auction");
    game->Run(0.5);
    const std::string boAuction = AuctionOf(3);
    EXPECT_TRUE(game->IsShown("Bottom/Scroll/Viewport/Content/" + boAuction + "/NewNotif"));
    Shot("auctions");

    // Two of the player's soulstones on Ann's auction: the player leads.
    game->Tap(annCard + "/BidBut");
    game->Wait("AuctionTab/BidScreen", 2);
    game->Tap(Format("BidScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
    game->Tap(Format("BidScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
    EXPECT_THAT(game->TextOf("BidScreen/Cards/MyBid/Text"), testing::HasSubstr(">2</color>"));
    Shot("auction-bid");
    ExpectRefusal("bid-auction", [&] { game->Tap("BidScreen/Cards/MyBid/ConfirmBut"); });
    EXPECT_EQ(LocalRoster().GetHero(kHero)->SoulStones(), 30) << "a refused bid takes nothing";
    game->Tap("BidScreen/Cards/MyBid/ConfirmBut");
    game->WaitUntilGone("AuctionTab/BidScreen", 3);
    EXPECT_EQ(LocalRoster().GetHero(kHero)->SoulStones(), 28);
    // The card leads once the server's news of the new top bid follows its answer.
    game->WaitUntil([&] { return game->TextOf(annCard + "/Description") == Tr(Str::Auction_Winning); }, 5, "the lead");
    Shot("auction-winning");

    // Bo outbids the player, whose stones come back.
    Ask("bo", "bid-auction", {{"soulstones[9]", "3"}, {"auction_id", annAuction}});
    game->WaitUntil([&] { return game->TextOf(annCard + "/Description") == Tr(Str::Auction_Outbid); }, 5, "outbid");
    EXPECT_EQ(LocalRoster().GetHero(kHero)->SoulStones(), 30);
    EXPECT_TRUE(game->IsShown(annCard + "/DiscardBut"));
    Shot("auction-outbid");

    // The player's own auction of one soulstone, on which Ann bids eight.
    game->Tap("Top/Creation/CreateBut");
    game->Wait("AuctionTab/CreateScreen", 2);
    game->Tap(Format("CreateScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
    EXPECT_TRUE(game->IsShown(Format("CreateScreen/Cards/Scroll/Viewport/Content/{0}/Screen", kOtherHero)));
    Shot("auction-create");
    game->Tap("CreateScreen/Bid/HeroDetails/ConfirmBut");
    game->Wait("Top/PlayerAuction", 5);
    EXPECT_EQ(LocalRoster().GetHero(kHero)->SoulStones(), 29);
    const std::string own = AuctionOf(1);
    Ask("ann", "bid-auction", {{"soulstones[9]", "8"}, {"auction_id", own}});
    game->WaitUntil([] { return TheAccount().GetOwnedAuction()->mBidQuantity == 8; }, 5, "Ann's bid");
    game->Run(0.5);
    EXPECT_EQ(game->TextOf("Top/PlayerAuction/Image/Text"), "<sprite=2> 50");
    Shot("auction-own");

    // The player leads on Bo's auction, and everything ends.
    game->Tap("Bottom/Scroll/Viewport/Content/" + boAuction + "/BidBut");
    game->Tap(Format("BidScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kOtherHero));
    game->Tap("BidScreen/Cards/MyBid/ConfirmBut");
    game->WaitUntilGone("AuctionTab/BidScreen", 3);
    PassTime(6 * 3600 + 60);
    game->WaitUntil([] { return TheAccount().AuctionList().empty(); }, 10, "the auctions' end");
    game->Run(1);
    EXPECT_EQ(game->TextOf(annCard + "/Description"), Tr(Str::Auction_Lost));
    EXPECT_EQ(game->TextOf("Bottom/Scroll/Viewport/Content/" + boAuction + "/Description"), Tr(Str::Auction_Won));
    EXPECT_EQ(LocalRoster().GetHero(kHero)->SoulStones(), 29 + 1) << "the stones won";
    EXPECT_EQ(LocalRoster().GetHero(kOtherHero)->SoulStones(), 11) << "the stones paid";
    EXPECT_TRUE(game->IsShown("Top/PlayerAuction/ConfirmBut"));
    EXPECT_FALSE(game->IsShown("Top/Creation"));
    EXPECT_FALSE(game->IsShown("Top/Timer"));
    Shot("auctions-ended");

    // Confirming the own auction releases its 50 points; with the 5 of the win they buy the chest.
    game->Tap("Top/PlayerAuction/ConfirmBut");
    game->Run(3);
    EXPECT_EQ(game->TextOf("Top/PointsText"), "55");
    EXPECT_FALSE(game->IsShown("Top/Creation")) << "the next auction waits for the end of the cooldown";
    EXPECT_THAT(game->TextOf("Top/Timer"), testing::ContainsRegex("00:[0-2][0-9]:[0-5][0-9]$"));
    EXPECT_EQ(game->TextOf("Bottom/Chest/Text"), "<sprite=2> 50/50");
    Shot("auction-chest-ready");
    const backend::Account beforeChest = SavedAccount();
    EXPECT_EQ(beforeChest.soulstones.at(kHero), 30);
    EXPECT_EQ(beforeChest.soulstones.at(kOtherHero), 11);
    game->Tap("Bottom/Chest/ChestBut");
    game->Run(1);
    ClearPopups();
    EXPECT_EQ(TheAccount().AuctionPoints(), 5);
    game->Tap(annCard + "/DiscardBut");
    game->Run(0.5);
    EXPECT_FALSE(Exists(annCard));

    // The chest's soulstones are drawn at random, and may be of these heroes: the game shows what the server keeps.
    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.auctionPoints, 5);
    for (const int hero : {kHero, kOtherHero})
        EXPECT_EQ(saved.soulstones.at(hero), LocalRoster().GetHero(hero)->SoulStones()) << hero;
    EXPECT_EQ(game->Backend().GetAccount(3).soulstones.at(kHero), 40 - 1 - 3 + 1) << "Bo auctioned one and won Ann's";
}

TEST_F(ClubScreen, AuctionsThatCannotBeShownAsTheyStandAreMadeToFit)
{
    Begin();
    AddMembers({"ann"});
    const std::int64_t end = Time::UtcNow().UnixSeconds() + 3600;
    game->Backend().AnswerRequestsWith(
        "auctions", 200,
        Format(R"({"data": [{"id": "A8", "user_id": 1, "hero_id": 999, "quantity": 1, "bid_quantity": 3, "expiry": {0}},
                            {"id": "A9", "user_id": 2, "hero_id": 9, "quantity": 30, "bid_quantity": 0, "expiry": {0}}]})",
               end));
    OpenClub();
    OpenTab("btnAuctions");
    game->WaitUntil([] { return TheAccount().AuctionList().size() == 2; }, 5, "the club's auctions");
    game->Run(0.5);
    // The own auction of a hero that the game lacks leaves its place to the create button.
    EXPECT_FALSE(game->IsShown("Top/PlayerAuction"));
    EXPECT_TRUE(game->IsShown("Top/Creation"));
    // No offer goes above what the end of an auction carries in its one byte.
    game->Tap("Bottom/Scroll/Viewport/Content/A9/BidBut");
    game->Wait("AuctionTab/BidScreen", 2);
    EXPECT_EQ(game->TextOf("BidScreen/Cards/MyBid/BuyoutBut/Text"), "Buyout (255)");
}

TEST_P(ClubScreenIn, ABuyoutTappedBeforeTheOfferReachesItSaysWhatItTakes)
{
    Begin(GetParam());
    AddMembers({"ann", "bo"});
    Ask("ann", "create-auction/9/1");
    Ask("bo", "create-auction/9/5");
    OpenClub();
    OpenTab("btnAuctions");
    game->WaitUntil([] { return TheAccount().AuctionList().size() == 2; }, 5, "the club's auctions");
    game->Run(0.5);
    const auto tapBuyoutAndRead = [this] {
        game->Tap("BidScreen/Cards/MyBid/BuyoutBut");
        game->Wait("Error", 2);
        return game->TextOf("Error/Text");
    };
    const auto dismiss = [this] {
        game->Run(0.4);
        game->Tap(Vec2(360, 640));
        game->WaitUntilGone("Error", 2);
    };

    // Ann's auction of one soulstone is bought out with ten; the player holds 42 but has offered none.
    game->Tap("Bottom/Scroll/Viewport/Content/" + AuctionOf(2) + "/BidBut");
    game->Wait("AuctionTab/BidScreen", 2);
    EXPECT_EQ(tapBuyoutAndRead(), Tr(Str::Auction_BuyoutNeedsOffer, 10));
    Shot("auction-buyout-offer");
    dismiss();
    for (int stone = 0; stone < 10; ++stone)
        game->Tap(Format("BidScreen/Cards/Scroll/Viewport/Content/{0}/AddBut", kHero));
    game->Tap("BidScreen/Cards/MyBid/BuyoutBut");
    game->WaitUntilGone("AuctionTab/BidScreen", 3);
    EXPECT_EQ(SavedAccount().soulstones.at(kHero), 30 - 10 + 1) << "ten paid, and the auctioned one won at once";

    // Bo's auction of five takes fifty, more than the player's 33.
    game->Tap("Bottom/Scroll/Viewport/Content/" + AuctionOf(3) + "/BidBut");
    game->Wait("AuctionTab/BidScreen", 2);
    EXPECT_EQ(tapBuyoutAndRead(), Tag("API_ERROR_{0}", 3));
    Shot("auction-buyout-short");
    dismiss();
    EXPECT_TRUE(game->IsShown("AuctionTab/BidScreen")) << "the offer can still be made";
}

class ClubRequestsMeanwhile;

/// A request whose screen changes, or closes, before the answer comes: the answer applies what was sent.
struct Meanwhile {
    using Step = std::function<void(ClubRequestsMeanwhile&)>;
    using Done = std::function<bool(const ClubRequestsMeanwhile&)>;
    const char* name;
    std::function<void(backend::Account&)> edit;
    Step arrange;
    /// Pressed at once, so that the answer follows everything else that this case does.
    const char* send;
    Step during;
    bool closes;
    /// The answer has come: it travels over the message server, which the test's frames do not wait for.
    Done answered;
    Step check;
};

class ClubRequestsMeanwhile : public ClubScreen, public testing::WithParamInterface<Meanwhile> {
public:
    using ClubScreen::Ask;
    using ClubScreen::ClickNow;
    using ClubScreen::OpenTab;
    tools::Driver& Game() { return *game; }

    int startGems = 0;

    void OpenAnnsBidScreen()
    {
        Ask("ann", "create-auction/9/1");
        OpenTab("btnAuctions");
        game->WaitUntil([] { return TheAccount().AuctionList().size() == 1; }, 5, "Ann's auction");
        game->Run(0.5);
        game->Tap("Bottom/Scroll/Viewport/Content/" + AuctionOf(2) + "/BidBut");
    }

    static std::string Card(int hero, const char* button)
    {
        return Format("Cards/Scroll/Viewport/Content/{0}/{1}", hero, button);
    }
};

TEST_P(ClubRequestsMeanwhile, AreAppliedAsSent)
{
    const Meanwhile& meanwhile = GetParam();
    Begin("en-US", meanwhile.edit);
    AddMembers({"ann"});
    OpenClub();
    meanwhile.arrange(*this);
    startGems = TheAccount().Gems();
    ClickNow(meanwhile.send);
    if (meanwhile.during)
        meanwhile.during(*this);
    if (meanwhile.closes)
        UIMan::self->SetOverlayState(UIMan::kState::None);
    game->WaitUntil([&] { return meanwhile.answered(*this); }, 10, "the answer");
    game->Run(1);
    ClearPopups();
    EXPECT_EQ(Exists("SocialPanel"), !meanwhile.closes);
    meanwhile.check(*this);
    const backend::Account saved = SavedAccount();
    for (const int hero : {kHero, kOtherHero})
        EXPECT_EQ(saved.soulstones.at(hero), LocalRoster().GetHero(hero)->SoulStones()) << hero;
    EXPECT_EQ(saved.gems, TheAccount().Gems());
    EXPECT_EQ(saved.auctionPoints, TheAccount().AuctionPoints());
}

const Meanwhile::Step kOpenAnnsBidScreenAndOfferTwo = [](ClubRequestsMeanwhile& test) {
    test.OpenAnnsBidScreen();
    test.Game().Tap("BidScreen/" + test.Card(kHero, "AddBut"));
    test.Game().Tap("BidScreen/" + test.Card(kHero, "AddBut"));
};

bool TwoBidOnAnnsAuction(const ClubRequestsMeanwhile&)
{
    const auto auction = TheAccount().GetActiveAuction(AuctionOf(2));
    return auction && auction->mLastBid == 2;
}

const Meanwhile::Step kTwoOfferedOnAnnsAuction = [](ClubRequestsMeanwhile&) {
    EXPECT_EQ(LocalRoster().GetHero(kHero)->SoulStones(), 28);
    EXPECT_EQ(LocalRoster().GetHero(kOtherHero)->SoulStones(), 12);
    EXPECT_EQ(TheAccount().GetActiveAuction(AuctionOf(2))->mLastBid, 2);
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ClubRequestsMeanwhile,
    testing::Values(
        Meanwhile{"TheSeasonRewardIsClaimedAfterTheScreenClosed",
                  [](backend::Account& account) {
                      account.topics["ladder"]["reward"] = {
                          {"rewards", {{"gems", 20}}}, {"bonus", Json::object()}, {"rank", 2}};
                  },
                  [](ClubRequestsMeanwhile& test) { test.OpenTab("btnLadder"); },
                  "Season/ButBG/But",
                  {},
                  true,
                  [](const ClubRequestsMeanwhile& test) {
                      return !TheAccount().HasLadderReward() && TheAccount().Gems() == test.startGems + 20;
                  },
                  [](ClubRequestsMeanwhile& test) {
                      EXPECT_FALSE(TheAccount().HasLadderReward());
                      EXPECT_EQ(TheAccount().Gems(), test.startGems + 20);
                  }},
        Meanwhile{"TheAuctionChestIsBoughtAfterTheScreenClosed",
                  [](backend::Account& account) { account.auctionPoints = 60; },
                  [](ClubRequestsMeanwhile& test) { test.OpenTab("btnAuctions"); },
                  "Bottom/Chest/ChestBut",
                  {},
                  true,
                  [](const ClubRequestsMeanwhile&) { return TheAccount().AuctionPoints() == 10; },
                  [](ClubRequestsMeanwhile&) { EXPECT_EQ(TheAccount().AuctionPoints(), 10); }},
        Meanwhile{"ABidIsPlacedAfterTheScreenClosed",
                  {},
                  kOpenAnnsBidScreenAndOfferTwo,
                  "BidScreen/Cards/MyBid/ConfirmBut",
                  {},
                  true,
                  TwoBidOnAnnsAuction,
                  kTwoOfferedOnAnnsAuction},
        Meanwhile{"ABidOffersTheStonesThatWereSent",
                  {},
                  kOpenAnnsBidScreenAndOfferTwo,
                  "BidScreen/Cards/MyBid/ConfirmBut",
                  [](ClubRequestsMeanwhile& test) { test.ClickNow("BidScreen/" + test.Card(kOtherHero, "AddBut")); },
                  false,
                  TwoBidOnAnnsAuction,
                  kTwoOfferedOnAnnsAuction},
        Meanwhile{"AnAuctionPutsUpTheStonesThatWereSent",
                  {},
                  [](ClubRequestsMeanwhile& test) {
                      test.OpenTab("btnAuctions");
                      test.Game().Tap("Top/Creation/CreateBut");
                      test.Game().Tap("CreateScreen/" + test.Card(kHero, "AddBut"));
                      test.Game().Tap("CreateScreen/" + test.Card(kHero, "AddBut"));
                  },
                  "CreateScreen/Bid/HeroDetails/ConfirmBut",
                  [](ClubRequestsMeanwhile& test) { test.ClickNow("CreateScreen/" + test.Card(kHero, "RemoveBut")); },
                  false,
                  [](const ClubRequestsMeanwhile&) { return TheAccount().GetOwnedAuction() != nullptr; },
                  [](ClubRequestsMeanwhile&) {
                      EXPECT_EQ(LocalRoster().GetHero(kHero)->SoulStones(), 28);
                      ASSERT_TRUE(TheAccount().GetOwnedAuction());
                      EXPECT_EQ(TheAccount().GetOwnedAuction()->mQuantity, 2);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClubScreen, InFrenchAndBelowTheAuctionsLevel)
{
    Begin("fr-FR");
    AddMembers({"ann"});
    Ask("ann", "create-auction/9/1");
    OpenClub();
    OpenTab("btnAuctions");
    game->WaitUntil([] { return TheAccount().AuctionList().size() == 1; }, 5, "the club's auctions");
    game->Run(0.5);
    game->Tap("Bottom/Scroll/Viewport/Content/" + AuctionOf(2) + "/BidBut");
    game->Tap("SocialPanel/CloseBut/But");
    game->Tap("SocialPanel/CloseBut/But");
    game->WaitUntilGone("SocialPanel", 3);
    OpenClub();
    OpenTab("btnLadder");
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, ClubScreenIn, testing::Values("en-US", "fr-FR"));

} // namespace
