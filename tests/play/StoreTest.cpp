/*
 * Plays whole games against a test backend and checks that purchases, sales, ads and pauses leave
 * the client and the server's stored account in agreement. The bundle tests prepare the account,
 * open the store's sheet, answer it with a button and let the game run until the validation is
 * settled; they then compare exact balances, so a missing grant and a double one both fail. Canned
 * backend answers, a stopped backend and a killed process supply the failures. The chest, popup,
 * ad and pause tests drive the game's singletons directly or tap its interface. Order matters
 * throughout, since canned answers and account edits must be in place before the step that uses
 * them.
 */
#include "store/Store.h"
#include "app/Application.h"
#include "app/OperationsManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Files.h"
#include "engine/widgets/Button.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "platform/Folders.h"
#include "platform/Settings.h"
#include "platform/services/AdNetwork.h"
#include "store/PurchasingManager.h"
#include "store/ads/AdOperation.h"
#include "store/sales/SalesManager.h"
#include "tests/play/BattleTest.h"

#include <csignal>
#include <thread>

namespace {

const std::string kBundle = "com.quorvane.pelorin.bundle.1";
// Passed both to look the sale up and as the sale of the purchase itself.
constexpr int kBundleSale = 3;
// What one bundle grants; expected balances are multiples of this and of the points below.
constexpr int kBundleGems = 1000;
constexpr int kBundleVipPoints = 100;

/// A player to whom the bundle is offered.
void MakeVeteran(backend::Account& account)
{
    // Starting from zero lets a balance be read as a number of bundles: 1000 gems are one, 2000
    // would be a double grant.
    account.gems = 0;
    account.highestPrestigeRound = 600;
    account.lastLoginReward = Time::UtcNow().UnixSeconds();
}

void AskForBundle()
{
    // The sale is looked up anew on each call, so the request carries whatever sale qualifies at
    // that moment. This only opens the store's sheet; nothing is paid until a button on it is
    // used.
    PurchasingManager::self->Purchase(kBundle, {}, SalesManager::self->FindQualified(kBundleSale), kBundleSale,
                                      Store::ITEM_TYPE_PURCHASABLES, 7);
}

/// On the server and in the client alike.
void ExpectBundles(tools::Driver& game, int count)
{
    // Account 1 is the player of these tests. The server's record and the client's view are
    // checked separately, because either side could grant without the other.
    const backend::Account stored = game.Backend().GetAccount(1);
    EXPECT_EQ(stored.gems, count * kBundleGems);
    EXPECT_EQ(stored.vipPoints, count * kBundleVipPoints);
    EXPECT_EQ(TheAccount().Gems(), count * kBundleGems);
    EXPECT_EQ(TheAccount().Points(), count * kBundleVipPoints);
}

/// The frames from the payment to the kill, and whether the store was not yet told that the game has the purchase.
class KilledPurchase : public testing::TestWithParam<std::tuple<int, bool>> {};

// The purchase happens in a child process that kills itself, so no destructor or orderly shutdown
// gets to save anything. The second game gets the same options, hence the same home folder, and
// has to finish the purchase from what the first one left on disk.
TEST_P(KilledPurchase, IsGrantedExactlyOnce)
{
    const int frames = std::get<0>(GetParam());
    const bool isRedelivered = std::get<1>(GetParam());
    tools::Driver::Options options;
    options.home = platform::Folders::Home();
    // Noon keeps both games far from a change of day, whatever the hour at which the test runs.
    options.now = Time::UtcNow().Date().AddHours(12);
    options.arrange = [](backend::Backend& backend) { backend.OnNewAccount(MakeVeteran); };

    const auto buyAndDie = [&] {
        tools::Driver game(options);
        game.WaitForBattle();
        AskForBundle();
        // With -1 frames the button is never raised: the game dies with the sheet still open,
        // nothing is paid, and no bundle is expected afterwards. With 0 it dies right after the
        // payment, before another frame.
        if (frames >= 0)
            game.Find("BuyBut")->Get<Button>()->onClick.Raise();
        const auto storeFile = game.Home() / "test-store.json";
        // Taken right after the payment and before any further frame, while the store still counts
        // the purchase as unfinished.
        const auto unfinished = ReadFile(storeFile);
        for (int frame = 0; frame < frames; ++frame)
            game.Step();
        // Putting the earlier file back makes the store forget that the game finished the
        // purchase, so the next game is handed it again. The file's content is needed only in that
        // case, because the first condition short-circuits. If the file cannot be replaced, the
        // signal is not raised and the exit check fails instead of testing the wrong state.
        if (!isRedelivered || ReplaceFile(storeFile, unfinished.value()))
            std::raise(SIGKILL);
    };
    // Must be an assertion that stops the test: without the expected death, the balances below
    // would say nothing about recovery.
    ASSERT_EXIT(buyAndDie(), testing::KilledBySignal(SIGKILL), "");

    tools::Driver game(options);
    game.WaitForBattle();
    game.Run(5);
    // The comparison becomes the count: 0 bundles for -1 frames, 1 for every other case.
    ExpectBundles(game, frames >= 0);
    for (const auto& left : GameSave::Load().mTransactions)
        EXPECT_EQ(left.mId, "");
}

// The two cases with one frame differ only in whether the store's file is put back, which
// separates recovery by the game from redelivery by the store.
INSTANTIATE_TEST_SUITE_P(AtEachStep, KilledPurchase,
                         testing::Values(std::tuple{-1, false}, std::tuple{0, false}, std::tuple{1, true},
                                         std::tuple{1, false}, std::tuple{2, false}, std::tuple{3, false},
                                         std::tuple{5, true}));

// Every test starts with a veteran's account without gems and with no popup in the way of the
// sheet.
class Buying : public BattleTest {
protected:
    void SetUp() override
    {
        Start({.edit = MakeVeteran});
        ClearPopups();
    }

