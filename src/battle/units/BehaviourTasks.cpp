// The actions and conditions that enemies' behaviour graphs are made of (docs/units.md).

#include "battle/flow/PlayerMan.h"
#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "battle/units/UnitData.h"
#include "battle/units/UnitFSMOwner.h"
#include "battle/units/UnitMan.h"
#include "battle/units/UnitScript.h"
#include "ui/GfxSpriteAnim.h"
#include "ui/effects/ParticleEffect.h"

namespace {

// Formats a vector with one decimal for the Info texts.
std::string Text(Vec3 v)
{
    return Format("({0:0.0}, {1:0.0}, {2:0.0})", v.x, v.y, v.z);
}

// Draws each axis on its own, so the corners may be given in any order, and an axis on which they
// agree stays fixed.
Vec3 RandomInBox(Vec3 corner, Vec3 opposite)
{
    Vec3 point;
    for (int axis = 0; axis < 3; ++axis)
        point[axis] = Lerp(corner[axis], opposite[axis], Random::Value());
    return point;
}

/// Gives a task the unit that its graph drives.
template <class Base>
class UnitTask : public Base {
protected:
    // The agent must be a UnitFSMOwner: a cast to a reference throws std::bad_cast instead of
    // giving null. The unit itself may be null, so callers test for it.
    AbilityUnit* GetUnit() const { return dynamic_cast<UnitFSMOwner&>(this->Agent()).GetUnit(); }
    // Null both when there is no unit and when the unit is not an enemy.
    Enemy* GetEnemy() const { return dynamic_cast<Enemy*>(GetUnit()); }
};

using GameCond = UnitTask<ConditionTask>;

/// An action that is over as soon as it has run.
class GameAction : public UnitTask<ActionTask> {
    // Final, so that a derived action cannot forget EndAction, without which the graph would keep
    // the action running. Derived classes put their work in Run.
    void OnExecute() final
    {
        Run();
        EndAction();
    }

    virtual void Run() = 0;
};

/// An action that does nothing unless its unit is an enemy.
class EnemyAction : public GameAction {
    void Run() final
    {
        if (Enemy* enemy = GetEnemy())
            RunOn(*enemy);
    }

    virtual void RunOn(Enemy& enemy) = 0;
};

// Uses one of the enemy's abilities a number of times, choosing a shot offset first if corners are
// given. One corner is a fixed offset; an even number of corners is read as pairs, each spanning a
// box. For an odd number above one, or none, the offset set earlier stays in force.
class AbilityAction : public EnemyAction {
public:
    std::string Info() const override { return "Ability: " + abilityName; }

    void Bind(Fields& f) override
    {
        f("abilityName", abilityName);
        f("facingTargetOverride", facingTargetOverride);
        f("timesToExecute", timesToExecute);
        f("ShotPos", shotPos_OneVecSets_MultiMakesBoxes);
    }

private:
    void RunOn(Enemy& enemy) override
    {
        // Just the part before the first comma is the ability's name: "Slash,2" looks up "Slash".
        // If that part is empty, the action does nothing.
        const std::string_view name = SplitOnce(abilityName, ',').first;
        if (name.empty())
            return;
        const std::vector<Vec3>& corners = shotPos_OneVecSets_MultiMakesBoxes;
        if (corners.size() == 1)
            enemy.SetShotOffset(corners.front());
        for (int i = 0; i < timesToExecute; ++i) {
            // A new box and a new point are drawn for every use, so repeated shots scatter. With
            // two boxes the inner draw gives 0 or 1 equally often, and the outer one then picks
            // the first box in three cases out of four.
            if (!corners.empty() && corners.size() % 2 == 0) {
                // Drawing twice favours the first boxes.
                const std::size_t box = Random::Range(0, Random::Range(0, static_cast<int>(corners.size() / 2)) + 1);
                // Box n lies between corners 2n and 2n + 1, so box 1 uses the third and fourth
                // corner.
                enemy.SetShotOffset(RandomInBox(corners[2 * box], corners[2 * box + 1]));
            }
            // The ability is looked up again on every pass, so a use that changes the enemy's
            // ability list leaves no stale pointer behind.
            enemy.OnAbilityAction(enemy.FindAbility(name), facingTargetOverride);
        }
    }

