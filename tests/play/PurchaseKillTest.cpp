/*
 * Checks that a purchase survives the client's death and is neither lost nor granted twice. A
 * forked child plays the first life: it buys by touch, looks at the save, the backend and the
 * account after each frame, and kills itself once the purchase has come as far as the case says.
 * The parent then starts the game again on the same home folder, waits for the open transaction to
 * be closed and compares the gems, soulstones and gifts.
 */
#include "app/GameSave.h"
#include "backend/Realm.h"
#include "backend/clubs/Clubs.h"
#include "platform/Folders.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "screens/shop/ShopPanel.h"
#include "tests/play/BattleTest.h"
#include "tests/play/Lives.h"
#include "ui/UIMan.h"

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kGems = 1000;
constexpr int kSilverCost = 99;
constexpr int kBundleGems = 550;

/// What the client was buying when it died, and how far the purchase had come.
enum class Purchase { Chest, GiftedBundle };
// Paid means that a saved transaction has got its id, Granted that the backend's account holds the
// expected gems, and Applied that the client's account holds them too and no transaction is left
// in the save.
enum class Death { Paid, Granted, Applied };

struct Case {
    Purchase purchase;
    Death death;
    const char* name;
};

/// What the first life tells the second, through memory that they share.
struct Record {
    // Ordinary variables would not do: after the fork each process has its own copy, and the
    // parent would still read zeros here.
    std::atomic<int> mateGems[2] = {0, 0};
    std::atomic<std::uint32_t> mates[2] = {0, 0};
};

DateTime Noon()
{
    // Midday keeps the second life, which starts a minute later, on the same day as the first.
    return Time::UtcNow().Date().AddHours(12);
}

tools::Driver::Options Options(DateTime now)
{
    return {.home = platform::Folders::Home(), .now = now, .arrange = [](backend::Backend& backend) {
                backend.OnNewAccount([](backend::Account& account) { account.gems = kGems; });
            }};
}

/// The player founds a club with two members, who are to receive the gift.
void FoundClub(tools::Driver& game, Record& record)
{
    game.Backend().EditRealm([&](backend::Realm& realm) {
        backend::Account me = realm.accounts.Find(1).value();
        const int club = realm.clubs.Create({.name = "Owl Court"}, me);
        realm.accounts.Save(me);
        int index = 0;
        for (const char* name : {"Wren", "Tobin"}) {
            backend::Account mate =
                realm.accounts.Create(name, [&](backend::Account& account) { account.username = name; });
            realm.clubs.Join(club, mate, backend::ClubRank::Member);
            realm.accounts.Save(mate);
            record.mates[index] = mate.id;
            // Noted before the purchase, so that the second life can check the gain and need not
            // assume what a new account owns.
            record.mateGems[index] = mate.gems;
            ++index;
        }
    });
    game.WaitUntil([] { return TheAccount().GuildMembersSorted().size() == 3; }, 5, "the club's members");
}

/// Presses and lets go of a button one frame at a time, so that the purchase can be caught at each of its steps.
void Press(tools::Driver& game, std::string_view path)
{
    game.Wait(path);
    game.Run(0.5);
    const Vec2 point = game.PointOf(*game.Find(path));
    game.Press(point);
    game.Step();
    game.Release(point);
}

bool HasReached(tools::Driver& game, const Case& run)
{
    // A chest leaves 1000 - 99 = 901 gems, and the bundle makes 1000 + 550 = 1550.
    const int spent = run.purchase == Purchase::Chest ? kSilverCost : 0;
    const int expected = kGems - spent + (run.purchase == Purchase::GiftedBundle ? kBundleGems : 0);
    // Read back from the save on each call, because that is what the next life will find.
    const auto pending = GameSave::Load().mTransactions;
    switch (run.death) {
    case Death::Paid:
        return run.purchase == Purchase::Chest ||
               std::ranges::any_of(pending, [](const auto& transaction) { return !transaction.mId.empty(); });
    case Death::Granted: return game.Backend().GetAccount(1).gems == expected;
    case Death::Applied: return pending.empty() && TheAccount().Gems() == expected;
    }
    return false;
}