    // The button chooses how the store's sheet ends: paid, cancelled or declined. The run
    // afterwards leaves time for the validation request and its answer.
    void Buy(const char* button = "BuyBut")
    {
        AskForBundle();
        game->Tap(std::string("StoreSheet/Sheet/") + button);
        game->Run(2);
    }

    /// Time passes in steps too short to count as an absence.
    void Pass(int seconds)
    {
        // Pass(80) makes 16 sleeps of 5 seconds, each followed by a short run in which the game
        // can react to its timers. A number that is not a multiple of 5 is rounded up, so 12 would
        // pass 15.
        for (; seconds > 0; seconds -= 5, game->Run(0.1))
            game->Sleep(5);
    }
};

// The canned 503 is never withdrawn here, so the later grant relies on it not covering the
// repeated request.
TEST_F(Buying, AnUnansweredPurchaseIsSentAgainAndThenUsesUpItsSale)
{
    const LogCapture log;
    game->Backend().AnswerRequestsWith("validate-transaction", 503);
    Buy();
    // The two waits enclose the moment of the repeat: nothing may be granted after 80 seconds, and
    // the bundle must be there after 95.
    Pass(80);
    ExpectBundles(*game, 0);
    Pass(15);
    ExpectBundles(*game, 1);
    // The failed attempt must not count as a sale of its own. One sale exhausts the offer, so it
    // no longer qualifies.
    EXPECT_EQ(SalesManager::self->GetNumberOfSalesForSalesEvent(kBundleSale), 1);
    EXPECT_FALSE(SalesManager::self->FindQualified(kBundleSale));
    EXPECT_EQ(log.Count("test-purchase"), 0);
}

TEST_F(Buying, APurchaseThatAnEarlierGameLeftUnpaidDoesNotTakeThePlaceOfTheNext)
{
    // What a game killed between the store's sheet and the payment leaves: no payment, and recipients of its own.
    TheAccount().OpenTransaction(kBundle, {99}, nullptr, -1, -1, -1);
    // The new purchase has to open its own transaction; taking over the old one would lose the
    // sale and send the bundle to recipient 99.
    Buy();
    ExpectBundles(*game, 1);
    EXPECT_EQ(SalesManager::self->GetNumberOfSalesForSalesEvent(kBundleSale), 1) << "the sale of this purchase";
    // Stops the test if the list is empty, since the next line reads its first entry. The entry
    // that stays is the old one, recognisable by its recipient; the finished purchase has left the
    // save.
    ASSERT_EQ(GameSave::Load().mTransactions.size(), 1u);
    EXPECT_EQ(GameSave::Load().mTransactions[0].mGiftIDs, std::vector<std::uint64_t>{99});
}

TEST_F(Buying, ALostAnswerAndARepeatedOneGrantOnce)
{
    // The failed validation keeps the transaction in the save, from which the test reads what it
    // needs to send the same request itself.
    game->Backend().AnswerRequestsWith("validate-transaction", 503);
    Buy();
    const GameSave::PendingTransaction sent = GameSave::Load().mTransactions.at(0);
    // Ignores the answer, so the server has processed the purchase while the client knows nothing
    // of it.
    const WebRequestCallback lost = [](const WebRequest&) {};
    const WebRequestCallback heard = [](const WebRequest& answer) { TheAccount().OnValidateTransaction(answer); };
    // Three requests for one transaction: the server may grant only at the first, and the client
    // only at the first answer it hears, though it hears two.
    for (const WebRequestCallback& callback : {lost, heard, heard})
        WebAPI::self->ValidateTransaction(callback, sent.mId, sent.mStore, sent.mReceipt, {}, sent.mRulesetId, kBundle);
    game->Run(1);
    ExpectBundles(*game, 1);
}

TEST_F(Buying, APurchaseWaitsForABackendThatIsDown)
{
    game->StopBackend();
    Buy();
    EXPECT_EQ(TheAccount().Gems(), 0);
    game->StartBackend();
    // The user data is tested first because the account is not to be read until it is there again.
    game->WaitUntil([] { return Game::self->GetUserData() && TheAccount().Gems() > 0; }, 200, "the gems");
    // Runs on after the gems arrive, so that a second grant would have time to show up.
    game->Run(2);
    ExpectBundles(*game, 1);
}

TEST_F(Buying, ACancelledDeclinedOrRejectedPurchaseGrantsNothing)
{
    // The rejection carries 5 gems in its data; the final count of zero bundles proves that the
    // data of a refused answer is not applied. It is set once, before the loop, and meets the
    // validation that only the last button leads to.
    game->Backend().AnswerRequestsWith("validate-transaction", 422, R"({"e": [1], "data": {"gems": 5}})");
    for (const char* button : {"CancelBut", "DeclineBut", "BuyBut"}) {
        Buy(button);
        EXPECT_TRUE(UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Error)) << button;
        EXPECT_THAT(GameSave::Load().mTransactions, testing::IsEmpty());
        game->Tap(Vec2(360, 775));
        // An error popup left over from one button would satisfy the check for the next.
        game->WaitUntilGone("Error(Clone)");
    }
    ExpectBundles(*game, 0);
    // Failed purchases do not use up the sale.
    EXPECT_TRUE(SalesManager::self->FindQualified(kBundleSale));
}