    std::string abilityName;
    AbilityTargets facingTargetOverride = AbilityTargets::None;
    int timesToExecute = 1;
    std::vector<Vec3> shotPos_OneVecSets_MultiMakesBoxes;
};

/// Plays an animation, whose trigger frame fires the ability.
class AnimAction : public GameAction {
public:
    std::string Info() const override { return Format("Anim: {0}, {1}", animName, abilityName); }

    void Bind(Fields& f) override
    {
        f("animName", animName);
        f("loop", loop);
        f("scaleFPS", scaleFPS);
        f("abilityName", abilityName);
        f("facingTargetOverride", facingTargetOverride);
    }

private:
    void Run() override
    {
        if (AbilityUnit* unit = GetUnit()) {
            // The name and the target override must be in place before the animation starts,
            // because its trigger frame relies on them. Both are written each time, even when
            // empty, to replace those of the previous animation.
            unit->SetAnimAbilityName(abilityName);
            unit->SetAnimFacingTargetOverride(facingTargetOverride);
            unit->OnAnimAction(animName, loop, scaleFPS);
        }
    }

    std::string animName;
    bool loop = false;
    float scaleFPS = 1;
    std::string abilityName;
    AbilityTargets facingTargetOverride = AbilityTargets::None;
};

// Ends effects by name on the field's current enemy, which need not be the unit that the graph
// drives.
class ClearBossEffectAction : public GameAction {
public:
    std::string Info() const override { return Format("Remove '{0}' {1} times", effectName, maxTimesToRemove); }

    void Bind(Fields& f) override
    {
        f("effectName", effectName);
        f("maxTimesToRemove", maxTimesToRemove);
        f("checkHeroesToo", checkHeroesToo);
    }

private:
    void Run() override
    {
        Enemy* enemy = Field::CurrentEnemy();
        if (!enemy)
            return;
        // A maximum of 0, the default, removes nothing here and a negative one removes every
        // match. The heroes are then given the same maximum afresh, whatever number was removed
        // from the enemy.
        enemy->RemoveEffect(effectName, maxTimesToRemove);
        if (checkHeroesToo)
            PlayerMan::self->RemovePlayerEffects(effectName, maxTimesToRemove);
    }

    std::string effectName;
    int maxTimesToRemove = 0;
    bool checkHeroesToo = false;
};

// Removes enemy shots by name, but just while the field has a current enemy.
class ClearBossShotAction : public GameAction {
public:
    std::string Info() const override { return Format("Remove '{0}' {1} times", shotName, maxTimesToRemove); }

    void Bind(Fields& f) override
    {
        f("shotName", shotName);
        f("maxTimesToRemove", maxTimesToRemove);
    }

private:
    void Run() override
    {
        if (Field::CurrentEnemy())
            UnitMan::self->Kill(Unit::kType::EnemyShot, shotName, maxTimesToRemove);
    }

    std::string shotName;
    int maxTimesToRemove = 0;
};

class EffectAction : public GameAction {
public:
    std::string Info() const override { return Format("Effect: {0}", effectName); }
    void Bind(Fields& f) override { f("effectName", effectName); }

private:
    void Run() override
    {
        // The effect receives the position of the aim node at this moment, not the node itself.
        // Without a unit or a node nothing is spawned.
        if (const Ref<Node> aim = GetUnit() ? GetUnit()->GetAimT() : nullptr)
            ParticleEffect::Spawn(effectName, aim->Position());
    }

    std::string effectName;
};

// Turns the enemy to a living team, searching from the configured one. A negative index means that
// none was found, and the enemy then keeps its facing.
class FacingAction : public EnemyAction {
public:
    std::string Info() const override { return Format("Facing: {0}", facing); }
    void Bind(Fields& f) override { f("facing", facing); }

private:
    void RunOn(Enemy& enemy) override
    {
        if (const int team = PlayerMan::self->FindLivingTeamIndex(facing); team >= 0) {
            // The team found replaces the configured one, so the next run searches from there and
            // Info shows it.
            facing = team;
            enemy.SetFacing(team);
        }
    }

