/*
 * Tests the scene side of the engine: the life of nodes and components, scene loading, routines,
 * templates, asset bundles and the animator. Scenes are largely given as XML, either directly or
 * from a bundle zipped in memory, and hooks, animation events and routines write into one shared
 * trace. Frames are stepped by hand with a given length, so the results do not depend on the
 * clock. The trace, the open bundles and the scene outlive a test, so a test has to empty or close
 * what it used before it ends.
 */
#include "engine/animation/Animator.h"
#include "engine/core/Files.h"
#include "engine/core/Time.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Frame.h"
#include "engine/scene/Scenes.h"
#include "tests/support/Support.h"
#include "tools/baker/Archive.h"
#include "tools/common/TempFolder.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

std::string sTrace;

std::string TakeTrace()
{
    return std::exchange(sTrace, {});
}

void RunFrames(int count, double seconds = 0.1)
{
    while (count-- > 0)
        Frame::Step(seconds);
}

/// Writes its hooks into the trace, and destroys its node in the one that it is told to.
struct Probe : Component {
    struct Entry {
        int id = 0;
        Ref<Node> node;

        void Bind(Fields& f)
        {
            f("id", id);
            f("node", node);
        }
    };

    std::string word;
    std::string diesIn;
    Ref<Probe> partner;
    std::vector<Entry> entries;
    std::vector<int> numbers;
    float level = 0;
    // Left out of Bind: a clone must not take over the listeners.
    Event<> poked;

    void Bind(Fields& f) override
    {
        f("word", word);
        f("diesIn", diesIn);
        f("partner", partner);
        f("entry", entries);
        f("numbers", numbers);
        f("level", level);
        // Animation events call these two by name: Note adds the text to the trace, Fire sets it
        // as a trigger on the Animator of the same node.
        f.Method("Note", [](const AnimationEvent& event) { sTrace += event.text; });
        f.Method("Fire", [this](const AnimationEvent& event) { GetNode().Get<Animator>()->SetTrigger(event.text); });
    }

    void Hook(const std::string& name)
    {
        if (!word.empty())
            sTrace += word + "." + name + " ";
        if (name == diesIn)
            GetNode().Destroy();
    }
    void OnCreate() override { Hook("create"); }
    void OnEnable() override { Hook("enable"); }
    void OnStart() override { Hook("start"); }
    void OnUpdate() override { Hook("update"); }
    void OnDisable() override { Hook("disable"); }
    void OnDestroy() override { Hook("destroy"); }
};
REGISTER_COMPONENT(Probe);

/// An interface that is no component, which a component takes on beside its class.
struct Marked {
    virtual ~Marked() = default;
    int mark = 0;
};

// Marked is the second base, so it lies at another address than the Probe part. A lookup by Marked
// has to convert the pointer, which reading mark puts to the test.
struct MarkedProbe : Probe, Marked {};
REGISTER_COMPONENT(MarkedProbe);

/// Many classes of component, every other one also Marked, so that the places kept of them must share their slots.
template <int N>
struct Numbered : std::conditional_t<N % 2 == 0, MarkedProbe, Probe> {
};

// Writes its word when the coroutine frame that holds it goes, whether the routine has ended,
// failed or been stopped.
struct Unwinding {
    const char* word;
    ~Unwinding() { sTrace += word; }
};

Routine Inner(std::function<void()> afterWaiting)
{
    const Unwinding guard{"~inner "};
    sTrace += "inner ";
    // Longer than two frames of 0.1 seconds and shorter than four, so a test can act while this
    // waits and then let it finish.
    co_await Seconds(0.25);
    afterWaiting();
}

Routine Outer(std::function<void()> afterWaiting)
{
    const Unwinding guard{"~outer "};
    co_await Inner(std::move(afterWaiting));
    sTrace += "after ";
}

void OpenBundle(const tools::Files& files)
{
    AssetBundle::FromBytes(tools::Zip(files), "fixture");
}

} // namespace

TEST(Scene, RunsHooksInOrderAndOnlyWhileActive)
{
    const std::size_t roots = Node::Roots().size();
    const auto root = Resources::Instantiate(R"(<Probe word="a"><Probe name="B" word="b" active="false"/></Probe>)");
    EXPECT_EQ(TakeTrace(), "a.create a.enable ");
    RunFrames(1);
    EXPECT_EQ(TakeTrace(), "a.start a.update ");
    EXPECT_FALSE(Node::FindInScene("B"));

    const auto child = root->Find("B");
    child->SetActive(true);
    EXPECT_EQ(Node::FindInScene("Probe/B"), child);
    root->Destroy();
    // Both disable hooks run before the first destroy hook, parent before child, and within
    // Destroy itself rather than in the next frame.
    EXPECT_EQ(TakeTrace(), "b.create b.enable a.disable b.disable a.destroy b.destroy ");
    EXPECT_FALSE(child);
    EXPECT_EQ(Node::Roots().size(), roots);
    RunFrames(1);
    EXPECT_EQ(TakeTrace(), "");
}