TEST_F(Buying, TheLessonsGoldChestCostsNothingAndSurvivesOddAnswers)
{
    TeachingMomentsManager::self->SetFakeGoldChest(true);
    const std::pair<const char*, int> answers[] = {
        {"", 0}, {R"({"data": {"soulstones": {}}})", 0}, {R"({"data": {"soulstones": {"15": 70}}})", 15}};
    for (const auto& [body, sixthHero] : answers) {
        // The pending moment is set again on each pass, because completing it empties the list
        // whatever the answer contains.
        TeachingMomentsManager::self->MomentIDs() = {2};
        game->Backend().AnswerRequestsWith("complete-moment/2", 200, body);
        // The account holds no gems, so the chest can be had only if the lesson makes it free. An
        // answer whose soulstones name hero 15 makes 15 the sixth hero; one without any leaves 0.
        Store::self->PurchaseChest(13, nullptr);
        game->Run(0.2);
        EXPECT_EQ(TheAccount().SixthHeroId(), sixthHero);
        EXPECT_THAT(TeachingMomentsManager::self->MomentIDs(), testing::IsEmpty());
    }
    EXPECT_EQ(TheAccount().Gems(), 0);
}

namespace {

// Pairs a locale with the countdown text expected in it.
class SalesPopupIn : public BattleTest, public testing::WithParamInterface<std::pair<const char*, const char*>> {};

} // namespace

