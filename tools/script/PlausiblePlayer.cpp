/*
 * Plays battles through a Driver in turns of popups, taps on the enemy, purchases, abilities and
 * boss retries. Each turn reads the state afresh from the game's singletons, so a battle must be
 * running before the first one. Only the start of the current farming spell and the count of lost
 * bosses last between turns.
 */
#include "tools/script/PlausiblePlayer.h"

#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/Ability.h"
#include "battle/units/Hero.h"
#include "engine/input/Pointers.h"
#include "engine/render/Screen.h"
#include "profile/RosterHero.h"
#include "ui/UIMan.h"

namespace tools {
namespace {

constexpr Vec2 kOnEnemy{360, 640};
constexpr int kSlots = 5;
constexpr double kFarmingSeconds = 40;

Player& LocalPlayer()
{
    return *Game::self->GetPlayer();
}

} // namespace

void PlausiblePlayer::Play(double seconds, double reportEvery, std::ostream& report)
{
    const double start = Time::Now();
    // Reports fall due from the start of play, so the overrun of a turn does not add up.
    for (double due = reportEvery; due <= seconds; due += reportEvery) {
        while (Time::Now() - start < due)
            TakeTurn();
        report << Format("minute {0:0.#}: round {1}, first hero at level {2}, {3} bosses lost", due / 60,
                         Level::self->Round() + 1, LocalPlayer().GetHero(0)->GetRosterHero()->Level(), mBossLosses)
               << std::endl;
    }
}

void PlausiblePlayer::TakeTurn()
{
    ClosePopups();
    for (int taps = 0; taps < 4; ++taps) {
        mGame.Tap(kOnEnemy);
        mGame.Run(0.1);
    }
    BuyCheapestLevel();
    UseAbilities();
    RetryBoss();
}

// Taps at once or not at all, without the waiting of Driver::Tap. A hit on anything under the
// node's parent counts, so a sibling drawn above it is no obstacle.
bool PlausiblePlayer::TapIfReachable(const std::string& path)
{
    if (!mGame.IsShown(path))
        return false;
    const Ref<Node> node = mGame.Find(path);
    const Vec2 point = mGame.PointOf(*node);
    const Ref<Node> top = Pointers::HitTest(Screen::FlipY(point));
    if (!top || !top->IsInside(*node->Parent()))
        return false;
    mGame.Tap(point);
    return true;
}

void PlausiblePlayer::ClosePopups()
{
    // The enemy is no widget, so a hit at its place means that something lies over the battle.
    if (!Pointers::HitTest(Screen::FlipY(kOnEnemy)))
        return;
    mGame.Run(1);
    // The choice of a powerup stands between the farm and the boss, so that one is confirmed.
    const auto buttons = {"BuffSelector/BG/ButHLG/YesBut", "ExitBut", "ContinueBut", "NoBut"};
    // Stops at the first button that could be tapped; a popup beneath it is left to the next turn.
    if (std::ranges::none_of(buttons, [this](const char* path) { return TapIfReachable(path); }))
        UIMan::self->ClearMenuPopups();
}

void PlausiblePlayer::BuyCheapestLevel()
{
    std::optional<int> cheapest;
    double price = LocalPlayer().Gold();
    for (int slot = 0; slot < kSlots; ++slot) {
        const Hero* hero = LocalPlayer().GetHero(slot);
        // The price to beat starts at the gold in hand. With 100 gold and costs of 80, 120 and 50,
        // slot 0 is chosen first and then slot 2. Of equal costs the later slot wins.
        if (hero && hero->GetRosterHero()->LevelCost() <= price) {
            cheapest = slot;
            price = hero->GetRosterHero()->LevelCost();
        }
    }
    if (cheapest)
        TapIfReachable(Format("HeroBGs/{0}/ButBG/But", *cheapest));
}

void PlausiblePlayer::UseAbilities()
{
    for (int slot = 0; slot < kSlots; ++slot) {
        const Hero* hero = LocalPlayer().GetHero(slot);
        // Asked again for each slot, because a tap runs frames in which the boss may fall.
        if (Level::self->IsEnemyBoss() && hero && hero->GetActiveAbility() && hero->GetActiveAbility()->IsReady())
            TapIfReachable(Format("HeroBGs/{0}/Portrait/Image", slot));
    }
}

void PlausiblePlayer::RetryBoss()
{
    // A negative mFarmingSince means not farming. The first turn that finds the player not ready
    // counts one loss and notes the time, say 100; turns after 140 tap the button, again and again
    // until the player is ready, which resets it.
    if (LocalPlayer().IsReady()) {
        mFarmingSince = -1;
    } else if (mFarmingSince < 0) {
        mFarmingSince = Time::Now();
        ++mBossLosses;
    } else if (Time::Now() - mFarmingSince > kFarmingSeconds) {
        TapIfReachable("FightBoss/But");
    }
}

} // namespace tools
