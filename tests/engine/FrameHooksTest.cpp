/*
 * Checks which components take part in the steps of a frame and in what order. The classes here
 * differ in the hooks they override; static assertions check the sets found for them while
 * compiling, and the tests compare the trace of whole frames. The fixture builds a small scene and
 * runs its first frame, so a test begins once the start hooks have run. A test then gives a tracer
 * something to do within a hook and compares the frame in which that happens and the one after.
 */
#include "engine/scene/Fields.h"
#include "engine/scene/Frame.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

std::string sTrace;

/// Traces each frame hook that its class has, and does once what it is told to in the hook that it is told to.
struct Tracer : Component {
    std::string word;
    std::string actsIn;
    std::function<void()> act;

    void Bind(Fields& f) override { f("word", word); }

    void Hook(std::string_view hook)
    {
        sTrace += word + "." + std::string(hook) + " ";
        // act is emptied before it runs, so it runs once even if it leads back here, and setting
        // it again arms the same hook anew.
        if (hook == actsIn && act)
            std::exchange(act, {})();
    }
};

struct Updates : Tracer {
protected:
    void OnUpdate() override { Hook("update"); }
};

struct StartsAndAnimates : Tracer {
protected:
    void OnStart() override { Hook("start"); }
    void OnAnimate() override { Hook("animate"); }
};

struct EveryHook : StartsAndAnimates {
protected:
    void OnFixedUpdate() override { Hook("fixed"); }
    void OnUpdate() override { Hook("update"); }
    void OnLateUpdate() override { Hook("late"); }
};
REGISTER_COMPONENT_AS("TracedEveryHook", EveryHook);

class PrivatelyLate : public Tracer {
    void OnLateUpdate() override { Hook("late"); }
};

struct Quiet : Tracer {};
struct Sealed final : Updates {};

static_assert(FrameHooksOf<Quiet>() == 0);
static_assert(FrameHooksOf<Updates>() == HookBit(FrameHook::Update));
static_assert(FrameHooksOf<StartsAndAnimates>() == (HookBit(FrameHook::Start) | HookBit(FrameHook::Animate)));
static_assert(FrameHooksOf<EveryHook>() == kEveryFrameHook, "an override in a base class counts");
static_assert(FrameHooksOf<PrivatelyLate>() == HookBit(FrameHook::LateUpdate), "a private override counts");
static_assert(FrameHooksOf<Sealed>() == kEveryFrameHook, "a final class is taken to have every hook");

template <class T>
Ref<T> AddTracer(Node& node, std::string word)
{
    Ref<T> tracer = node.Add<T>();
    // Set after Add, which is early enough because these classes have no hook before OnStart,
    // which a frame runs.
    tracer->word = std::move(word);
    return tracer;
}

std::string RunFrame()
{
    // One fixed step a frame, whatever the clock holds over from before.
    Frame::Step(0.02);
    return std::exchange(sTrace, {});
}

/// Five nodes in a row, each with a component that has other hooks: "a" has every one, "b" updates, "c" starts and
/// animates, "d" has a private late update, "e" is a clone of "a", and "q" on b's node has none.
class FrameHooks : public testing::Test {
protected:
    void SetUp() override
    {
        stage = Node::Create("Stage");
        a = AddTracer<EveryHook>(*Node::Create("A", stage), "a");
        b = AddTracer<Updates>(*Node::Create("B", stage), "b");
        AddTracer<Quiet>(b->GetNode(), "q");
        c = AddTracer<StartsAndAnimates>(*Node::Create("C", stage), "c");
        d = AddTracer<PrivatelyLate>(*Node::Create("D", stage), "d");
        e = a->GetNode().Clone(stage)->Get<EveryHook>();
        e->word = "e";
        // The fixed pass comes before the start pass, so a component has no fixed update in the
        // frame in which it starts.
        EXPECT_EQ(RunFrame(), "a.start c.start e.start a.update b.update e.update a.animate c.animate e.animate a.late "
                              "d.late e.late ");
    }
    void TearDown() override { Frame::DestroyScene(); }

public:
    // Public because the functions in Case reach them through a FrameHooks reference, which
    // protected access would not allow from a derived test class.
    Ref<Node> stage;
    Ref<EveryHook> a;
    Ref<Updates> b;
    Ref<StartsAndAnimates> c;
    Ref<PrivatelyLate> d;
    Ref<EveryHook> e;
};