TEST_P(SalesPopupIn, TheCountdownsTimeReadsInTheChosenLanguage)
{
    const auto [locale, countdown] = GetParam();
    Start({.edit = [](backend::Account& account) { account.logins = 1; }, .locale = locale});
    // A choice made earlier not to see the popup today would otherwise keep it away.
    platform::Preferences::DeleteKey("DoNotShowSalesPopupDate");
    game->Wait("BG/BannerArea/1");
    game->Run(2);
    EXPECT_EQ(game->TextOf("BannerArea/1/Timer"), countdown);
}

// Only the units of time differ between the two; the last word is the same.
INSTANTIATE_TEST_SUITE_P(Languages, SalesPopupIn,
                         testing::Values(std::pair{"en-US", "2d 23h 59m REMAINING"},
                                         std::pair{"fr-FR", "2j 23h 59min REMAINING"}));

TEST_F(BattleTest, TheSalesPopupOffersADiscountOnWhichClientAndServerAgree)
{
    Start({.edit = [](backend::Account& account) { account.logins = 1, account.gems = 1000; }});
    platform::Preferences::DeleteKey("DoNotShowSalesPopupDate");
    game->Wait("BG/BannerArea/1");
    game->Run(2);
    EXPECT_THAT(game->TextOf("BannerArea/1/Timer"),
                testing::AllOf(testing::StartsWith("2d 23h 59m"), testing::EndsWith(" REMAINING")));
    // A drag to the left turns from the first banner to the second.
    game->Drag(Vec2(560, 620), Vec2(160, 620));
    EXPECT_EQ(game->TextOf("BG/Count"), "2/2");
    game->Tap("BG/DoNotShow");
    // The key holds the player's local day, not the UTC day.
    EXPECT_EQ(platform::Preferences::GetString("DoNotShowSalesPopupDate"), Time::LocalNow().ToString("yyyy-MM-dd"));
    game->Tap("SalesPopup(Clone)/BG/ExitBut");
    EXPECT_FALSE(SalesManager::self->GetSalesPopup());

    // The sale allows two a day; the third pays in full, and there are no gems for a fourth.
    for (const int gems : {775, 550, 251, 251}) {
        // The sale is looked up before each purchase, so an exhausted one drops out by itself.
        // From 1000 gems, two chests at 225 leave 775 and 550, the third at 299 leaves 251, and
        // that is too little for a fourth.
        Store::self->PurchaseChest(13, SalesManager::self->FindBestSalesEventForItem(Store::ITEM_TYPE_CHESTS, 13));
        game->Run(0.3);
        EXPECT_EQ(TheAccount().Gems(), gems);
        EXPECT_EQ(game->Backend().GetAccount(1).gems, gems);
    }
}

TEST_F(BattleTest, ABulkOfChestsCostsItsOwnPriceAndCountsOnceInItsSale)
{
    // Enough for exactly two bulks at 2690 with 10 gems left over. The second one is bought in a
    // sale and still costs 2690, so the sale's discount is reported but not taken off the price
    // again.
    Start({.edit = [](backend::Account& account) { account.logins = 1, account.gems = 2 * 2690 + 10; }});
    using Announced = std::tuple<float, int, int, int>;
    // Filled in order of arrival; the check below fixes both the order and the number, so a
    // refused purchase must announce nothing.
    std::vector<Announced> announced;
    Store::self->BulkChestPurchased.Add([&](const SQL::BulkChests&, const auto& purchase) {
        announced.emplace_back(purchase.discount, purchase.rulesetId, purchase.itemId, purchase.amount);
    });

    // There are no gems for the third, and no such bulk as the fourth.
    const SalesEventPtr sale = SalesManager::self->FindQualified(2);
    // All four are requested before the game runs again. This first one belongs to no sale and is
    // announced with -1 as its discount and sale.
    Store::self->PurchaseBulkChest(13, 13, nullptr, -1, Store::ITEM_TYPE_CHESTS, -1);
    Store::self->PurchaseBulkChest(13, 13, sale, 2, Store::ITEM_TYPE_CHESTS, 2);
    Store::self->PurchaseBulkChest(13, 13, sale, 2, Store::ITEM_TYPE_CHESTS, 2);
    Store::self->PurchaseBulkChest(13, 999, nullptr, -1, Store::ITEM_TYPE_CHESTS, -1);
    game->Run(1);

    EXPECT_THAT(announced, testing::ElementsAre(Announced{-1.0f, -1, 13, 10}, Announced{0.25f, 2, 13, 10}));
    EXPECT_EQ(TheAccount().Gems(), 10);
    EXPECT_EQ(SalesManager::self->GetNumberOfSalesForSalesEvent(2), 1);
    backend::Account stored = game->Backend().GetAccount(1);
    EXPECT_EQ(stored.gems, 10);
    // The server counts the bulk as one sale, not as ten chests.
    EXPECT_EQ(stored.today["sale 2/2"], 1);
}