/// Makes the purchase by touch and dies, as a killed client does, once it has come as far as the case says.
[[noreturn]] void BuyAndDie(Record& record, const Case& run)
{
    // Has the kernel kill this process when its parent ends, so that no game is left running
    // behind an aborted test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        tools::Driver game(Options(Noon()));
        game.WaitForBattle();
        if (run.purchase == Purchase::GiftedBundle)
            FoundClub(game, record);
        game.Run(1);
        UIMan::self->ClearMenuPopups();
        UIMan::self->ClearRewardPopups(0);
        game.Tap("MenuBut");
        game.Tap("MenuArea/Store");
        game.WaitUntil([] { return ShopPanel::self && ShopPanel::self->State() == ShopPanel::kState::Full; }, 2,
                       "the shop");
        if (run.purchase == Purchase::Chest) {
            game.Tap("ChestsTab/12");
            Press(game, "ChestDetails/BG/Buts/Buy1/Buy1But");
        } else {
            game.Tap("btnGems");
            game.Tap("GemsTab/3");
            game.Tap("IAP(Clone)/BG/YesBut");
            Press(game, "StoreSheet/Sheet/BuyBut");
        }
        for (int frame = 0; !HasReached(game, run); ++frame) {
            if (frame > 300)
                throw std::runtime_error("the purchase went no further");
            game.Step();
        }
        // SIGKILL gives no chance to flush, so buffered output has to go out before it.
        std::fflush(stdout);
        raise(SIGKILL);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    std::fflush(stdout);
    // Reached only on failure. Leaving here keeps the child from going on with the parent's tests,
    // and an ordinary exit is not the kill that the parent asks for.
    std::_Exit(EXIT_FAILURE);
}

int SoulstonesOf(const backend::Account& account)
{
    int total = 0;
    for (const auto& [hero, count] : account.soulstones)
        total += count;
    return total;
}

int SoulstonesOf(const Roster& roster)
{
    int total = 0;
    for (const RosterHero* hero : roster.HeroList())
        total += hero->SoulStones();
    return total;
}

class AKilledPurchase : public testing::TestWithParam<Case> {};

TEST_P(AKilledPurchase, IsThereAfterTheRestartExactlyOnce)
{
    const Case run = GetParam();
    const SharedMemory<Record> shared;
    Record& record = *shared;
    // Forks before this test creates its own game, so the child starts without one. BuyAndDie
    // never returns, and the lines after it belong to the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        BuyAndDie(record, run);
    ASSERT_TRUE(EndedByKill(child)) << "the first life";

    tools::Driver game(Options(Noon().AddMinutes(1)));
    game.WaitForBattle();
    game.WaitUntil([] { return GameSave::Load().mTransactions.empty(); }, 10, "the purchase to be closed");
    // Closing the transaction is not the end of the check: a second grant would have these seconds
    // to show up, and the save after them brings the backend up to date.
    game.Run(3);
    TheAccount().Save();
    game.Run(1);

    const backend::Account saved = game.Backend().GetAccount(1);
    if (run.purchase == Purchase::Chest) {
        EXPECT_EQ(saved.gems, kGems - kSilverCost);
        EXPECT_EQ(SoulstonesOf(*ThePlayer().GetRoster()), SoulstonesOf(saved));
    } else {
        EXPECT_EQ(saved.gems, kGems + kBundleGems);
        // Each member must have gained 550 once: a lost gift would leave the noted amount, a
        // doubled one would add 1100.
        for (int index = 0; index < 2; ++index)
            EXPECT_EQ(game.Backend().GetAccount(record.mates[index]).gems, record.mateGems[index] + kBundleGems);
    }
    EXPECT_EQ(TheAccount().Gems(), saved.gems);
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, AKilledPurchase,
                         testing::Values(Case{Purchase::Chest, Death::Granted, "ChestGranted"},
                                         Case{Purchase::GiftedBundle, Death::Paid, "GiftPaid"},
                                         Case{Purchase::GiftedBundle, Death::Granted, "GiftGranted"},
                                         Case{Purchase::GiftedBundle, Death::Applied, "GiftApplied"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
