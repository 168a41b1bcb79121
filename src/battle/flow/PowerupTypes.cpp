// The seven kinds of powerup. A design row finds its class by the number of its type.

#include "app/LogManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/GameCamera.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/World.h"
#include "battle/units/Enemy.h"
#include "battle/units/Hero.h"
#include "ui/effects/ParticleEffect.h"

namespace {

/// The row's parameter; when it is no number, `warning` is logged with it and the fallback serves.
template <class Number>
Number ParamOr(const Powerup& powerup, Number fallback, std::string_view warning)
{
    // The type of the fallback decides how the text is parsed: 0.2f asks for a float, 3600 for an
    // int.
    const std::optional<Number> number = ParseNumber<Number>(powerup.Params());
    if (!number)
        LogManager::WarningFormat(LogTypes::Powerup, warning, powerup.Params());
    return number.value_or(fallback);
}

/// Taps the enemy by itself.
class Powerup1 : public Powerup {
public:
    void Activate() override
    {
        Powerup::Activate();
        // Read at each activation and not once at creation, because Extend may have replaced the
        // row in the meantime.
        mTapDelay = ParamOr(*this, 0.2f, "Powerup1 param '{0}' was not parseable as a float.  Defaulting to 0.2");
    }

    bool FrameUpdate() override
    {
        // The base class decides whether the time is up. Its false has to be passed on, and no tap
        // may follow it.
        if (!Powerup::FrameUpdate())
            return false;
        mTapTimer -= Time::Delta();
        // The timer starts at 0, so the first update taps at once. It is then set back to the full
        // delay and the overshoot is dropped, which allows at most one tap per frame: a delay of
        // 0.2 with frames of 0.3 seconds taps once a frame.
        if (mTapTimer <= 0) {
            mTapTimer = mTapDelay;
            Tap();
        }
        return true;
    }

private:
    // Without a living enemy the tap is lost and not saved up, since the timer has already been
    // reset.
    void Tap()
    {
        Enemy* enemy = Level::self->EnemyUnit();
        if (!enemy || enemy->IsDead() || enemy->Health() <= 0)
            return;
        GameCamera::self->Shake(0.3f);
        enemy->PlayHit(false);
        // The spawn point only places the effect; when there is none, the sound and the tap itself
        // still happen.
        if (const Ref<Node> spawnT = World::self->GetEnemySpawnTOrNull()) {
            const Vec3 offset{Random::Range(-20.0f, 20.0f), Random::Range(-5.0f, 35.0f), 1};
            ParticleEffect::Spawn("TapDamage", spawnT->Position() + offset);
        }
        AudioManager::self->PlayRandomFx(AudioManager::TapNormalFxSource(), "TapNormal");
        mOwner->Tap(false);
    }

    float mTapTimer = 0;
    float mTapDelay = 0.2f;
};

/// Multiplies the heroes' automatic damage.
class Powerup2 : public Powerup {
public:
    void Activate() override
    {
        Powerup::Activate();
        // Set on each activation, so it also comes back after a suspension, during which
        // Deactivate had put it to 1.
        mOwner->SetPassiveModifier(
            ParamOr(*this, 2.0f, "Powerup2 param '{0}' was not parseable as a float.  Defaulting to 2.0"));
    }

    void Deactivate() override
    {
        Powerup::Deactivate();
        mOwner->SetPassiveModifier(1);
    }
};

/// Shields each hero with a share of its maximum health.
class Powerup3 : public Powerup {
public:
    // Only heroes on the field at this moment are shielded; one that arrives later gets none until
    // the next activation. A share of 0.5 and a maximum health of 800 give a shield of 400.
    void Activate() override
    {
        Powerup::Activate();
        const float share =
            ParamOr(*this, 0.5f, "Powerup3 param '{0}' was not parseable as a float.  Defaulting to 0.5");
        for (const auto& hero : mOwner->SpawnedHeroes())
            mNodes.push_back({hero.get(), hero->AddTempHealth(share * hero->MaxHealth())});
    }