    int facing = 0;
};

class FacingRandomAction : public EnemyAction {
    std::string Info() const override { return "FacingRandom"; }
    void RunOn(Enemy& enemy) override { enemy.SetFacing(PlayerMan::self->FindRandomLivingTeamIndex()); }
};

class FreezeAction : public EnemyAction {
    std::string Info() const override { return "Freeze everything but UI"; }
    void RunOn(Enemy& enemy) override { enemy.FreezeTime(); }
};

/// Starts a particle on the unit and, with keepAlive, keeps it going until the state is left.
class ParticleEffectAction : public UnitTask<ActionTask> {
public:
    std::string Info() const override { return Format("ParticleEffect: {0}", effectObj ? effectObj->Name() : "null"); }

    void Bind(Fields& f) override
    {
        f("effectObj", effectObj);
        f("pos", pos);
        f("keepAlive", keepAlive);
    }

private:
    void OnExecute() override
    {
        // The offset grows with the unit, so the particle keeps its place on a large one: an
        // offset of 2 upwards on a unit of scale 1.5 becomes 3.
        if (const AbilityUnit* unit = GetUnit())
            mEffect = Field::StartParticle(effectObj, unit->Pos() + pos * unit->Scale());
        // With keepAlive the action does not end itself, so the graph goes on calling OnUpdate.
        // The direct call sets the duration in the first frame already, without waiting for the
        // next.
        if (keepAlive)
            OnUpdate();
        else
            EndAction();
    }

    void OnUpdate() override
    {
        // Set anew on each update, so the duration does not run out while the state lasts.
        if (mEffect)
            mEffect->SetDuration(1);
    }

    void OnStop() override
    {
        // Takes the effect and clears the member in one step, so a second stop finds nothing to
        // do.
        if (const auto effect = std::exchange(mEffect, nullptr))
            effect->SetDuration(0);
    }

    Ref<Node> effectObj;
    Vec3 pos{0};
    bool keepAlive = false;
    Ref<ParticleEffect> mEffect;
};

/// Sets a variable to the position of a weight drawn in proportion to the weights.
class RandomArraySelectionWeight : public GameAction {
public:
    std::string Info() const override
    {
        std::string text = "Weights: ";
        for (const auto& weight : weights)
            text += Format("{0},", weight.Get(GetBlackboard()));
        return text + Format(" Var: {0}", setVariable.Get(GetBlackboard()));
    }

    void Bind(Fields& f) override
    {
        f("weights", weights);
        f("setVariable", setVariable);
    }

private:
    // Draws from 1 to the sum and subtracts the weights in turn until nothing is left. With
    // weights 1, 3 and 2 the draw runs from 1 to 6; a 4 becomes 3, then 0, and gives position 1,
    // as do 2 and 3. A weight of 0 is passed over, because the draw is still above zero there.
    // Weights must not be negative, and at least one must be positive.
    void Run() override
    {
        Blackboard& blackboard = GetBlackboard();
        int sum = 0;
        for (const auto& weight : weights)
            sum += weight.Get(blackboard);
        int index = 0;
        for (int draw = Random::Range(1, sum + 1); index < std::ssize(weights); ++index) {
            // Weights are read from the blackboard in both loops, so they can be variables that
            // change between runs, but they must not change within one.
            draw -= weights[index].Get(blackboard);
            if (draw <= 0)
                break;
        }
        setVariable.Set(blackboard, index);
    }

    std::vector<BlackboardParameter<int>> weights;
    BlackboardParameter<int> setVariable;
};

// Sets the offset for later shots. It holds until another action sets one, such as an
// AbilityAction that brings its own corners.
class ShotPosAction : public EnemyAction {
public:
    std::string Info() const override { return "Shot offset: " + Text(pos); }
    void Bind(Fields& f) override { f("pos", pos); }

private:
    void RunOn(Enemy& enemy) override { enemy.SetShotOffset(pos); }

    Vec3 pos{0};
};

// Draws one point in the box per run. Shots that follow share it until the offset is set again,
// unlike the boxes of AbilityAction, which are drawn for every use.
class ShotPosRandomAction : public EnemyAction {
public:
    std::string Info() const override { return "Shot offset: " + Text(botLeft) + ", " + Text(topRight); }

