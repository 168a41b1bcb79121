// Heroes, enemies, effects and shots in the real game, with the real content.

#include "app/OperationsManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/World.h"
#include "battle/units/Ability.h"
#include "battle/units/AbilityEffect.h"
#include "battle/units/BannerMan.h"
#include "battle/units/BossManager.h"
#include "battle/units/Enemy.h"
#include "battle/units/FairyUnit.h"
#include "battle/units/Field.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/GruntManager.h"
#include "battle/units/Hero.h"
#include "battle/units/IndicatorSystem.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/UnitFSMOwner.h"
#include "battle/units/UnitMan.h"
#include "battle/units/Weapon.h"
#include "content/design/ConstValues.h"
#include "content/design/SQLiteService.h"
#include "engine/render/SpriteRenderer.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/NetMan.h"
#include "profile/Roster.h"
#include "tests/support/Support.h"
#include "tools/script/Driver.h"

#include <gtest/gtest.h>

namespace {

// A grunt's id, not a boss's: Bring receives it with isBoss left false, and it also keys
// GetGruntPrefabs further down.
constexpr int kCloud = 21;
// Bring gives the opponent this much health, so a test can read the damage dealt as kTough minus
// what is left. A blow of ten times as much is used where the enemy has to die.
constexpr double kTough = 1e6;

// Drives a running game through mGame and reaches its units through the game's singletons. The
// helpers look their unit up anew on each call. A reference kept from Foe() belongs to one enemy
// and must not be used after Bring or _DestroyEnemy has removed it.
class UnitsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: Me() dereferences the game's player, so the battle has to be up
        // before the team can be asked whether it has loaded.
        mGame.WaitForBattle();
        mGame.WaitUntil([] { return Me().IsLoaded(); }, 20, "the team");
        // A slow start counts as time away, and the popup about it would take every touch.
        mGame.Run(1);
        if (mGame.IsShown("ReturnFanfare"))
            mGame.Tap("ConfirmBut");
        mGame.Run(1);
        // Tests compare hits on heroes with exact amounts, so chance dodges have to be off. The
        // dodge test switches them on again for its own measurements.
        TutorialManager::self->SetDisableHeroDodge(true);
        TutorialManager::self->SetDisableFairy(true);
    }

    static Player& Me() { return *Game::self->GetPlayer(); }
    static Hero& HeroAt(int slot) { return *Me().GetHero(slot); }
    // Dereferences the loaded enemy unchecked, so call it only while one stands. Between
    // _DestroyEnemy and the next loaded enemy there is none.
    static Enemy& Foe() { return *Field::LoadedEnemy(); }
    static auto Shots() { return UnitMan::self->UnitsOf<ShotUnit>(Unit::kType::EnemyShot); }

    /// Replaces the opponent with one that outlasts the test.
    void Bring(int id, bool isBoss = false)
    {
        mGame.WaitUntil([] { return Level::self->GetState() == Level::kState::Battle; }, 10, "the round");
        mGame.Run(0.2);
        // The old enemy goes first, and so do the shots it left in the air. Otherwise AwaitShot
        // could return a shot of the previous enemy.
        Level::self->_DestroyEnemy();
        UnitMan::self->Kill(Unit::kType::EnemyShot);
        NetMan::self->ServerSpawnEnemy(isBoss, id);
        // Spawning does not finish at once, and Foe() is valid only after this wait. The enemy
        // comes with its own health, which is then raised to kTough.
        mGame.WaitUntil(Field::LoadedEnemy, 20, "the enemy");
        Foe().SetMaxHealth(kTough);
        Foe().SetHealth(kTough);
        mGame.Run(0.2);
    }

    void StartMatch()
    {
        Level::self->StartAIGame(19, false);
        // Field::LoadedEnemy() has to be tested first, because Foe() dereferences it. The other
        // two conditions skip an ordinary enemy still on the field and the time during which the
        // field is suspended.
        const auto stands = [] { return Field::LoadedEnemy() && Foe().IsBoss() && !Field::IsSuspended(); };
        mGame.WaitUntil(stands, 60, "the match");
    }

    // Returns the first enemy shot in the list, after half a second of flight. The caller gets a
    // Ref, which can be tested for null once the shot is gone.
    Ref<ShotUnit> AwaitShot()
    {
        mGame.WaitUntil([] { return !Shots().empty(); }, 60, "a shot");
        const Ref<ShotUnit> shot = Shots().front().get();
        mGame.Run(0.5);
        return shot;
    }

    // Applies an effect directly, without an ability or a shot to carry it. The result is null if
    // the effect was refused, as AbilityBlock does with a negative one, so check it before use
    // where that can happen.
    static std::shared_ptr<AbilityEffect> Start(const EffectRow& row, AbilityUnit& caster, AbilityUnit& target)
    {
        return AbilityEffect::Spawn(&row, TargetData::Aim(caster, target, 0, false));
    }

    // Fields not set here keep the defaults of EffectRow. In these tests a duration of 0 makes an
    // effect act once, and a negative one makes it stay until it is removed.
    static EffectRow Row(EffectType type, std::string params = {}, float duration = 1)
    {
        EffectRow row;
        row.m_EffectType = type;
        row.m_Params = std::move(params);
        row.m_Duration = duration;
        return row;
    }

    // Returns the damage that got through, which can differ from the amount asked for: a physical
    // hit of 100 returns 50 on a foe with 100 added to its resist rating.
    static double Hit(AbilityUnit& unit, double amount, kDamageType type = kDamageType::True)
    {
        TargetData td;
        td.mDamage = amount;
        td.mDamageType = type;
        return unit.TryDamage(td);
    }

    tools::Driver mGame;
};