TEST(Scene, AComponentMayDestroyItsNodeInAnyHook)
{
    for (const std::string hook : {"create", "enable", "start", "update", "disable", "destroy"}) {
        const auto parent = Node::Create("Parent");
        Resources::Instantiate(R"(<Probe word="x" diesIn=")" + hook + R"("><Probe/></Probe>)", parent);
        RunFrames(2);
        // For "disable" and "destroy" nothing has ended the node yet, so it is destroyed here to
        // bring those hooks about.
        for (Node* child : parent->Children())
            child->Destroy();
        EXPECT_EQ(parent->ChildCount(), 0) << hook;
        RunFrames(1);
        const std::string trace = TakeTrace();
        // The text "x.destroy " has 10 characters. Its first occurrence being at the very end
        // means that it ran once and that no hook followed.
        EXPECT_EQ(trace.find("x.destroy"), trace.size() - 10) << trace;
        parent->Destroy();
    }
}

TEST(Scene, ClonesPointInsideThemselvesAndDropListeners)
{
    const auto root = Resources::Instantiate(R"(
        <Node><Probe name="Outside"/>
          <Probe name="Row" partner="../Outside" numbers="1 2" active="false"><entry id="4" node="Cell"/><Node name="Cell"/></Probe>
        </Node>)");
    root->Find<Probe>("Row")->poked.Add([] {});
    const auto clone = root->Find("Row")->Clone(root);
    const auto probe = clone->Get<Probe>();
    EXPECT_EQ(clone->Name(), "Row(Clone)");
    EXPECT_FALSE(clone->IsActiveSelf());
    EXPECT_EQ(probe->partner, root->Find<Probe>("Outside"));
    // A reference to a node inside the cloned part moves to the clone's own Cell, while partner,
    // which points outside, stays as it was.
    EXPECT_EQ(probe->entries.at(0).node, clone->Find("Cell"));
    EXPECT_EQ(probe->numbers, (std::vector{1, 2}));
    EXPECT_TRUE(probe->poked.IsEmpty());
    root->Destroy();
}

TEST(Scene, FindsEachNodesOwnComponentByAnyOfItsClasses)
{
    const auto root = Resources::Instantiate(
        R"(<Node><MarkedProbe name="A" word="a"/><MarkedProbe name="B"/><Probe name="C"/></Node>)");
    TakeTrace();
    root->Find<MarkedProbe>("A")->mark = 1;
    root->Find<MarkedProbe>("B")->mark = 2;
    // The second pass asks again, so an answer remembered from the first is checked as well;
    // differing marks show that it comes from the node that was asked.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(root->Find("A")->Peek<Marked>()->mark, 1);
        EXPECT_EQ(root->Find("B")->Peek<const Marked>()->mark, 2);
        EXPECT_EQ(root->Find("A")->Peek<Probe>()->word, "a");
        EXPECT_EQ(root->Find("B")->GetAll<Probe>().size(), 1U);
        EXPECT_FALSE(root->Find("C")->Peek<Marked>());
        EXPECT_FALSE(root->Find("C")->Get<MarkedProbe>());
        EXPECT_FALSE(root->Peek<Probe>());
    }
    root->Destroy();
    TakeTrace();
}

TEST(Scene, FindsAComponentsOwnClassesAmongManyClasses)
{
    std::vector<Ref<Node>> nodes;
    // Called at once with the numbers 0 to 79: node N gets a component of the class Numbered for
    // that N, which is Marked when N is even.
    [&]<int... N>(std::integer_sequence<int, N...>)
    {
        (nodes.push_back(Node::Create(std::to_string(N))), ...);
        (nodes[N]->Add<Numbered<N>>(), ...);
    }
    (std::make_integer_sequence<int, 80>());
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (auto* marked = nodes[n]->Peek<Marked>())
            marked->mark = static_cast<int>(n);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            SCOPED_TRACE(n);
            const Marked* marked = nodes[n]->Peek<Marked>();
            ASSERT_EQ(marked != nullptr, n % 2 == 0);
            if (marked)
                EXPECT_EQ(marked->mark, static_cast<int>(n));
            EXPECT_EQ(nodes[n]->Peek<MarkedProbe>() != nullptr, n % 2 == 0);
            EXPECT_TRUE(nodes[n]->Peek<Probe>());
        }
    }
    for (const Ref<Node>& node : nodes)
        node->Destroy();
    Frame::Step();
    TakeTrace();
}