    void Bind(Fields& f) override
    {
        f("botLeft", botLeft);
        f("topRight", topRight);
    }

private:
    void RunOn(Enemy& enemy) override { enemy.SetShotOffset(RandomInBox(botLeft, topRight)); }

    Vec3 botLeft{0};
    Vec3 topRight{0};
};

// Runs a small script on one blackboard variable. The variable is looked up by name on every run,
// so no pointer into the blackboard is kept.
class VarAction : public GameAction {
public:
    std::string Info() const override { return Format("{0} {1}", var.Text(), actionScript.script); }

    void Bind(Fields& f) override
    {
        f("var", var);
        f("script", actionScript.script);
    }

private:
    void Run() override { actionScript.Run(GetBlackboard(), GetBlackboard().Find(var.variable)); }

    BlackboardParameter<int> var;
    NCActionScript actionScript;
};

class WeaknessIndicatorAction : public EnemyAction {
public:
    std::string Info() const override { return Format("Weak indicator: {0}", duration); }

    void Bind(Fields& f) override
    {
        f("pos", pos);
        f("duration", duration);
    }

private:
    void RunOn(Enemy& enemy) override { enemy.AddActiveWeaknessIndicator(pos, duration); }

    Vec3 pos{0};
    float duration = 0;
};

// Also true when there is no unit or the unit has no sprite animation, so a graph that waits for
// the end of an animation does not get stuck on such a unit.
class IsAnimDoneCond : public GameCond {
    bool OnCheck() override
    {
        const GfxSpriteAnim* anim = GetUnit() ? GetUnit()->GetGfxSpriteAnim() : nullptr;
        return !anim || !anim->IsPlay();
    }
};

// False when there is no unit, so a missing unit does not count as a dead one.
class IsDeadCond : public GameCond {
    bool OnCheck() override { return GetUnit() && GetUnit()->IsDead(); }
};

/// Compares a measure of the battle with a number; false while there is nothing to measure.
template <class T>
class ComparingCond : public GameCond {
public:
    void Bind(Fields& f) override
    {
        // Each Bind calls that of its base first; without it the fields declared there would not
        // be bound.
        GameCond::Bind(f);
        f("checkType", checkType);
        f("count", count);
    }

protected:
    // Gives nothing when there is nothing to measure. Info calls it as well as the check, so it
    // must be free of side effects and must cope with a battle that is not running.
    virtual std::optional<T> Measure() const = 0;

    std::string CountInfo(const std::string& name) const
    {
        // Shows -1 for a missing measure, which no real count can be.
        return Format("'{0}'#{1}{2}{3}", name, Measure().value_or(-1), ComparisonText(checkType), count.Text());
    }

private:
    bool OnCheck() override
    {
        const auto measure = Measure();
        // A missing measure fails every comparison. "Less than 5" is therefore false without an
        // enemy, although a count of 0 would pass.
        return measure && Compare(*measure, checkType, count.Get(GetBlackboard()), 0.05);
    }

    Comparison checkType = Comparison::EqualTo;
    BlackboardParameter<T> count;
};

// Counts effects by name on the current enemy and, with checkHeroesToo, adds those on the heroes:
// 2 on the enemy and 3 on the heroes compare as 5.
class IsEffectCountCond : public ComparingCond<int> {
public:
    std::string Info() const override { return CountInfo(effectName); }

    void Bind(Fields& f) override
    {
        ComparingCond::Bind(f);
        f("effectName", effectName);
        f("checkHeroesToo", checkHeroesToo);
    }

private:
    std::optional<int> Measure() const override
    {
        const Enemy* enemy = Field::CurrentEnemy();
        if (!enemy)
            return std::nullopt;
        // PlayerMan is not touched until an enemy has been found and the heroes are asked for.
        return enemy->CountEffects(effectName) + (checkHeroesToo ? PlayerMan::self->CountPlayerEffects(effectName) : 0);
    }

    std::string effectName;
    bool checkHeroesToo = false;
};

class IsShotCountCond : public ComparingCond<int> {
public:
    std::string Info() const override { return CountInfo(shotName); }