TEST_F(UnitsTest, EachEffectTypeStartsDoesItsWorkAndUndoesItself)
{
    using enum EffectType;
    Bring(kCloud);
    // The probes measure single hits and heals, so the heroes' own attacks must not add to them.
    // Direct calls of hero.Attack() still work.
    TutorialManager::self->SetDisableHeroAttacks(true);
    Hero& hero = HeroAt(1);
    Enemy& foe = Foe();

    // Each probe does something and measures the outcome: before the effect, while it runs, and after it has ended.
    const auto healed = [&](const std::function<void()>& act) {
        // Health starts at half so that a heal has room to show. With AttackHeal at 5, one attack
        // lifts the fraction from 0.5 to 0.55 and the probe returns 0.05. The inner lambda copies
        // act, because the argument is gone by the time the probe runs.
        return [&hero, act] {
            hero.SetHealth(hero.MaxHealth() / 2);
            act();
            return hero.HealthFraction() - 0.5;
        };
    };
    // Hits for twice the maximum health. The fraction is read before Resurrect, which brings the
    // hero back for the next probe. Without an effect 0 is left, with ProtectDeath 1, and with
    // CheatDeath 0.01.
    const auto leftAfterLethalHit = [&] {
        hero.SetHealth(hero.MaxHealth());
        Hit(hero, hero.MaxHealth() * 2);
        const double left = hero.HealthFraction();
        hero.Resurrect();
        return left;
    };
    // Returns the share of health lost to a hit worth a tenth of the maximum. DamageScale at 50
    // halves it to 0.05, TempHealth at 6 absorbs 0.06 and leaves 0.04, and OnDamagedHeal at 3
    // gives back 0.03 and leaves 0.07.
    const auto lostFromTenth = [&] {
        hero.SetHealth(hero.MaxHealth());
        Hit(hero, hero.MaxHealth() / 10);
        return 1 - hero.HealthFraction();
    };
    const auto physicalHit = [&] { return Hit(foe, 100, kDamageType::Physical); };
    // Tries a negative effect of no duration on the hero and reports 1 if Start returned null. The
    // polarity matters, since it is a negative effect that the block is expected to turn away.
    const auto isBlocked = [&] {
        EffectRow curse = Row(Basic, "", 0);
        curse.m_Type = EffectPolarity::Negative;
        return !Start(curse, foe, hero);
    };
    // A row gives the value its probe returns without the effect and the value while it runs.
    // Yes-or-no probes count as 1 and 0. Stealth is put on the hero in slot 2 because that is the
    // one the search finds first; once hidden, it must no longer be the answer.
    const struct {
        EffectType type;
        const char* params;
        AbilityUnit& target;
        std::function<double()> probe;
        double usual, during;
    } cases[] = {
        {Invulnerable, "", hero, lostFromTenth, 0.1, 0},
        {DamageScale, "50", hero, lostFromTenth, 0.1, 0.05},
        {TempHealth, "6", hero, lostFromTenth, 0.1, 0.04},
        {OnDamagedHeal, "3", hero, lostFromTenth, 0.1, 0.07},
        {ProtectDeath, "5", hero, leftAfterLethalHit, 0, 1},
        {CheatDeath, "5", hero, leftAfterLethalHit, 0, 0.01},
        {AttackHeal, "5", hero, healed([&] { hero.Attack(); }), 0, 0.05},
        {OnTapHeal, "2", hero, healed([&] { hero.Tap(false); }), 0, 0.02},
        {AbilityBlock, "5", hero, isBlocked, 0, 1},
        {AttackSpeed, "50", hero, [&] { return hero.AttackSpeed(); }, 1, 1.5},
        {AttackIncrease, "25", hero, [&] { return hero.AttackIncrease(); }, 1, 1.25},
        {Silence, "", hero, [&] { return hero.IsAbilityReady(); }, 1, 0},
        {Disarm, "", hero, [&] { return hero.Disarm(); }, 0, 1},
        {Stealth, "", HeroAt(2), [&] { return Me().FindHeroCenterToOutside(true) == &HeroAt(2); }, 1, 0},
        {Taunt, "", hero, [&] { return Me().GetTaunt(true) == &hero; }, 0, 1},
        {WeaknessIndicator, "0,0,f", hero, [&] { return foe.CheckWeaknessIndicators({}); }, 0, 1},
        {Scale, "2,0.1,0.9", hero, [&] { return hero.Scale().x; }, 4.6, 9.2},
        {Stat, "100", foe, physicalHit, 100, 50},
        {TemporaryStat, "-95", foe, physicalHit, 100, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EnumName(c.type));
        EffectRow row = Row(c.type, c.params);
        // Set for each case, but it is the two physicalHit cases that measure it. A rating of 100
        // halves the hit of 100, and one of -95 raises it to 1000.
        row.m_EffectStat = EffectStat::PhysicalResistRating;
        EXPECT_NEAR(c.probe(), c.usual, 1e-5);
        const auto effect = Start(row, hero, c.target);
        // Row gives these effects one second. The second probe therefore runs at 0.5 s, inside
        // that time, and the third at 1.3 s, after its end.
        mGame.Run(0.5);
        EXPECT_NEAR(c.probe(), c.during, 1e-5);
        mGame.Run(0.8);
        EXPECT_TRUE(effect->IsDead());
        EXPECT_NEAR(c.probe(), c.usual, 1e-5);
    }

    // The rest do their work once, when they end, and leave nothing to undo.
    const auto change = [&](const EffectRow& row, AbilityUnit& target, const std::function<double()>& measure) {
        const double before = measure();
        const auto effect = Start(row, hero, target);
        effect->ServerFrameUpdate();
        EXPECT_TRUE(effect->IsDead()) << EnumName(row.m_EffectType);
        return measure() - before;
    };
    const auto foeHealth = [&] { return foe.Health(); };
    const auto heroShare = [&] { return hero.HealthFraction(); };
    EffectRow strike = Row(Basic, "", 0);
    strike.m_Damage = 150;
    strike.m_DamageType = kDamageType::Magic;
    // The damage of an effect is a percentage here: 150 takes 1.5 times the hero's AutoDPS. The
    // change is negative because health falls.
    EXPECT_NEAR(change(strike, foe, foeHealth), -1.5 * hero.GetRosterHero()->AutoDPS(), 1e-5);
    EXPECT_NEAR(change(Row(TapDamageBoss, "200", 0), hero, foeHealth), -2 * Me().TapDamage(), 1e-5);
    // Nearly empty health leaves room for the heal. The foe is the target, yet it is the caster
    // who gains a tenth of its maximum.
    hero.SetHealth(1);
    EXPECT_NEAR(change(Row(LifeSteal, "10", 0), foe, heroShare), 0.1, 1e-5);
    const ActiveAbility& cleave = *hero.GetActiveAbility();
    // The p makes 20 a percentage of the full cooldown, so the timer drops by a fifth of it.
    EXPECT_NEAR(change(Row(Cooldown, "20,p", 0), hero, [&] { return cleave.Timer(); }), -cleave.Cooldown() / 5, 1e-4);
    // Disarm counts its sources. Two lasting curses bring it to 2, and one Cleanse has to remove
    // both, hence the change of -2.
    EffectRow curse = Row(Disarm, "", -1);
    curse.m_Type = EffectPolarity::Negative;
    Start(curse, foe, hero);
    Start(curse, foe, hero);
    EXPECT_EQ(change(Row(Cleanse, "", 0), hero, [&] { return hero.Disarm(); }), -2);
    TutorialManager::self->SetDisableHeroAttacks(false);
    change(Row(Death, "", 0), hero, heroShare);
    // The hero's state turns to Dead in the next frame, not in the effect's own update. ReviveHero
    // then brings it from no health to half.
    mGame.Step();
    EXPECT_EQ(hero.GetState(), HeroState::Dead);
    EXPECT_NEAR(change(Row(ReviveHero, "t", 0), hero, heroShare), 0.5, 1e-5);

    // Bram's data has a row Second Wind for this one to keep running.
    const auto watch = Start(Row(MissingHealthProc, "30,Second Wind,below", -1), hero, hero);
    // The row starts below a share of 0.3 and stops above it. So 0.4 gives none, 0.2 one, 0.6 none
    // again and 0.2 one again, never a second copy.
    for (const auto& [share, running] : {std::pair{0.4, 0}, {0.2, 1}, {0.6, 0}, {0.2, 1}}) {
        hero.SetHealth(hero.MaxHealth() * share);
        mGame.Run(0.2);
        EXPECT_EQ(hero.CountEffects("Second Wind"), running) << share;
    }
    // Removed while the share is still 0.2, so Second Wind is running at this moment. It has to
    // end together with its watch, which leaves AttackHeal at 1.
    watch->Remove();
    EXPECT_EQ(hero.AttackHeal(), 1);

    Bring(9);
    // Bring has just destroyed the enemy that foe refers to. From here on the test may use hero,
    // but no longer foe or the lambdas that read it.
    const Ref<ShotUnit> bubble = AwaitShot();
    Start(Row(DamageEnemyProjectiles, "1", 0), hero, hero)->ServerFrameUpdate();
    EXPECT_EQ(bubble->GetState(), ShotState::Dead);

    const LogCapture log;
    EXPECT_FALSE(Start(Row(EncasedNotWorking), hero, hero));
}

