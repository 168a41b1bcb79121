/*
 * Exercises battle units and what surrounds them: the manager that lists and steps them, damage
 * and healing, ability triggers, data rows read from markup, state graphs and movement. Most tests
 * add Dummy units to the fixture's manager, act on them and then step either the manager or the
 * whole frame. Ownership matters throughout, since the manager shares each unit with whoever keeps
 * the pointer that Add returns. Several tests drop that pointer so that they can see when the
 * manager lets go.
 */
#include "battle/units/Ability.h"
#include "battle/units/AbilityUnit.h"
#include "battle/units/Movement.h"
#include "battle/units/PatternMovement.h"
#include "battle/units/UnitFSMOwner.h"
#include "battle/units/UnitMan.h"
#include "engine/scene/Frame.h"
#include "engine/widgets/Gui.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

/// Shows the debug overlay, which nothing in the game switches on.
class UnitManTestHook {
public:
    static void ShowDebugUI(UnitMan& units) { units.mShowDebugUI = true; }
};

namespace {

using kType = Unit::kType;

/// A unit without resistances, whose fixed step a test supplies.
class Dummy : public AbilityUnit {
public:
    explicit Dummy(kType type) : AbilityUnit(Node::Create("Dummy"), type) { mHealth = mHealthMax = 100; }

    double AdjustDamage(double damage, kDamageType, const TargetData*) override { return damage; }
    void FixedUpdate() override
    {
        ++steps;
        // The callback is moved out before it runs, so it fires once and lives on in a local even
        // if it removes this unit from the manager. Nothing touches a member after the call for
        // the same reason.
        if (const auto once = std::exchange(onStep, nullptr))
            once();
    }
    void OnGUI() override { Gui::Label({1, 2, 3, 4}, "own"); }

    std::function<void()> onStep;
    int steps = 0;
};

class UnitTest : public testing::Test {
protected:
    // Nodes belong to a scene shared by the whole process, so they are cleared before the next
    // test starts.
    void TearDown() override { Frame::DestroyScene(); }

    std::shared_ptr<Dummy> Add(kType type = kType::Shot, Vec2 pos = {})
    {
        auto unit = std::make_shared<Dummy>(type);
        unit->SetPos2(pos);
        mUnits.Add(unit);
        return unit;
    }