TEST_F(BattleTest, TheSalesOfEventsThatAreNotRunningAreClosedOnBothSides)
{
    // During the tourney the ribbon fair's offers are closed.
    Start({.edit = [](backend::Account& account) { MakeVeteran(account), account.logins = 1; },
           .now = DuringOccasion(10)});
    // The client's half: only these sales may qualify.
    EXPECT_THAT(KeysOf(*SalesManager::self->QualifiedSaleEvents()), testing::ElementsAre(1, 2, 3, 15));

    // Empty until the answer arrives, so that no answer and an answer that does not refuse are
    // told apart.
    std::optional<bool> refused;
    // Goes straight to the web API, past the client's own choice of sales, so the refusal has to
    // come from the server.
    WebAPI::self->BuyChest([&](const WebRequest& answer) { refused = answer.IsUnprocessable(); },
                           Store::self->GetChest(44).at(0), 1, 21);
    game->WaitUntil([&] { return refused.has_value(); }, 2, "the answer");
    EXPECT_TRUE(*refused);
}

TEST_F(BattleTest, AnAdThatCannotBeShownOrVerifiedStillPaysButAnUnknownProviderDoesNot)
{
    using Errors = std::vector<std::uint32_t>;
    Start();
    ClearPopups();
    GameValues::self->m_Country = "US";
    // Has no value while the operation is running; an empty list means that it ended without
    // errors.
    std::optional<Errors> result;
    const auto ask = [&] {
        result.reset();
        OperationsManager::self->Enqueue<AdOperation>(Game::kAdSource::Debug, false, false,
                                                      [&](const Errors& errors) { result = errors; });
    };

    game->Backend().AnswerRequestsWith("get-ad-network/1", 503);
    ask();
    game->Run(1);
    EXPECT_EQ(result, Errors{0});
    EXPECT_EQ(TheAccount().DailyAds(), 0);

    // The view is reported to nobody, so no verification comes.
    platform::Settings::Current().adCallbackUrl.clear();
    ask();
    game->Wait("AdPlaceholder");
    game->WaitUntilGone("AdPlaceholder");
    // Stops half a second short of the timeout, when nothing may be reported yet; the next run
    // crosses it, and the ad then pays without verification.
    game->Run(AdOperation::kTimeout - 0.5);
    EXPECT_FALSE(result);
    game->Run(1);
    EXPECT_EQ(result, Errors{});

    // Without an application id the network delivers no video.
    platform::AdNetwork::Get().Start("", "", "");
    ask();
    game->Run(1);
    EXPECT_EQ(result, Errors{});
    // The unverified ad and the missing video count as views; the failed request for a provider
    // does not.
    EXPECT_EQ(TheAccount().DailyAds(), 2);
    EXPECT_FALSE(Level::self->GameplaySuspended());
}