TEST_F(UnitsTest, EffectsKeepTheirTimesAndShareTheirCounters)
{
    Bring(kCloud);
    TutorialManager::self->SetDisableHeroAttacks(true);
    Hero& hero = HeroAt(1);

    // With 3 s and a proc each second, procs come at 1 s and 2 s but not at the end, so 2. A proc
    // time of 0 gives one and a negative one gives none. The endless effect procs at 1.5, 3 and
    // 4.5 s, so 3 within the 5 s run.
    const struct {
        float duration, procTime;
        int procs;
    } timings[] = {{3, 1, 2}, {3, 0, 1}, {3, -1, 0}, {-1, 1.5f, 3}};
    for (const auto& timing : timings) {
        EffectRow row = Row(EffectType::Basic, "", timing.duration);
        row.m_ProcTime = timing.procTime;
        row.m_Damage = 100;
        row.m_DamageType = kDamageType::True;
        // Refilled for each timing, so that the loss measured belongs to this effect alone.
        Foe().SetHealth(kTough);
        const auto effect = Start(row, hero, Foe());
        mGame.Run(5);
        EXPECT_NEAR(kTough - Foe().Health(), timing.procs, 1e-5) << timing.duration << ' ' << timing.procTime;
        effect->Remove();
    }

    // Two blocks of 3 add up to 6. The refused curse uses up one charge of the first, which leaves
    // 5. Removing the first takes its remaining 2 away and leaves 3, and removing it a second time
    // must change nothing.
    const auto first = Start(Row(EffectType::AbilityBlock, "3", -1), hero, hero);
    Start(Row(EffectType::AbilityBlock, "3", -1), hero, hero);
    EffectRow curse = Row(EffectType::Silence);
    curse.m_Type = EffectPolarity::Negative;
    EXPECT_FALSE(Start(curse, Foe(), hero));
    EXPECT_EQ(hero.Silence(), 0);
    EXPECT_EQ(hero.AbilityBlock(), 5);
    first->Remove();
    first->Remove();
    EXPECT_EQ(hero.AbilityBlock(), 3);
}