TEST(Scene, ReparentingKeepsWorldOrLocalValues)
{
    const auto parent = Resources::Instantiate(R"(<Node pos="10 0" rot="90" scale="-2 2"/>)");
    const auto node = Resources::Instantiate(R"(<Node pos="10 4"/>)");
    node->SetParent(parent);
    // The offset from the parent is (0, 4). Turning it back by 90 degrees gives (4, 0), and
    // dividing by the scale (-2, 2) gives (-2, 0).
    EXPECT_LT(glm::distance(node->LocalPosition(), Vec3(-2, 0, 0)), 1e-4f);
    EXPECT_EQ(node->WorldScale(), Vec3(1));
    node->SetParent({}, Keep::Local);
    EXPECT_LT(glm::distance(node->Position(), Vec3(-2, 0, 0)), 1e-4f);
    EXPECT_THROW(parent->SetParent(Node::Create("Child", parent)), std::logic_error);
    parent->Destroy();
    node->Destroy();
}

TEST(Scene, LoadsNextFrameAndKeepsPersistentRoots)
{
    // Home is the second line of the list, hence position 1 below, and "HOME" finds it whatever
    // the case.
    OpenBundle({{"Scenes/BuildList.txt", "Other\nHome\n"},
                {"Scenes/Home.xml", R"(<Scene><Probe word="new" partner="../B"/><Probe name="B"/></Scene>)"}});
    const auto kept = Node::Create("Kept");
    kept->MakePersistent();
    const auto old = Node::Create("Old");
    const auto load = Scenes::Load("HOME");
    // Load merely asks for the change: the old scene is still there until the next frame swaps it.
    EXPECT_TRUE(old && !load->done);
    RunFrames(1);
    EXPECT_TRUE(kept && !old && load->done);
    EXPECT_EQ(Scenes::ActivePosition(), 1);
    EXPECT_EQ(TakeTrace(), "new.create new.enable new.start new.update ");
    // The scene, the persistent root and the bundle would live on into the tests that follow.
    Frame::DestroyScene();
    AssetBundle::CloseAll(true);
    TakeTrace();
}

TEST(Routine, NestsAndUnwindsHoweverItIsStopped)
{
    const LogCapture log;
    // inside runs when Inner's wait is over, unless stopFromOutside stops the routine during the
    // wait. The first case alone reaches "after"; the others unwind Inner and then Outer without
    // it.
    const struct {
        std::function<void(Probe&)> inside;
        bool stopFromOutside;
        const char* trace;
    } cases[] = {
        {[](Probe&) {}, false, "~inner after ~outer "},
        {[](Probe&) {}, true, "~inner ~outer "},
        {[](Probe& probe) { probe.StopAllRoutines(); }, false, "~inner ~outer "},
        {[](Probe& probe) { probe.GetNode().Destroy(); }, false, "~inner ~outer "},
        {[](Probe&) { throw std::runtime_error("boom"); }, false, "~inner ~outer "},
    };
    for (const auto& test : cases) {
        const auto probe = Node::Create("Owner")->Add<Probe>();
        RoutineHandle run = probe->StartRoutine(Outer([&] { test.inside(*probe); }));
        RunFrames(2);
        EXPECT_EQ(TakeTrace(), "inner ");
        if (test.stopFromOutside)
            run.Stop();
        RunFrames(2);
        EXPECT_EQ(TakeTrace(), test.trace);
        EXPECT_FALSE(run.IsRunning());
        if (probe)
            probe->GetNode().Destroy();
    }
    EXPECT_EQ(log.Count("boom"), 1);
}