    UnitMan mUnits{Node::Create("Units")};
};

TEST_F(UnitTest, UnitsMayDieSpawnAndLeaveWhileTheListIsWalked)
{
    // The shared pointers from Add end with this line, which leaves the manager as owner. A Ref
    // turns false once its unit is gone.
    const Ref<Dummy> earlier = Add().get(), actor = Add().get(), later = Add().get(), last = Add().get();
    actor->onStep = [&] {
        earlier->SetIsDead(true);
        later->SetIsDead(true);
        // Fifty additions in the middle of the walk make the list grow while it is being read. The
        // unit named last must still get exactly one step.
        for (int i = 0; i < 50; ++i)
            Add();
        mUnits.Remove(*actor);
    };
    mUnits.FixedUpdate();
    EXPECT_TRUE(earlier) << "it had had its turn, so it leaves at the next step";
    EXPECT_FALSE(actor);
    // Its turn had not come when it was marked dead, so the same pass already drops it.
    EXPECT_FALSE(later);
    EXPECT_EQ(last->steps, 1);

    // Here the unit being stepped empties the whole list, itself included.
    last->onStep = [&] { mUnits.Clear(); };
    mUnits.FixedUpdate();
    EXPECT_FALSE(earlier || last);
}

TEST_F(UnitTest, QueriesAndKillsGoByListFlagsAndDistance)
{
    const auto hero = Add(kType::Player), grunt = Add(kType::Enemy, {3, 0});
    const auto boss = Add(kType::Enemy | kType::EBoss, {0, 3}), shot = Add(kType::EnemyShot, {1, 0});
    EXPECT_EQ(mUnits.Count(kType::Enemy), 2);
    EXPECT_EQ(mUnits.Count(kType::Enemy | kType::EBoss, kType::EBoss), 1);
    // Both enemies stand exactly 3 away, which also shows that the radius is inclusive; at 2.9
    // neither is found.
    EXPECT_EQ(mUnits.FindClosest({}, kType::Enemy, 3), boss.get()) << "the later one wins a tie";
    EXPECT_EQ(mUnits.FindClosest({}, kType::Enemy, 2.9f), nullptr);
    EXPECT_EQ(mUnits.FindClosest({}, kType::Enemy, 2, kType::Player, UnitMan::kAnyFlags, 9), shot.get());
    EXPECT_THROW(mUnits.GetList(kType::MaxTypes), std::out_of_range);

    shot->ChangeType(kType::Shot);
    mUnits.FrameUpdate();
    // After the change of type and a frame update the shot no longer counts as an EnemyShot, so
    // this kill passes it by. Reset then reaches it as a Shot but spares the player.
    mUnits.Kill(kType::EnemyShot);
    EXPECT_FALSE(shot->IsDead());
    mUnits.Reset();
    EXPECT_TRUE(shot->IsDead() && boss->IsDead() && !hero->IsDead());
}

TEST_F(UnitTest, AnIdThatIsTakenIsRefused)
{
    const auto first = Add(), second = Add();
    const LogCapture log;
    mUnits.SetUnitId(*first, 7);
    mUnits.SetUnitId(*second, 7);
    EXPECT_EQ(mUnits.FindClientUnit(7), first.get());
    // The refused unit keeps id 0, and the first holder can still be found under 7.
    EXPECT_EQ(second->ClientId(), 0u);

    mUnits.SetUnitId(*second, UnitMan::kFixedHeroBase);
    EXPECT_EQ(mUnits.FindClientUnit(0xFFFFFFFE), second.get());
    // Dying frees the id at once, with no step of the manager in between.
    second->Die();
    EXPECT_EQ(mUnits.FindClientUnit(0xFFFFFFFE), nullptr);
}

TEST_F(UnitTest, HitsAreScaledThenAbsorbedAndHealsAreNeither)
{
    const auto unit = Add();
    unit->SetDamageScale(0.5f);
    const auto older = unit->AddTempHealth(30);
    unit->AddTempHealth(50);
    // 120 is scaled to 60. The older shield gives its 30 first and the newer one the other 30,
    // which leaves it 20 and the health untouched.
    EXPECT_EQ(unit->Damage(120), 60);
    EXPECT_EQ(*older, 0);
    EXPECT_EQ(unit->Health(), 100);
    // The last argument skips the scaling, so the full 80 lands: 20 on what remains of the newer
    // shield and 60 on health, from 100 down to 40.
    EXPECT_EQ(unit->Damage(80, nullptr, true), 80);
    EXPECT_EQ(unit->Health(), 40);
    // Healing ignores the scale of 0.5 and returns the full amount, although health stops at its
    // maximum of 100.
    EXPECT_EQ(unit->Damage(-500), -500);
    EXPECT_EQ(unit->Health(), 100);

    unit->SetIndestructible(1);
    // Even half of 1000 would kill, but health stops at the 1 set as the floor.
    unit->Damage(1000);
    EXPECT_EQ(unit->Health(), 1);
}

TEST_F(UnitTest, SecondaryTriggersCountOwnOrTeamEvents)
{
    using Secondary = AbilitySecondaryTrigger;
    const struct {
        // Each character of the expected string is one of four calls, 1 where the trigger fires.
        // Count drops the fraction, so 2.9 fires on every second call. Team fires on the third
        // team event alone and with 0 not at all, while Always ignores events from the team.
        Secondary trigger;
        float parm;
        bool fromTeam;
        const char* fires;
    } cases[] = {
        {Secondary::Always, 0, false, "1111"},   {Secondary::Always, 0, true, "0000"},
        {Secondary::Count, 2.9f, false, "0101"}, {Secondary::Chance, 100, false, "1111"},
        {Secondary::Team, 3, true, "0010"},      {Secondary::Team, 0, false, "0000"},
    };
    for (const auto& c : cases) {
        AbilityRow row;
        row.m_SecondaryTrigger = c.trigger;
        row.m_SecondaryTriggerParm = c.parm;
        ActiveAbility ability(row, *Add());
        std::string fires;
        for (int i = 0; i < 4; ++i)
            fires += ability.CheckSecondaryTriggers(c.fromTeam) ? '1' : '0';
        EXPECT_EQ(fires, c.fires) << EnumName(c.trigger);
    }
}

TEST_F(UnitTest, DataRowsHaveIdsChildrenStarsAndPatterns)
{
    const Ref<UnitData> data = Resources::Instantiate(R"(
        <UnitData>
          <Ability name="1,Shield Bash" fromStar="3" targets="Front|AdjacentDead"/><Ability/><Ability/>
          <Ability name="2Shield"/>
          <Shot name="Odd" pattern="0, 1,2,3,4"/><Shot name="Broken" pattern="1,2,x,4,5,6"/>
        </UnitData>)")
                                   ->Get<UnitData>();
    const AbilityRow& bash = *data->GetAbility(0);
    EXPECT_EQ(bash.UIName(), "Shield Bash");
    // Front is 1 and AdjacentDead is 32768, so the two flags joined make 32769.
    EXPECT_EQ(ToUnderlying(bash.m_Targets), 32769);
    EXPECT_TRUE(!bash.HasStarLevel(2) && bash.HasStarLevel(3) && bash.HasStarLevel(5));
    EXPECT_EQ(data->GetAbility(3)->UIName(), "2Shield");
    // The two unnamed rows after the first ability are its children. They still take up indexes 1
    // and 2, which is why the next named one is found at 3.
    EXPECT_EQ(data->GetAbilityChildrenWithId(1).value().size(), 2u);
    EXPECT_EQ(data->GetAbilityChildrenWithId(2).value().size(), 0u);
    // An unknown id gives no value at all, unlike id 2, which exists and has an empty list.
    EXPECT_FALSE(data->GetAbilityChildrenWithId(3));
    EXPECT_EQ(data->GetShot("Odd")->Pattern(), (std::vector<Vec2>{{0, 1}, {2, 3}}));
    // Numbers are read in pairs up to the first that cannot be read, so the x ends this pattern
    // after (1, 2). In the one above, the fifth number has no partner and is dropped.
    EXPECT_EQ(data->GetShot("Broken")->Pattern().size(), 1u);
}

TEST_F(UnitTest, TasksCopeWithoutABodyATemplateOrAnEnemy)
{
    const Ref<UnitFSMOwner> graph = Resources::Instantiate(R"(
        <UnitFSMOwner>
          <State name="First">
            <EffectAction effectName="EnemySmoke"/><ParticleEffectAction keepAlive="true"/>
            <Transition to="Second"><IsStatusCond statusBuff="Invulnerable" count="0"/></Transition>
          </State>
          <State name="Second"/>
        </UnitFSMOwner>)")
                                        ->Get<UnitFSMOwner>();
    const auto unit = Add();
    graph->SetUnit(unit.get());
    // The unit is dead before the first frame, so the state's actions and the condition run
    // without a living body. The graph must stay in First, yet still accept a change of state by
    // name.
    unit->Die();
    for (int frame = 0; frame < 3; ++frame)
        Frame::Step();
    EXPECT_EQ(graph->StateName(), "First");
    EXPECT_TRUE(graph->TriggerState("Second"));
}

TEST_F(UnitTest, APatternIsFinishedEvenWhenItStartsOutsideItsFirstLeg)
{
    // The blend of the two speeds is far beyond 1 here; unclamped, the shot would fly away.
    const Ref<Node> shot = Node::Create("Shot");
    const auto movement = shot->Add<PatternMovement>();
    movement->StartPatternMovement({{10, 0}, {11, 0}}, 5, 20, false);
    for (int frame = 0; frame < 90; ++frame)
        Frame::Step();
    EXPECT_FALSE(movement->IsEnabled());
    // Equality without tolerance: the shot has to be put on the last point itself, not merely near
    // it, before the movement switches itself off.
    EXPECT_EQ(shot->LocalPosition(), Vec3(11, 0, 0));
}

TEST_F(UnitTest, AMovementWaitsGlidesAndReportsAFrameLater)
{
    const Ref<Node> node = Node::Create("Mover");
    const auto movement = node->Add<Movement>();
    int arrivals = 0;
    movement->SetDoneFunc([&] { ++arrivals; });
    // A glide of half a second after a wait of a quarter. In steps of 0.25 the first is all
    // waiting, the second reaches the middle at 4 and the third arrives at 8.
    movement->StartMovement({8, 0, 0}, 0.5f, 0.25f);
    for (const float x : {0.0f, 4.0f, 8.0f}) {
        Frame::Step(0.25);
        EXPECT_FLOAT_EQ(node->LocalPosition().x, x);
    }
    EXPECT_EQ(arrivals, 0);
    Frame::Step(0.25);
    // One more frame than the report needs, to show that it is not made twice.
    Frame::Step(0.25);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(UnitTest, TheDebugOverlayIsOffUntilSwitchedOnAndThenNamesEveryUnitListByList)
{
    const auto shot = Add(kType::Shot), hero = Add(kType::Player), second = Add(kType::Player);
    const auto gone = Add(kType::Item);
    hero->SetClientId(UnitMan::kFixedHeroBase);
    second->SetName("Second");
    // The unit stays in the manager but loses its node, and with it its name, so the overlay
    // writes a question mark. The step that follows carries out the destruction.
    gone->Transform()->Destroy();
    Frame::Step();
    const auto drawn = [] {
        std::vector<std::string> shown;
        for (const Gui::Element& element : Gui::Drawn()) {
            shown.push_back(Format("{0} {1} {2} {3} {4} {5}", element.kind == Gui::Element::Kind::Box ? "box" : "label",
                                   element.rect.x, element.rect.y, element.rect.width, element.rect.height,
                                   element.text));
        }
        return shown;
    };

    // While the overlay is off not even the units' own labels are drawn.
    mUnits.OnGUI();
    EXPECT_THAT(drawn(), testing::IsEmpty());
    UnitManTestHook::ShowDebugUI(mUnits);
    // The number in front of each label counts within its list, so it starts again at 0 for Shot
    // and for Item, while the height keeps growing by 20 from one unit to the next.
    mUnits.OnGUI();
    // Each unit draws its own first; the labels go down the box in the order of the lists.
    EXPECT_THAT(drawn(), testing::ElementsAre("box 0 0 300 600 ", "label 1 2 3 4 own",
                                              "label 0 0 300 20 0 Player Dummy id4294967294", "label 1 2 3 4 own",
                                              "label 0 20 300 20 1 Player Second id0", "label 1 2 3 4 own",
                                              "label 0 40 300 20 0 Shot Dummy id0", "label 1 2 3 4 own",
                                              "label 0 60 300 20 0 Item ? id0"));
    Frame::Step();
    EXPECT_THAT(drawn(), testing::IsEmpty()) << "what was drawn lasts one frame";
}

} // namespace