TEST_F(UnitsTest, HeroesAttackWithBankedTimeAndAnswerAThresholdOncePerCrossing)
{
    Bring(kCloud);
    TutorialManager::self->SetDisableHeroAttacks(true);
    Hero& bram = HeroAt(1);
    // The reset comes right before the three seconds, so the bank does not include the time that
    // Bring took.
    bram.ServerReset();
    Foe().SetHealth(kTough);
    mGame.Run(3);
    bram.Attack();
    // One attack pays out the three banked seconds at once, scaled by the round. In round 5 the
    // factor is 0.2 + 0.04 = 0.24, so the hit is 0.72 times AutoDPS.
    const double eased = 0.2 + 0.008 * Field::Round();
    EXPECT_NEAR(kTough - Foe().Health(), eased * 3 * bram.GetRosterHero()->AutoDPS(), 1e-3);

    bram.GetRosterHero()->SetStarLevel(5);
    bram.Refresh(true, true, true);
    ActiveAbility& lastStand = *bram.FindAbility("Last Stand");
    // The threshold lies between 0.45 and 0.6. Falling to 0.4 fires once, going on to 0.3 does not
    // fire again, rising to 0.7 only rearms it, and falling to 0.45 makes the count 2.
    for (const auto& [share, fired] : {std::pair{0.6, 0}, {0.4, 1}, {0.3, 1}, {0.7, 1}, {0.45, 2}}) {
        // Clears the cooldown, so that if the ability does not fire, the reason is the threshold
        // and not the timer.
        lastStand.Reset();
        mGame.Step();
        // The amount is the difference to the wanted share. It is negative on the way from 0.3 to
        // 0.7, where Damage therefore raises the health.
        bram.Damage(bram.Health() - bram.MaxHealth() * share);
        EXPECT_EQ(bram.CountEffects("Last Stand"), fired) << share;
    }
}

TEST_F(UnitsTest, AMatchBossTurnsBetweenTeamsWhoseHeroesUseTheirAbilities)
{
    StartMatch();
    EXPECT_TRUE(Foe().IsMultiplayerBoss());
    // Both teams fight this boss while the test waits up to 40 s, and it must not die before it
    // has turned.
    Foe().SetMaxHealth(1e12);
    Foe().SetHealth(1e12);

    std::set<int> faced;
    bool allyActed = false;
    mGame.WaitUntil(
        [&] {
            // The condition runs repeatedly, so facings and the ally's ability are collected over
            // time. They need not be seen in the same frame.
            faced.insert(Foe().Facing());
            for (const auto& hero : UnitMan::self->UnitsOf<Hero>(Unit::kType::Player))
                allyActed = allyActed || (hero->GetPlayer()->IsAI() && hero->GetState() == HeroState::Ability1);
            return faced.size() > 1 && allyActed;
        },
        40, "a turn and an ally's ability");
}

TEST_F(UnitsTest, HeroesDodgeByTheirRatingButNeverDodgeHelp)
{
    Bring(15);
    Hero& bram = HeroAt(1);
    const double cap = ConstValues::HeroDodgeCap();
    // 0.75 is what a penetration of 0.25 leaves of the rating. A rating of 100 would give 0.75 *
    // 100 / 50 = 1.5. The chance grows with this strength but stays below the cap.
    const double strength = 0.75 * bram.GetRosterHero()->DodgeRating() / 50;
    // With no rating the expected chance would be 0, and the comparison would say nothing about
    // the formula.
    ASSERT_GT(strength, 0);
    EXPECT_FLOAT_EQ(bram.DodgeChance(0.25f), cap * strength / (strength + cap * ConstValues::HeroDodge()));

    // A rating this large brings the chance so close to the cap that the shares below can be
    // compared with the cap itself.
    EffectRow nimble = Row(EffectType::TemporaryStat, "1000000000");
    nimble.m_EffectStat = EffectStat::DodgeRating;
    bram.AddTempStat(nimble);
    EXPECT_NEAR(bram.DodgeChance(0), cap, 1e-3);

    constexpr int kTries = 300;
    // Uses the ability kTries times and returns the share of uses whose effect reached bram. The
    // effect is removed after each try, so the next count starts from zero and a landing adds one.
    const auto shareLanded = [&](const Ability& ability, float penetration) {
        TargetData td = TargetData::Aim(Foe(), bram, 0, false);
        td.mDodgePenetration = penetration;
        int landed = 0;
        for (int i = 0; i < kTries; ++i) {
            ability.Use(td);
            landed += bram.CountEffects(ability.GetEffect()->m_Name);
            bram.RemoveEffect(ability.GetEffect()->m_Name, -1);
        }
        return static_cast<double>(landed) / kTries;
    };
    // A helpful ability made from bram's own effect, with bram as its owner. It has to land each
    // time, even at a penetration of 0 and with the dodge chance at its cap.
    AbilityRow help;
    help.m_EffectId = bram.Data()->GetEffect("Last Stand")->m_Id;
    const Ability& tangle = *Foe().FindAbility("Attack");
    TutorialManager::self->SetDisableHeroDodge(false);
    // Over 300 tries the standard error of the share is at most 0.03, so a tolerance of 0.12
    // leaves about four of them. The two checks after it are exact, because no dodge may happen
    // there.
    EXPECT_NEAR(shareLanded(tangle, 0), 1 - cap, 0.12);
    EXPECT_EQ(shareLanded(tangle, 1), 1);
    EXPECT_EQ(shareLanded(Ability(help, bram), 0), 1);
}

TEST_F(UnitsTest, ABossTiresAndThenRages)
{
    StartMatch();
    const double calm = Foe().GetBossDamage();
    ASSERT_GT(calm, 0);
    double fought = 0;
    // The seconds are totals since the start, not steps: fought carries over, so the second entry
    // adds 15 s and the third 70 s. The updates are called directly, which spares the test five
    // minutes of game time.
    for (const auto& [seconds, bonus] : {std::pair{215, 1.0}, {230, 0.5}, {300, 4.0}}) {
        for (; fought < seconds; fought += Time::Delta())
            Foe().ServerFrameUpdate();
        EXPECT_NEAR(Foe().GetBossDamage() / calm, bonus, 0.1) << seconds;
    }
}