    void Deactivate() override
    {
        Powerup::Deactivate();
        // The list is emptied as it is walked, so a second Deactivate removes nothing twice and a
        // resumed powerup starts with a new list.
        for (const Shield& shield : std::exchange(mNodes, {})) {
            // The hero may be gone by the time the shield ends.
            if (shield.hero)
                shield.hero->RemoveTempHealth(shield.node);
        }
    }

private:
    /// A shield stays with its hero, whatever slot that moves to.
    struct Shield {
        Ref<Hero> hero;
        // What AddTempHealth returned, kept so that exactly this shield is taken off and not
        // another on the same hero.
        AbilityUnit::TempHealthNode node;
    };

    std::vector<Shield> mNodes;
};

/// Makes each kill count for several rounds.
class Powerup4 : public Powerup {
public:
    void Activate() override
    {
        Powerup::Activate();
        // The parameter is read as a float and turned into a whole number of rounds afterwards, so
        // a text such as "3.0" is accepted.
        const std::optional<float> splash = ParseNumber<float>(Params());
        if (!splash) {
            LogManager::ErrorFormat(LogTypes::Game,
                                    "Powerup4 param '{0}' was not parseable as a float.  Defaulting to 2", Params());
        }
        if (Level::self)
            Level::self->SetSplash(ToInt(splash.value_or(2)));
        else
            LogManager::Error(LogTypes::Level, "Level is NULL");
    }

    void Deactivate() override
    {
        // The base call comes first in each Deactivate here, so listeners hear of the change
        // before the effect is undone.
        Powerup::Deactivate();
        // One round per kill is the normal state. A level that is already gone needs no reset.
        if (Level::self)
            Level::self->SetSplash(1);
    }
};

/// Pays at once the gold of a stretch of farming.
class Powerup5 : public Powerup {
public:
    // The base Activate is not called: no clock starts and no activation is announced. The end
    // time stays 0, which Deactivate logs as instant.
    void Activate() override
    {
        const int seconds = ParamOr(
            *this, 3600, "Powerup5 param '{0}' was not parseable as an integer.  Defaulting to 3600 seconds (1 hour).");
        // Needs a current level, whose round goes into the sum.
        const double gold = ThePlayer().GoldFarm(seconds, Level::self->Round(), true);
        mOwner->AddGold(gold, mRewardAnchor, Random::Range(8, 12), true);
        // Comes after the payment, which still uses the owner and the anchor. Nothing may follow
        // that relies on the owner still keeping this powerup.
        mOwner->DeactivatePowerup(this);
    }
};

/// Speeds up the abilities' cooldowns.
class Powerup6 : public Powerup {
public:
    void Activate() override
    {
        Powerup::Activate();
        // Handled like the damage modifier of Powerup2: set on each activation, back to 1 on each
        // deactivation.
        mOwner->SetCooldownModifier(
            ParamOr(*this, 2.0f, "Powerup6 param '{0}' was not parseable as a float.  Defaulting to 2.0"));
    }

    void Deactivate() override
    {
        Powerup::Deactivate();
        mOwner->SetCooldownModifier(1);
    }
};

/// Pays gems at once.
class Powerup7 : public Powerup {
public:
    // Pays and leaves like Powerup5, without the base Activate, so there is no running time to
    // suspend or extend.
    void Activate() override
    {
        const int gems =
            ParamOr(*this, 15, "Powerup7 param '{0}' was not parseable as an integer.  Defaulting to 15 gems.");
        mOwner->OnFairyGems(gems, mRewardAnchor);
        mOwner->DeactivatePowerup(this);
    }
};

// The names must equal "Powerup" plus the row's type number, as Powerup::Spawn builds them. A kind
// without an entry here cannot be created, and Spawn returns null for it. The entries register
// themselves when they are constructed at program start.
const Registry<Powerup>::Entry<Powerup1> kEntry1("Powerup1");
const Registry<Powerup>::Entry<Powerup2> kEntry2("Powerup2");
const Registry<Powerup>::Entry<Powerup3> kEntry3("Powerup3");
const Registry<Powerup>::Entry<Powerup4> kEntry4("Powerup4");
const Registry<Powerup>::Entry<Powerup5> kEntry5("Powerup5");
const Registry<Powerup>::Entry<Powerup6> kEntry6("Powerup6");
const Registry<Powerup>::Entry<Powerup7> kEntry7("Powerup7");

} // namespace
