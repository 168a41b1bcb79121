/*
 * Checks how UIMan stacks panels, replaces overlays and copes with panels that cannot start.
 * ProbePanel is registered under the names of the real panel classes, so the manager builds
 * probes, which write their Init and Open calls to one shared string and count their own updates.
 * Calls hands that string over and empties it.
 */
#include "tests/ui/UIFixture.h"

namespace {

using kState = UIMan::kState;

/// Notes what the manager asks of it. It takes the place of the real class of each panel that these tests open.
class ProbePanel : public Panel {
public:
    // Static because the manager creates the probes itself, and so that the calls of several
    // panels stay in one order.
    static inline std::string sCalls;

    void Init(Ref<Node> obj) override { Note(obj, "Init()"); }
    void Init(Ref<Node> obj, int tab) override { Note(obj, Format("Init({0})", tab)); }
    void Init(Ref<Node> obj, int tab, int arg) override { Note(obj, Format("Init({0},{1})", tab, arg)); }
    void Open(const std::string& args) override { sCalls += "Open(" + args + ") "; }
    void Update() override { ++updates; }

    int updates = 0;

private:
    void Note(const Ref<Node>& obj, const std::string& call)
    {
        Panel::Init(obj);
        // Tab 13 plays a panel that fails to start. It throws after the base class has taken the
        // node, so the manager has something to clean up, and the failed call is not noted.
        if (call == "Init(13)")
            throw std::runtime_error("no such tab");
        sCalls += call + " ";
    }
};

class UIManTest : public UIFixture {
protected:
    UIManTest()
    {
        // Each test reads the calls of its own panels only.
        ProbePanel::sCalls.clear();
        // The templates have behaviours that would expect the real game around them.
        ui.CanvasT()->SetActive(false);
        for (const char* name : {"LoadPanel", "LoginPanel"})
            Registry<Panel>::Entry<ProbePanel>{name};
    }

    static std::string Calls() { return std::string(Trim(std::exchange(ProbePanel::sCalls, {}))); }
    // Null when no panel is active or the active one is not a probe.
    Ref<ProbePanel> Current() const { return dynamic_cast<ProbePanel*>(ui.GetActivePanel()); }
};

TEST_F(UIManTest, StatesStackUpAndOnlyTheCurrentPanelRuns)
{
    ui.SetStateArgs("hello");
    ui.SetState(kState::Login);
    // Setting the current state again, popping the only state and destroying the current panel
    // must all change nothing: none of the three adds a call to the list compared below.
    ui.SetState(kState::Login);
    const Ref<ProbePanel> login = Current();
    ui.PopState();
    ui.DestroyPanel(kState::Login);
    ui.SetState(kState::Load);
    const Ref<ProbePanel> above = Current();
    Step();
    // A covered panel gets no updates until it asks for them with SetAlwaysUpdate.
    EXPECT_EQ(login->updates, 0);
    login->SetAlwaysUpdate(true);
    Step();
    EXPECT_EQ(login->updates, 1);
    EXPECT_EQ(above->updates, 2);

    ui.PopState();
    EXPECT_TRUE(above->IsDestroyed());
    EXPECT_EQ(Current(), login);
    // "hello" goes to the first Open only. Coming back to Login opens the same panel again without
    // another Init.
    EXPECT_EQ(Calls(), "Init() Open(hello) Init() Open() Open()");
    Step();
    // A popped panel counts as destroyed at once, but the object itself goes with the next frame.
    EXPECT_FALSE(above);
}

TEST_F(UIManTest, TheLoadingScreenOutlivesTheManagersMemoryOfIt)
{
    ui.SetState(kState::Login);
    const Ref<ProbePanel> login = Current();
    ui.SetState(kState::Load);
    const Ref<ProbePanel> loading = Current();
    ui.ClearStates();
    Step();
    EXPECT_EQ(ui.State(), kState::None);
    EXPECT_FALSE(login);
    // ClearStates destroys the login panel but leaves the loading one alive, though the manager
    // has no state any more; whoever holds it must destroy it.
    ASSERT_TRUE(loading);

    loading->Destroy();
    Step();
    EXPECT_FALSE(loading);
}

TEST_F(UIManTest, EachOverlayIsNewAndGetsItsTabAndArgumentEvenWithoutABattleScreen)
{
    ui.SetOverlayState(kState::Login, -1, -1);
    const Ref<Panel> first = ui.OverlayPanel();
    ui.SetOverlayState(kState::Login, 2, -1);
    EXPECT_TRUE(first->IsDestroyed());
    ui.SetOverlayState(kState::Login, -1, 1);
    ui.SetOverlayState(kState::None);
    // -1 stands for an argument not given and selects the Init overload: none, the tab alone, or
    // both, where a missing tab is passed on as -1. The same state still builds a new panel each
    // time.
    EXPECT_EQ(Calls(), "Init() Open() Init(2) Open() Init(-1,1) Open()");
    EXPECT_EQ(ui.CanvasT()->ChildCount(), 0);
}

TEST_F(UIManTest, APanelThatIsMissingOrFailsToStartIsLoggedAndChangesNothing)
{
    const LogCapture log;
    ui.SetState(kState::Login);
    ui.SetState(kState::None);
    ui.SetOverlayState(kState::Length);
    ui.SetOverlayState(kState::Load, 13);
    // Only Login remains: None and Length have no panel, which gives the two log lines counted
    // next, and the overlay that threw on tab 13 has been removed again.
    EXPECT_EQ(ui.CanvasT()->ChildCount(), 1);
    EXPECT_EQ(log.Count("No panel found at UI/Panels/"), 2);
    EXPECT_EQ(ui.State(), kState::Login);
    EXPECT_EQ(ui.OverlayState(), kState::None);
}

} // namespace