TEST_F(UnitsTest, AnEnemyAbilityServesNobodyOrGivesEachShotOneId)
{
    using enum AbilityTargets;
    StartMatch();
    // The ability lives only until OnAbilityAction returns, because its shared pointer is a
    // temporary of that one statement.
    const auto fire = [](AbilityTargets targets, bool single) {
        AbilityRow row;
        row.m_ShotName = "Ember";
        row.m_Targets = targets;
        row.m_SingleInstance = single;
        Foe().OnAbilityAction(std::make_shared<ActiveAbility>(row, Foe()).get(), None);
    };
    ASSERT_TRUE(Shots().empty());
    fire(None, true);
    EXPECT_TRUE(Shots().empty());

    const std::uint32_t lastId = UnitMan::self->AllocUnitId();
    fire(Self | Front | Right, false);
    ASSERT_FALSE(Shots().empty());
    EXPECT_EQ(Shots().front()->ClientNetPlayers().size(), 2u);
    // An id is drawn before and after. With two shots they take lastId + 1 and lastId + 2, so the
    // next one is lastId + 3. A shot that took an id for each of its two clients would push this
    // further.
    EXPECT_EQ(UnitMan::self->AllocUnitId(), lastId + Shots().size() + 1);
}

TEST_F(UnitsTest, APackagedBossIsLoadedAheadPartByPart)
{
    BossManager& bosses = *BossManager::self;
    // Writes one digit for each part in enum order, 1 if it is loaded. The second of running gives
    // requested parts time to arrive.
    const auto partsOf = [&](int id) {
        mGame.Run(1);
        std::string parts;
        for (int part = 0; part <= ToUnderlying(UnitPart::ShotAnims); ++part)
            parts += (*bosses.GetBossPrefabs(id))[static_cast<UnitPart>(part)] ? '1' : '0';
        return parts;
    };
    // The rows come in two separate calls, and the second must add to the first: the checks at
    // rounds 12 and 25 need the row for 25, and the one at 1022 needs the row for 1025.
    for (const int round : {25, 1025}) {
        SQL::StageRoundBoss row;
        row.StageId = Level::self->Stage()->Id;
        row.Round = round;
        row.BossId = 3;
        bosses.OnStageRoundBossRetrieved({row});
    }
    // Starts from an empty record. It is not emptied again between the rounds, so the parts add up
    // and the order of the entries matters.
    bosses.UnloadBossPrefabs(3);
    for (const auto& [round, parts] : {std::pair{6, "000000"}, {12, "100000"}, {25, "111000"}, {1022, "111111"}}) {
        bosses.LoadPrefab(round);
        EXPECT_EQ(partsOf(3), parts) << round;
    }
    EXPECT_TRUE(bosses.GetBossPrefabs(3)->mIsLoaded);

    bosses.LoadBossPrefabs(35);
    EXPECT_EQ(partsOf(35), "000000") << "it comes in a bundle";
}

TEST_F(UnitsTest, TheBossCatalogueListsTheIdsOfWhatItHolds)
{
    BossManager& bosses = *BossManager::self;
    // Collects the keys in the map's own order, so the comparisons below check the order of the id
    // lists as well as their content.
    const auto keysOf = [](const auto& map) {
        std::vector<int> keys;
        for (const auto& [key, value] : map)
            keys.push_back(key);
        return keys;
    };
    ASSERT_GT(bosses.BossData().size(), 1u);
    EXPECT_EQ(bosses.BossDataKeys(), keysOf(bosses.BossData()));
    EXPECT_EQ(bosses.BossPrefabKeys(), keysOf(bosses.BossPrefabs()));
    EXPECT_EQ(bosses.BossPrefabKeys(), bosses.BossDataKeys()) << "a record for every row";
    const auto* stageBosses = FindEntry(bosses.StageRoundBossMap(), Level::self->Stage()->Id);
    ASSERT_TRUE(stageBosses);
    // Compares addresses: GetStageBosses has to hand out the map's own entry, not a copy.
    EXPECT_EQ(stageBosses, bosses.GetStageBosses(Level::self->Stage()->Id));

    // A reading that brings no rows leaves no ids of bosses that are gone; the next one brings them back.
    const std::vector<int> ids = bosses.BossDataKeys();
    bosses.LoadBossData();
    // LoadBossData has started a reading whose result is still to come. The empty result is handed
    // in first, and the real one arrives during the half second below.
    bosses.OnBossDataRetreived({});
    EXPECT_TRUE(bosses.BossDataKeys().empty() && bosses.BossPrefabKeys().empty());
    mGame.Run(0.5);
    EXPECT_EQ(bosses.BossDataKeys(), ids);
}

TEST_F(UnitsTest, AStageListsAndCountsOnlyGruntsThatHaveARow)
{
    GruntManager& grunts = *GruntManager::self;
    const int stage = Level::self->Stage()->Id;
    const int count = static_cast<int>(grunts.GetStageGruntIds(stage)->size());
    int loaded = 0;
    // LoadPrefabs has to report each grunt before it returns, because the count is checked without
    // running the game in between.
    grunts.GruntPrefabsLoaded.Add(&Me(), [&] { ++loaded; });
    grunts.LoadPrefabs();
    EXPECT_EQ(loaded, count);

    // The database is read-only, but a temporary table hides the one of its name.
    SQLiteService::Connection()->Execute("CREATE TEMP TABLE grunts AS SELECT * FROM main.grunts WHERE id != 3");
    grunts.LoadGruntData();
    EXPECT_EQ(std::ssize(grunts.GetStageGruntData(stage)), count - 1);
}