TEST(Template, ExpandsStylesParametersRepeatsAndOverrides)
{
    // Style b builds on a: level becomes 2 and numbers 7 is inherited, until the Use gives 8 9
    // instead. For i = 1, n is 1, so In has level 1*2+1 = 3 and Extra is made; for i = 0 the
    // condition drops Extra.
    OpenBundle(
        {{"Styles.xml",
          R"(<Styles><Style name="a" level="1" numbers="7"/><Style name="b" style="a" level="2"/></Styles>)"},
         {"Kit/_Cell.xml",
          R"(<Probe style="b"><Param name="n" default="0"/><Probe name="In" level="${n*2+1}"/><Node name="Extra" if="$n"/></Probe>)"}});
    const auto root = Resources::Instantiate(R"(
        <Node><Repeat var="i" to="1">
          <Use template="kit/_cell" name="C$i" n="$i" numbers="8 9"><Set path="In" tag="t$i"/></Use>
        </Repeat></Node>)");
    EXPECT_EQ(root->Find<Probe>("C1")->level, 2);
    EXPECT_EQ(root->Find<Probe>("C1")->numbers, (std::vector{8, 9}));
    EXPECT_EQ(root->Find<Probe>("C1/In")->level, 3);
    EXPECT_EQ(Node::FindWithTag("t1"), root->Find("C1/In"));
    EXPECT_TRUE(root->TryFind("C1/Extra") && !root->TryFind("C0/Extra"));
    root->Destroy();
    AssetBundle::CloseAll(true);
}

TEST(Template, ABrokenOneGivesOneErrorWithFileAndLine)
{
    // Among the faults are a template that uses itself, which must end in an error and not in
    // endless nesting, and a state whose next one does not exist.
    for (const char* fault : {"<Probe", "<Nothing/>", R"(<Probe colour="red"/>)", R"(<Probe level="high"/>)",
                              R"(<Probe partner="Nobody"/>)", R"(<Node style="none"/>)", R"(<Node name="$who"/>)",
                              R"(<Use template="Absent"/>)", R"(<Use template="Broken"/>)",
                              R"(<Animator><State name="A" next="B"/></Animator>)"}) {
        const LogCapture log;
        OpenBundle({{"Broken.xml", std::string("<Node>\n") + fault + "</Node>"}});
        EXPECT_FALSE(Resources::TryLoad<Node>("Broken")) << fault;
        EXPECT_EQ(log.Count("Broken.xml:"), 1) << fault;
        AssetBundle::CloseAll(true);
    }
}

TEST(AssetBundle, RefusesDamageAndDecidesTheFateOfItsTemplates)
{
    const std::string bytes =
        tools::Zip({{"A/Thing.xml", R"(<Probe word="template"/>)"}, {"A/Tune.ogg", "0123456789"}});
    // Nothing, the first half, and one changed character at the same length, which a checksum can
    // tell. The last relies on the ogg being stored uncompressed, or the replacement would find
    // nothing.
    for (const std::string& damaged :
         {std::string(), bytes.substr(0, bytes.size() / 2), ReplaceAll(bytes, "01234", "01x34")})
        EXPECT_THROW(AssetBundle::FromBytes(damaged, "damaged"), ContentError);

    for (const bool destroy : {false, true}) {
        const auto bundle = AssetBundle::FromBytes(bytes, "whole");
        const auto thing = bundle->Load<Node>("Assets/a/thing.xml");
        EXPECT_FALSE(Resources::TryLoad<Node>("A/../A/Thing"));
        bundle->Close(destroy);
        // Closing with true destroys the loaded template; with false it lives on, but can't be
        // loaded again by path.
        EXPECT_EQ(!thing, destroy);
        EXPECT_FALSE(Resources::TryLoad<Node>("A/Thing"));
    }
    // Loading or destroying a template runs none of its hooks, or the word would show up here.
    EXPECT_EQ(TakeTrace(), "");
}