TEST_F(FrameHooks, RunInTheirOrderWhateverHappensInTheMiddleOfAPass)
{
    // frame is the trace of the frame in which b acts in its update, nextFrame that of the one
    // after.
    struct Case {
        std::string what;
        std::function<void(FrameHooks&)> inUpdate;
        std::string frame;
        std::string nextFrame;
    };
    const std::string steady = "a.fixed e.fixed a.update b.update e.update a.animate c.animate e.animate a.late d.late "
                               "e.late ";
    // What b changes affects the passes still to come: e, disabled, has had its fixed update but
    // gets no update. A new component on N starts after the update pass, then animates and has its
    // late update, and waits a frame for the fixed update and update. One added to a's node runs
    // after e, so the order is that of joining, not of the nodes.
    const std::vector<Case> cases = {
        {"nothing", [](FrameHooks&) {}, steady, steady},
        {"a later one disabled", [](FrameHooks& t) { t.e->SetEnabled(false); },
         "a.fixed e.fixed a.update b.update a.animate c.animate a.late d.late ",
         "a.fixed a.update b.update a.animate c.animate a.late d.late "},
        {"a later node deactivated", [](FrameHooks& t) { t.d->GetNode().SetActive(false); },
         "a.fixed e.fixed a.update b.update e.update a.animate c.animate e.animate a.late e.late ",
         "a.fixed e.fixed a.update b.update e.update a.animate c.animate e.animate a.late e.late "},
        {"a later node destroyed", [](FrameHooks& t) { t.c->GetNode().Destroy(); },
         "a.fixed e.fixed a.update b.update e.update a.animate e.animate a.late d.late e.late ",
         "a.fixed e.fixed a.update b.update e.update a.animate e.animate a.late d.late e.late "},
        {"an earlier one disabled and enabled again",
         [](FrameHooks& t) {
             t.a->SetEnabled(false);
             t.a->SetEnabled(true);
         },
         steady, steady},
        {"a new one added", [](FrameHooks& t) { AddTracer<EveryHook>(*Node::Create("N", t.stage), "n"); },
         "a.fixed e.fixed a.update b.update e.update n.start a.animate c.animate e.animate n.animate a.late d.late "
         "e.late n.late ",
         "a.fixed e.fixed n.fixed a.update b.update e.update n.update a.animate c.animate e.animate n.animate a.late "
         "d.late e.late n.late "},
        {"one added to an earlier node", [](FrameHooks& t) { AddTracer<Updates>(t.a->GetNode(), "m"); }, steady,
         "a.fixed e.fixed a.update b.update e.update m.update a.animate c.animate e.animate a.late d.late "
         "e.late "},
    };
    for (const Case& test : cases) {
        // Builds a fresh scene for each case. The fixture's own SetUp and TearDown around the test
        // pair up with these two calls.
        TearDown();
        SetUp();
        b->actsIn = "update";
        b->act = [&] { test.inUpdate(*this); };
        EXPECT_EQ(RunFrame(), test.frame) << test.what;
        EXPECT_EQ(RunFrame(), test.nextFrame) << test.what;
    }
}

TEST_F(FrameHooks, OneThatStoppedAFrameAgoRunsAgainAfterTheOthers)
{
    // Turned off once it has updated, it leaves the lists at the end of the frame and joins them again at their end.
    b->actsIn = "update";
    b->act = [&] { a->SetEnabled(false); };
    EXPECT_EQ(RunFrame(), "a.fixed e.fixed a.update b.update e.update c.animate e.animate d.late e.late ");
    // a has started before, so it can join the end of the update pass that is running, without a
    // second start.
    b->act = [&] { a->SetEnabled(true); };
    EXPECT_EQ(RunFrame(), "e.fixed b.update e.update a.update c.animate e.animate a.animate d.late e.late a.late ");
    EXPECT_EQ(RunFrame(),
              "e.fixed a.fixed b.update e.update a.update c.animate e.animate a.animate d.late e.late a.late ");
}

TEST_F(FrameHooks, OneEnabledAfterTheStartPassesStartsOnlyInTheNextFrame)
{
    const Ref<EveryHook> late = AddTracer<EveryHook>(*Node::Create("L", stage), "l");
    // Disabled before its first frame, so it hasn't started when c enables it. By then the start
    // passes are over, and it gets no animate or late update in that frame either.
    late->SetEnabled(false);
    c->actsIn = "animate";
    c->act = [&] { late->SetEnabled(true); };
    EXPECT_EQ(RunFrame(),
              "a.fixed e.fixed a.update b.update e.update a.animate c.animate e.animate a.late d.late e.late ");
    EXPECT_EQ(RunFrame(), "a.fixed e.fixed l.start a.update b.update e.update l.update a.animate c.animate e.animate "
                          "l.animate a.late d.late e.late l.late ");
}

} // namespace