TEST_F(UnitsTest, AnEnemyWithBrokenContentStopsWhereItFails)
{
    // Overwrites a part in the manager's shared record, which the getter gives out as const. Call
    // it after Bring, since that grunt needs its proper content to load.
    const auto spoil = [](int gruntId, UnitPart part) {
        const_cast<GruntPrefabs&>(*GruntManager::self->GetGruntPrefabs(gruntId))[part] = Node::Create("Empty");
    };
    const auto expectFailure = [&](Enemy& enemy, std::string_view error) {
        // The capture has to exist before InitSameEnemy, or an error logged during that call would
        // not be counted.
        const LogCapture log;
        enemy.InitSameEnemy();
        mGame.WaitUntil([&] { return log.Count(error) > 0; }, 5, "the error");
    };

    // A downloaded enemy only replaces its graph.
    Bring(15);
    spoil(15, UnitPart::FSM);
    // The errors name the operation that met them, not the share of it that found the fault.
    expectFailure(Foe(), "Enemy::ReInit\nmFSMOwner is NULL");
    EXPECT_EQ(Foe().MaxHealth(), kTough);

    Bring(kCloud);
    // Holds the enemy so that it can still be initialised and questioned after _DestroyEnemy has
    // taken it off the field.
    const auto enemy = std::static_pointer_cast<Enemy>(Foe().shared_from_this());
    spoil(kCloud, UnitPart::Obj);
    expectFailure(*enemy, "Enemy::OnSceneLoaded\nmBodyT is NULL");
    mGame.Run(0.5);
    EXPECT_FALSE(enemy->IsLoaded());

    Level::self->_DestroyEnemy();
    mGame.Run(0.1);
    expectFailure(*enemy, "mT is NULL");
    EXPECT_FALSE(enemy->IsLoaded());
}

TEST_F(UnitsTest, OnlyMarkersBecomeWeakPoints)
{
    // Builds a node with the given child and runs the indicators for two seconds of frames by
    // hand, without a level or an enemy.
    const auto showsOne = [](std::string_view child) {
        IndicatorSystem indicators;
        indicators.Init(Resources::Instantiate(Format("<Node>{0}</Node>", child)), true);
        for (float time = 0; time < 2; time += Time::Delta())
            indicators.FrameUpdate();
        return indicators.CheckIndicators();
    };
    EXPECT_TRUE(showsOne(R"(<Indicator m_SpawnRate="9"/>)"));
    EXPECT_FALSE(showsOne("<Node/>"));
}

TEST_F(UnitsTest, AShotWhoseTargetPointVanishesFliesOnToWhereItWas)
{
    Bring(kCloud);
    const Vec3 point = Foe().Pos() + Vec3(10, 20, 0);
    TargetData td = TargetData::Aim(HeroAt(1), Foe(), 0, false);
    td.mTargetT = Node::Create("Point");
    td.mTargetT->SetPosition(point);
    const Ref<ShotUnit> shot = HeroAt(1).GetWeapon()->Fire(HeroAt(1).Pos(), td, "Slash");
    mGame.Step();
    // The shot has flown for one frame by now and has to go on to the last place it knew.
    td.mTargetT->Destroy();
    mGame.WaitUntil([&] { return shot->GetState() != ShotState::Move; }, 2, "the arrival");
    // The point lies about 22 units from the enemy's own position, so a shot that fell back to the
    // enemy would miss this limit.
    EXPECT_LT(glm::distance(shot->Pos(), point), 10);
}

TEST_F(UnitsTest, AHeroCopesWithoutATeamIndexOrASpawnPoint)
{
    const std::uint32_t id = HeroAt(0).ClientId();
    // An index of -1 means the hero's id cannot be found through the team. It is put back before
    // the second half, which spawns a hero for slot 4.
    Me().SetTeamIndex(-1);
    EXPECT_EQ(HeroAt(0).ClientId(), id);
    Me().SetTeamIndex(0);

    World::self->GetTeamSpawnT(0, 4)->Destroy();
    const LogCapture log;
    const auto hero = Hero::Spawn(HeroAt(1).HeroName(), 4, Me());
    ASSERT_TRUE(hero->IsLoaded());
    // With the spawn point of its slot gone, the hero is placed under the root of the units
    // instead of failing to load.
    EXPECT_EQ(hero->Obj()->Parent(), UnitMan::self->RootT());
}

TEST_F(UnitsTest, ABenchedOrFallenHeroStaysOutOfTheFight)
{
    Bring(kCloud);
    const auto late = std::make_shared<Hero>();
    // Paused before Init, so the pause has to survive the loading that follows: the hero arrives
    // hidden and stays so until UnPause.
    late->Pause();
    late->Init(*Me().GetRoster()->FindHero(35), 0, Me());
    mGame.WaitUntil([&] { return late->IsLoaded(); }, 20, "its bundles");
    EXPECT_TRUE(late->IsPaused());
    EXPECT_FALSE(late->Obj()->GetInChildren<SpriteRenderer>()->IsEnabled());
    late->UnPause(0);
    EXPECT_EQ(late->GetState(), HeroState::Idle);

    Hit(HeroAt(1), HeroAt(1).MaxHealth() * 2);
    mGame.Step();
    // A refresh rebuilds a hero's values, but it must not bring a fallen one back to life.
    HeroAt(1).Refresh(true, true, false);
    EXPECT_EQ(HeroAt(1).GetState(), HeroState::Dead);
}

TEST_F(UnitsTest, EffectsOutliveTheUnitsAroundThem)
{
    Bring(19, true);
    Hero& hero = HeroAt(1);
    EffectRow tinted = Row(EffectType::AttackIncrease, "50");
    tinted.m_Color = Color::Red();
    tinted.m_Particle = Resources::Load<Node>("Effects/Units/Hit");
    // Burn and growth have the enemy as their caster, so destroying it below leaves them running
    // without one. Growth lasts 9 s and is removed by hand in that condition.
    const auto burn = Start(*Foe().Data()->GetEffect("Scorched"), Foe(), hero);
    const auto growth = Start(Row(EffectType::Scale, "2,0.1,0.9", 9), Foe(), hero);
    const auto taunt = Start(Row(EffectType::Taunt), hero, hero);

    Level::self->_DestroyEnemy();
    mGame.Step();
    // These three start while the field has no enemy, and none of them may depend on one being
    // there.
    Start(tinted, hero, hero);
    Start(Row(EffectType::TapDamageBoss, "100"), hero, hero);
    Start(Row(EffectType::WeaknessIndicator, "0,0,f"), hero, hero);
    growth->Remove();
    mGame.Run(6);
    EXPECT_TRUE(burn->IsDead());
    EXPECT_EQ(hero.AttackIncrease(), 1);
    // Its one second is long over, but the taunt ends only when the next enemy stands. The
    // weakness indicator also reaches that next enemy.
    EXPECT_FALSE(taunt->IsDead()) << "it waits for an enemy to let go of";

    Bring(kCloud);
    EXPECT_TRUE(taunt->IsDead());
    EXPECT_TRUE(Foe().CheckWeaknessIndicators({}));
}

