/*
 * Runs a small state graph frame by frame and compares the trace its actions leave, "+text" for a
 * start and "-text" for a stop. Each test steps the scene through Step, which hands over the trace
 * gathered since the last call and empties it. Between steps the tests set the blackboard
 * variable, trigger states, pause or clone, and the next trace shows which states were left and
 * entered.
 */
#include "engine/behaviour/GraphOwner.h"

#include "engine/scene/Frame.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

std::string gTrace;

/// Notes its steps, and runs for a number of updates.
class Note : public ActionTask {
public:
    void Bind(Fields& f) override
    {
        f("text", mText);
        f("updates", mUpdates);
    }

private:
    void OnExecute() override
    {
        gTrace += '+' + mText;
        // The extra one pays for the update made right here. With updates="2" the count goes 3, 2
        // on entry, then 1 and 0 in the next two frames; with 0 the action ends within its own
        // start.
        mLeft = mUpdates + 1;
        OnUpdate();
    }
    void OnUpdate() override
    {
        if (--mLeft == 0)
            EndAction();
    }
    void OnStop() override { gTrace += '-' + mText; }

    std::string mText;
    int mUpdates = 0;
    int mLeft = 0;
};

/// Leaves the state Detour from inside the call that reports its entry.
class TestGraph : public GraphOwner {
    void OnStateEnter(const std::string& name) override
    {
        if (name == "Detour")
            TriggerState("B");
    }
};

REGISTER_ACTION(Note);
REGISTER_COMPONENT(TestGraph);

class GraphOwnerTest : public testing::Test {
protected:
    /// What the graph's actions note as they stop with it is no test's that follows.
    void TearDown() override
    {
        Frame::DestroyScene();
        gTrace.clear();
    }

    static std::string Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Frame::Step();
        return std::exchange(gTrace, {});
    }

    Ref<Node> mNode = Resources::Instantiate(R"(
        <TestGraph>
          <Variable name="Phase"/>
          <State name="A"><Note text="a" updates="2"/><Transition to="B"/></State>
          <State name="B">
            <Note text="b" updates="99"/>
            <Transition to="A"><CheckVariable variable="Phase" checkType="LessThan" value="1" invert="true"/></Transition>
          </State>
          <State name="Detour"><Note text="never"/></State>
          <State name="End"><Note text="end"/></State>
          <Transition to="End"><CheckVariable variable="Phase" value="9"/></Transition>
        </TestGraph>)");
    // Must stay declared after the node, as members are initialised in that order.
    Ref<GraphOwner> mGraph = mNode->Get<GraphOwner>();
};

TEST_F(GraphOwnerTest, FollowsFinishedActionsConditionsAndAnyStateTransitions)
{
    EXPECT_EQ(Step(), "+a");
    EXPECT_EQ(Step(2), "-a");
    // The transition without a condition waits for the state's actions to finish.
    EXPECT_EQ(Step(5), "+b");
    mGraph->GetBlackboard().SetValue("Phase", 1.9f);
    EXPECT_EQ(mGraph->GetBlackboard().GetValue<float>("Phase"), 1) << "an integer stays one";
    // The inverted check reads as "Phase is not below 1", so 1 passes it and B is left although
    // its action has many updates to go.
    EXPECT_EQ(Step(), "-b+a");
    mGraph->GetBlackboard().SetValue("Phase", 9);
    // The transition outside the states applies from A too. End is entered once, even though its
    // condition stays true for the remaining frames.
    EXPECT_EQ(Step(4), "-a+end-end");
}

TEST_F(GraphOwnerTest, AStateLeftWhileItIsEnteredRunsNoActions)
{
    EXPECT_TRUE(mGraph->TriggerState("Detour"));
    // The nested trigger wins: Detour's own action would have added "+never".
    EXPECT_EQ(Step(), "+b");
    EXPECT_EQ(mGraph->StateName(), "B");
    EXPECT_FALSE(mGraph->TriggerState("Nowhere"));
}

TEST_F(GraphOwnerTest, HoldsWhilePausedAndClonesStartAfresh)
{
    Step();
    mGraph->Pause();
    EXPECT_EQ(Step(9), "");
    const Ref<Node> clone = mNode->Clone();
    // Only the clone adds this, starting from the first state while the original stays paused.
    EXPECT_EQ(Step(), "+a");
    clone->Destroy();
    EXPECT_EQ(Step(), "-a");
    mGraph->Resume();
    // The paused count was kept: two updates finish A and the third frame enters B.
    EXPECT_EQ(Step(3), "-a+b");
}

TEST_F(GraphOwnerTest, RefusesUnknownTasksAndStates)
{
    // Both mistakes are reported while the graph is being built, before a frame runs.
    for (const char* state : {"<State name='A'><Dance/></State>", "<State name='A'><Transition to='Z'/></State>"})
        EXPECT_THROW(Resources::Instantiate(Format("<TestGraph>{0}</TestGraph>", state)), ContentError) << state;
}

} // namespace