/// Whether the ad is watched to its end.
class Ads : public BattleTest, public testing::WithParamInterface<bool> {
protected:
    /// Sees the ad through, or closes it, and expects the server's verification or none.
    void FaceAd()
    {
        const LogCapture log;
        game->Wait("AdPlaceholder");
        EXPECT_TRUE(Level::self->GameplaySuspended());
        if (!GetParam())
            game->Tap("AdPlaceholder/CloseBut");
        // Up to 200 frames follow. A watched ad sleeps 20 milliseconds per frame until it is
        // counted, at most about 4 seconds; a closed one does not sleep, and its frames only give
        // a wrong payment the chance to appear.
        game->WaitUntilGone("AdPlaceholder");
        // The verification travels in real time.
        for (int frame = 0; frame < 200; ++frame, game->Step())
            std::this_thread::sleep_for(std::chrono::milliseconds(GetParam() && TheAccount().DailyAds() == 0 ? 20 : 0));
        EXPECT_EQ(log.Count("forcing"), 0);
        EXPECT_EQ(TheAccount().DailyAds(), GetParam());
        EXPECT_EQ(game->Backend().GetAccount(1).today["ads"], GetParam());
        EXPECT_THAT(game->TakeFaults(), testing::IsEmpty());
    }
};

TEST_P(Ads, TheFairyPaysOnlyForAWatchedAd)
{
    Start();
    ClearPopups();
    // The fairy offers an ad when her first random number is low.
    std::uint32_t seed = 0;
    do
        Random::Seed(++seed);
    while (Random::Value() > 0.05f);
    // The search has consumed the low number, so the same seed is set again to make it the first
    // one the fairy draws.
    Random::Seed(seed);
    ThePlayer().GiveFairyReward(UIMan::self->CanvasT());
    int rewards = 0;
    Player::sOnPowerup.Add([&](auto...) { ++rewards; });
    game->Tap("Background/YesBut");
    FaceAd();
    EXPECT_EQ(rewards, GetParam());
}

TEST_P(Ads, OfflineGoldIsDoubledOnlyForAWatchedAd)
{
    Start({.heroLevel = 60, .edit = [](backend::Account& account) {
               account.logins = 20;
               account.lastCheckin = Time::UtcNow().AddHours(-8).UnixSeconds();
           }});
    game->Wait("ReturnFanfare");
    ThePlayer().SetPassiveModifier(0);
    // Saving collects the coins that still lie about.
    TheAccount().Save();
    // Read after the save, so that those coins belong to the base and do not distort the ratio,
    // which must be 2 for a watched ad and 1 otherwise.
    const double earned = ThePlayer().Gold();
    game->Tap("WatchBut");
    FaceAd();
    EXPECT_NEAR(ThePlayer().Gold() / earned, GetParam() ? 2 : 1, 0.01);
}

TEST_P(Ads, AManualAdPaysItsCurrencyOnlyWhenVerifiedWithoutErrors)
{
    Start();
    // The first verification carries an error and uses the token up; the second, without errors,
    // then comes too late to pay. Any currency found at the end must therefore come from the ad
    // below.
    AdsManager::self->ManualTokens() = {"refused"};
    AdsManager::self->MessageClient_VerifyAd("refused", {7});
    AdsManager::self->MessageClient_VerifyAd("refused", {});
    OperationsManager::self->Enqueue<AdOperation>(Game::kAdSource::Occasion, false, true, nullptr);
    FaceAd();
    EXPECT_EQ(TheAccount().mRemoteCurrencyNetAmounts[9], GetParam() ? 60 : 0);
}

INSTANTIATE_TEST_SUITE_P(WatchedOrNot, Ads, testing::Bool());

TEST_F(BattleTest, LosingFocusDoesNotPauseButAPauseSavesAndALongOneLogsInAgain)
{
    Start();
    Application::sOnFocus.Raise(false);
    EXPECT_FALSE(Game::self->IsPaused());

    const auto stayAway = [&](double seconds) {
        // Makes the gold in memory differ from the last save, so the comparison during the pause
        // proves that pausing saved it.
        ThePlayer().AddGold(50, Vec3(0), 1, false);
        Application::sOnPause.Raise(true);
        EXPECT_TRUE(Game::self->IsPaused());
        EXPECT_EQ(GameSave::Load().mGold, ThePlayer().Gold());
        game->Sleep(seconds);
        Application::sOnPause.Raise(false);
        game->Run(10);
        return game->Backend().GetAccount(1).logins;
    };
    // Returns the total number of logins, so the order of the two calls matters: 59 seconds leave
    // the first login as the only one, and 60 add a second.
    EXPECT_EQ(stayAway(59), 1);
    EXPECT_EQ(stayAway(60), 2);
}

} // namespace