TEST_F(UnitsTest, EachKindOfShotIsBrokenOnlyByItsOwnGesture)
{
    int broken = 0;
    ShotUnit::ShotUnitDied.Add(&Me(), [&](ShotUnit*) { ++broken; });
    const auto at = [&](const Ref<ShotUnit>& shot) { return mGame.PointOf(*shot->Obj()); };
    // Presses on the shot and follows it for up to the given number of frames. The shot may break
    // on the way, so the loop tests it and its object each frame, and the finger is lifted at the
    // last known point.
    const auto hold = [&](const Ref<ShotUnit>& shot, int frames) {
        Vec2 point = at(shot);
        mGame.Press(point);
        for (int frame = 0; frame < frames && shot && shot->Obj(); ++frame) {
            mGame.Move(point = at(shot));
            mGame.Step();
        }
        mGame.Release(point);
        mGame.Run(0.1);
    };

    Bring(15);
    Ref<ShotUnit> shot = AwaitShot();
    // Twenty frames of holding count as one tap, as does a single frame, so the length of a press
    // does not help against a fireball.
    hold(shot, 20);
    hold(shot, 1);
    EXPECT_EQ(broken, 0) << "a fireball takes three taps";
    hold(shot, 1);
    EXPECT_EQ(broken, 1);

    Bring(9);
    shot = AwaitShot();
    // Negative and NaN times must leave the progress as it was. The holds add up: 15 frames are
    // not enough, and neither would 12 be alone, but together they are.
    shot->Interacted(-5, false);
    shot->Interacted(std::nanf(""), false);
    hold(shot, 15);
    EXPECT_EQ(broken, 1) << "a bubble takes 0.8 seconds";
    hold(shot, 12);
    EXPECT_EQ(broken, 2);

    Bring(14);
    shot = AwaitShot();
    hold(shot, 3);
    // This stroke has the right length but passes 220 points beside the thorn. The later one runs
    // straight through it.
    mGame.Drag(at(shot) + Vec2(-120, -220), at(shot) + Vec2(120, -220), 0.2);
    EXPECT_EQ(broken, 2) << "a thorn must be crossed";
    mGame.Drag(at(shot) - Vec2(200, 0), at(shot) + Vec2(200, 0), 0.2);
    EXPECT_EQ(broken, 3);

    Bring(13);
    shot = AwaitShot();
    // The finger goes down away from the wisp and only then moves onto it, so no press ever begins
    // on the shot.
    mGame.Press({30, 800});
    mGame.Step();
    mGame.Move(at(shot));
    mGame.Run(0.1);
    mGame.Release({30, 800});
    EXPECT_EQ(broken, 4) << "a finger only has to slide onto a wisp";

    const auto hindered = [] {
        return std::ranges::any_of(Me().SpawnedHeroes(), [](auto& hero) { return !hero->AbilityEffects().empty(); });
    };
    // The broken shots have left no effect on any hero, so an effect seen later comes from a shot
    // that was let through.
    EXPECT_FALSE(hindered());
    mGame.WaitUntil(hindered, 60, "an unbroken shot to land");
}

TEST_F(UnitsTest, EveryEnemyFightsAndDies)
{
    int acts = 0;
    ShotUnit::ShotUnitSpawned.Add(&Me(), [&](ShotUnit* shot) { acts += shot->Type() == Unit::kType::EnemyShot; });
    const auto fight = [&](int id, bool isBoss) {
        SCOPED_TRACE(Format("{0} {1}", isBoss ? "boss" : "grunt", id));
        Bring(id, isBoss);
        for (const AbilityRow& row : Foe().Data()->m_Abilities) {
            EXPECT_TRUE(Foe().FindAbility(row.UIName())) << row.m_Name;
            EXPECT_TRUE(row.m_ShotName.empty() || Foe().Data()->GetShot(row.m_ShotName)) << row.m_Name;
        }
        if (isBoss) {
            acts = 0;
            mGame.Run(2);
            const Ref<Node> body = Foe().Obj()->Find("Body");
            const Bounds drawing = body->Get<SpriteRenderer>()->GetBounds();
            for (const Node* weakPoint : body->Children())
                EXPECT_TRUE(drawing.Contains({Vec2(weakPoint->Position()), drawing.center.z}));
            mGame.Run(23);
            // Shots are counted from zero for each boss. One that has fired none within 25 s fails
            // here, with the state of its graph in the message.
            EXPECT_GT(acts, 0) << Foe().FSMOwner()->Describe();
            Foe().FSMOwner()->GetBlackboard().SetValue("Staggered", 1);
            mGame.WaitUntil([] { return Foe().GetState() == EnemyState::Stun; }, 5, "the stun");
            EXPECT_TRUE(Foe().CheckWeaknessIndicators({}));
        }

        // Keeps hold of the enemy, since it may leave the field while its death is still playing.
        const Ref<Enemy> enemy = &Foe();
        enemy->Damage(kTough * 10, nullptr, true);
        EXPECT_EQ(enemy->GetState(), EnemyState::Dead);
        mGame.WaitUntil([&] { return enemy->IsFinished(); }, 2, "its death to end");
        mGame.Run(2);
        Level::self->_ChangeRound(0, true);
        mGame.Run(0.5);
    };
    for (const auto& [id, row] : GruntManager::self->GruntData())
        fight(id, false);
    for (const auto& [id, row] : BossManager::self->BossData())
        fight(id, true);
}