    void Bind(Fields& f) override
    {
        ComparingCond::Bind(f);
        f("shotName", shotName);
    }

private:
    std::optional<int> Measure() const override
    {
        // Info may ask before the unit manager exists, hence the test for null.
        return UnitMan::self ? std::optional(UnitMan::self->Count(Unit::kType::EnemyShot, shotName)) : std::nullopt;
    }

    std::string shotName;
};

// Compares one status slot of the current enemy. An untouched switch such as Invulnerable reads 0,
// and an untouched factor such as ManaGain reads 1.
class IsStatusCond : public ComparingCond<float> {
public:
    // Shows 0 when there is no enemy, the same as for a switch that is off, although the check
    // itself fails then.
    std::string Info() const override { return Format("'{0}' = {1}", statusBuff, Measure().value_or(0)); }

    void Bind(Fields& f) override
    {
        ComparingCond::Bind(f);
        f("statusBuff", statusBuff);
    }

private:
    std::optional<float> Measure() const override
    {
        const Enemy* enemy = Field::CurrentEnemy();
        return enemy ? std::optional(enemy->GetStatusBuff(statusBuff)) : std::nullopt;
    }

    AbilityUnit::kStatusBuffs statusBuff = AbilityUnit::kStatusBuffs::Invulnerable;
};

/// True once for every `seconds` that it has been tested; leaving the state does not reset it.
class IsTimerCond : public GameCond {
public:
    std::string Info() const override { return Format("Timer {0:0.00}/{1}", mTime, seconds.Text()); }

    void Bind(Fields& f) override
    {
        GameCond::Bind(f);
        f("seconds", seconds);
    }

private:
    bool OnCheck() override
    {
        // Each test adds the frame's time, so the timer stands still while nobody tests it, and
        // would run at double speed if tested twice in a frame.
        mTime += Time::Delta();
        if (mTime < seconds.Get(GetBlackboard()))
            return false;
        // Starts again from 0 and drops the excess: with 1 second and frames of 0.3, the fourth
        // test is true at 1.2 and the 0.2 is lost.
        mTime = 0;
        return true;
    }

    BlackboardParameter<float> seconds{1};
    float mTime = 0;
};

// True at random moments, perSecond times a second on average, if it is tested once per frame.
class RandomCond : public GameCond {
public:
    void Bind(Fields& f) override
    {
        GameCond::Bind(f);
        f("perSecond", perSecond);
    }

private:
    // Scaling by the frame time keeps the rate independent of the frame rate: at 0.5 per second
    // and frames of 0.02 s, each test succeeds with a chance of 0.01, and there are 50 tests a
    // second. A rate of 0 never succeeds, since no value is below 0.
    bool OnCheck() override { return Random::Value() < Time::Delta() * perSecond; }

    float perSecond = 0;
};

} // namespace

// The task classes live in an unnamed namespace, so they can be registered in this file alone. A
// new action or condition needs its own line here; the shared bases get none, as they are not
// tasks in themselves.
REGISTER_ACTION(AbilityAction);
REGISTER_ACTION(AnimAction);
REGISTER_ACTION(ClearBossEffectAction);
REGISTER_ACTION(ClearBossShotAction);
REGISTER_ACTION(EffectAction);
REGISTER_ACTION(FacingAction);
REGISTER_ACTION(FacingRandomAction);
REGISTER_ACTION(FreezeAction);
REGISTER_ACTION(ParticleEffectAction);
REGISTER_ACTION(RandomArraySelectionWeight);
REGISTER_ACTION(ShotPosAction);
REGISTER_ACTION(ShotPosRandomAction);
REGISTER_ACTION(VarAction);
REGISTER_ACTION(WeaknessIndicatorAction);
REGISTER_CONDITION(IsAnimDoneCond);
REGISTER_CONDITION(IsDeadCond);
REGISTER_CONDITION(IsEffectCountCond);
REGISTER_CONDITION(IsShotCountCond);
REGISTER_CONDITION(IsStatusCond);
REGISTER_CONDITION(IsTimerCond);
REGISTER_CONDITION(RandomCond);