TEST(AssetBundle, ReadsAPageOfAFileWhenItIsFirstAskedForAndStillChecksIt)
{
    const std::string page = "page of the atlas";
    const std::string index = R"([{"file":"atlas/0.png","width":4,"height":4,"sprites":[{"path":"A/Dot",
        "texels":[0,0,4,4],"covered":[0,0,4,4],"size":[4,4,0,0],"pivot":[0.5,0.5,0,0],"border":[0,0,0,0],"ppu":1}]}])";
    const auto zipped = [&](const std::string& bytes) {
        return tools::Zip({{"sprites.json", index}, {"atlas/0.png", bytes}, {"A/Thing.xml", "<Probe/>"}});
    };
    const tools::TempFolder folder;
    const auto file = folder / "bundle.zip";
    using Reading = AssetBundle::Reading;
    for (const Reading reading : {Reading::Whole, Reading::PagesWhenDrawn}) {
        ASSERT_TRUE(ReplaceFile(file, zipped(page)));
        const auto bundle = AssetBundle::Open(file, reading);
        const SpritePtr dot = bundle->Load<Sprite>("A/Dot");
        ASSERT_TRUE(dot && bundle->Load<Node>("A/Thing"));
        EXPECT_EQ(dot->texture->png.Bytes(), page);
        bundle->Close(true);

        // A page that lies damaged in the file is refused when it is read, which the whole reading does at once.
        ASSERT_TRUE(ReplaceFile(file, ReplaceAll(zipped(page), page, "page of the attas")));
        if (reading == Reading::Whole) {
            EXPECT_THROW(AssetBundle::Open(file, reading), ContentError);
        } else {
            const LogCapture log;
            // Opening in this mode doesn't read the page, so no error comes until the sprite's png
            // is first used, and then the bytes are empty.
            const auto damaged = AssetBundle::Open(file, reading);
            EXPECT_EQ(log.Count("cannot be read"), 0);
            EXPECT_TRUE(damaged->Load<Sprite>("A/Dot")->texture->png.empty());
            EXPECT_EQ(log.Count("atlas/0.png: the image cannot be read"), 1);
            damaged->Close(true);
        }
        // A page that the index names and the file lacks is refused either way.
        ASSERT_TRUE(ReplaceFile(file, tools::Zip({{"sprites.json", index}})));
        EXPECT_THROW(AssetBundle::Open(file, reading), ContentError);
    }
}

TEST(Animator, FiresEachEventOnceWhateverTheFrameLength)
{
    // The state lasts until its last event, 0.1 seconds. In 0.25 seconds the loop therefore runs
    // two and a half times and gives abcabcab, whether in one step or in 25.
    const struct {
        const char* loop;
        int frames;
        double seconds;
        const char* trace;
    } cases[] = {{"false", 40, 0.01, "abc"},
                 {"false", 3, 0.3, "abc"},
                 {"true", 1, 0.25, "abcabcab"},
                 {"true", 25, 0.01, "abcabcab"}};
    for (const auto& test : cases) {
        const auto node =
            Resources::Instantiate(std::string(R"(<Animator with="Probe"><State name="S" loop=")") + test.loop + R"(">
            <Event at="0" call="Note" text="a"/><Event at="0.04" call="Note" text="b"/><Event at="0.1" call="Note" text="c"/>
            </State></Animator>)");
        RunFrames(test.frames, test.seconds);
        EXPECT_EQ(TakeTrace(), test.trace) << test.frames;
        node->Destroy();
    }
}

TEST(Animator, ChangesStateInItsOwnUpdateAndLatchesTriggers)
{
    const auto node = Resources::Instantiate(R"(
        <Animator with="Probe" pos="5 0">
          <State name="Idle"/>
          <State name="Hop" on="Hop"><Track set="move.x" keys="0:0 0.4:8"/><Event at="0.35" call="Fire" text="Land"/></State>
          <State name="Rest"><Track set="Probe.level" keys="0:0 1:10"/></State>
          <Transition from="Hop" to="Rest" on="Land" when="Mood>1"/>
        </Animator>)");
    const auto animator = node->Get<Animator>();
    // The trigger is kept until the animator updates, so the state is still Idle. In the next
    // frame Hop begins and already advances 0.1; after two frames x is 5 + 8 * 0.2 / 0.4 = 9.
    animator->SetTrigger("Hop");
    EXPECT_EQ(animator->StateName(), "Idle");
    RunFrames(2);
    EXPECT_NEAR(node->Position().x, 9, 1e-3);
    // Eight frames are 0.8 seconds, two lengths of Hop. Land was fired at 0.35 but Mood holds the
    // transition back; the trigger stays set and lets it through once Mood is 2.
    RunFrames(6);
    EXPECT_EQ(animator->StateName(), "Hop");
    EXPECT_NEAR(animator->NormalizedTime(), 2, 1e-3);

    animator->SetInteger("Mood", 2);
    RunFrames(1);
    EXPECT_EQ(animator->StateName(), "Rest");
    // Rest has no track for move.x, so x goes back to where it was.
    EXPECT_NEAR(node->Position().x, 5, 1e-3);
    animator->SetEnabled(false);
    RunFrames(5);
    // The one frame in Rest brought level to 10 * 0.1 = 1, and the disabled animator leaves it
    // there.
    EXPECT_NEAR(node->Get<Probe>()->level, 1, 1e-3);

    const LogCapture log;
    animator->SetTrigger("Fly");
    EXPECT_EQ(log.Count("Fly"), 1);
}