// Its health bar fills in the frame in which an enemy is assembled; its body must show from that frame on too, in its
// place, although its graph or the server's first call may come long after on a slow frame, and a kill has queued
// operations of its own, such as its gold.
TEST_F(UnitsTest, EveryEnemyIsDrawnInItsPlaceFromTheFrameInWhichItStands)
{
    // An operation that finishes as soon as it runs. Four of them go into the queue ahead of each
    // spawn, so the enemy's own operations have to wait their turn.
    struct Queued : Operation {
        void Execute() override { mIsDone = true; }
    };
    const Ref<Node> spawnPoint = World::self->GetEnemySpawnTOrNull();
    ASSERT_TRUE(spawnPoint);
    const auto spawn = [&](int id, bool isBoss) {
        SCOPED_TRACE(Format("{0} {1}", isBoss ? "boss" : "grunt", id));
        Level::self->_DestroyEnemy();
        for (int queued = 0; queued < 4; ++queued)
            OperationsManager::self->Enqueue<Queued>();
        NetMan::self->ServerSpawnEnemy(isBoss, id);
        // The checks follow directly on the frame in which the enemy is first reported as loaded.
        // Bring would not do here, because it runs the game on for a moment.
        mGame.WaitUntil(Field::LoadedEnemy, 20, "the enemy");
        const auto body = Foe().Obj()->Find("Body")->Get<SpriteRenderer>();
        EXPECT_TRUE(body->GetSprite() && body->IsActiveAndEnabled());
        EXPECT_EQ(Foe().Obj()->ParentNode(), spawnPoint->ParentNode());
        EXPECT_EQ(Foe().Obj()->Position(), spawnPoint->Position());
    };
    for (const auto& [id, row] : GruntManager::self->GruntData())
        spawn(id, false);
    for (const auto& [id, row] : BossManager::self->BossData())
        spawn(id, true);
}

TEST_F(UnitsTest, EveryHeroUsesItsAbilitiesAndCanBeSwappedOutMidFight)
{
    Bring(38, true);
    for (const int id : {15, 16, 17, 12, 13, 34, 35, 1, 9, 19, 11, 14}) {
        SCOPED_TRACE(id);
        RosterHero* record = Me().GetRoster()->FindHero(id);
        record->SetStarLevel(5);
        // A hero not yet in the team is loaded into slot 0 in place of the one there, while the
        // boss fights on. The wait below must pass before the hero may be dereferenced.
        if (!Me().FindHero(record))
            Me().LoadHero(record, 0);
        mGame.WaitUntil([&] { return Me().FindHero(record) && Me().FindHero(record)->IsLoaded(); }, 20, "the hero");
        Hero& hero = *Me().FindHero(record);
        hero.Refresh(true, true, true);
        for (const AbilityRow& row : hero.Data()->m_Abilities)
            ASSERT_TRUE(hero.Data()->GetEffectWithId(row.m_EffectId)) << row.m_Name;

        mGame.WaitUntil([&] { return hero.IsAbilityReady(); }, 10, "the ability");
        hero.UseActiveAbility();
        mGame.Step();
        EXPECT_TRUE(BannerMan::self->HasBanner());
        mGame.Taps(10, {360, 600});
        EXPECT_FALSE(hero.IsAbilityReady());
        // The ten taps take little time, so more than half of the cooldown must still be left
        // after the use.
        EXPECT_GT(hero.GetActiveAbility()->Timer(), hero.GetActiveAbility()->Cooldown() / 2);
    }
    mGame.WaitUntil([] { return !BannerMan::self->HasBanner(); }, 3, "the banner to fade");
}

TEST_F(UnitsTest, APickupIsCreditedOnce)
{
    Bring(kCloud);
    // Settles coins left over from before, so that the gold read next does not grow from them
    // later.
    GoldUnit::FinishAll();
    const double gold = Me().Gold();
    const Vec3 landing = World::self->GetTeamSpawnT(0, 2)->Position() + Vec3(0, 12, 2);
    const Ref<GoldUnit> touched = GoldUnit::Spawn(Foe().Pos(), landing, GoldUnit::kCoinType::Gold, 10);
    GoldUnit::Spawn(Foe().Pos(), landing + Vec3(15, 0, 0), GoldUnit::kCoinType::Gold, 100);
    mGame.Run(1.2);
    // The second coin lies 15 units further on, so the tap picks up the first one, worth 10. It is
    // paid when it reaches the counter, within the next half second.
    mGame.Tap(mGame.PointOf(*touched->Obj()));
    EXPECT_EQ(Me().Gold(), gold) << "not before it has reached the counter";
    mGame.Run(0.5);
    EXPECT_DOUBLE_EQ(Me().Gold(), gold + 10);

    // Collects the coin worth 100. Neither the second call nor the 12 s that follow may pay it
    // again, so the total is 10 + 100 above the start.
    GoldUnit::FinishAll();
    GoldUnit::FinishAll();
    mGame.Run(12);
    EXPECT_DOUBLE_EQ(Me().Gold(), gold + 110);
}

TEST_F(UnitsTest, TheFairyLeavesByItselfOrRisesAtATouch)
{
    Bring(kCloud);
    const Ref<FairyUnit> ignored = FairyUnit::TutorialSpawn(Unit::kType::Item, 0);
    // The Ref turns null once the fairy has gone, which is how both waits in this test notice it.
    mGame.WaitUntil([&] { return !ignored; }, 20, "the fairy to leave");

    // This one comes from the pool.
    const Ref<FairyUnit> fairy = FairyUnit::TutorialSpawn(Unit::kType::Item, 0);
    int touches = 0;
    fairy->Touched.Add(&Me(), [&](Vec3) { ++touches; });
    mGame.Run(1.75);
    // Two taps in a row, but just the first may count as a touch, since the fairy is already
    // rising at the second.
    mGame.Taps(2, mGame.PointOf(*fairy->Obj()->Find("Body")));
    EXPECT_EQ(touches, 1);
    mGame.WaitUntil([&] { return !fairy; }, 3, "the fairy to rise away");
}

} // namespace
