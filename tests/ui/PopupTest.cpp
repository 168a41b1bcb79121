/*
 * Opens dialogs, toasts and error boxes on the real UI root and checks which are shown, in what
 * order, and what closes them. Each popup type has a queue of its own whose head is shown,
 * provided that SetShowingPopups has opened the gate, as the fixture's constructor does. Toasts
 * and errors are enqueued as operations, which move on with each Step. Tests hold popups by Ref,
 * which turns false once the popup is destroyed.
 */
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "tests/ui/UIFixture.h"
#include "ui/PopupOperations.h"

namespace {

using testing::ElementsAre;
using Type = UIPopup::kPopupType;

class PopupTest : public UIFixture {
protected:
    PopupTest() { ui.SetShowingPopups(true); }

    static Ref<UIPopup> Dialog(Type type, UIPopup::kScreenSide side = UIPopup::kScreenSide::None)
    {
        return UIPopup::Create(Resources::Instantiate(R"(
            <Rect name="Dialog" size="400 400">
              <Button name="YesBut" size="100 100" x="-100"/>
              <Button name="NoBut" size="100 100" x="100"/>
            </Rect>)"),
                               type, side);
    }

    static bool IsShown(const Ref<UIPopup>& popup)
    {
        // Gives false for a popup that is destroyed, has lost its root or still waits, so it can
        // be asked at any time.
        return popup && popup->PopupObj() && popup->PopupObj()->IsActiveInScene();
    }

    /// The shown popup of this template.
    static Ref<Node> Shown(const std::string& name) { return Node::FindInScene("Canvas/" + name); }
    static std::string TextOf(const std::string& name) { return Shown(name)->Find<Text>("Text")->GetText(); }
};

TEST_F(PopupTest, TheGateHoldsAllBackAndThenEachQueueShowsItsHead)
{
    ui.SetShowingPopups(false);
    std::vector<Ref<UIPopup>> heads;
    std::vector<Ref<UIPopup>> waiting;
    for (const Type type : {Type::Menu, Type::Notification, Type::Rewards, Type::Error}) {
        heads.push_back(Dialog(type));
        heads.back()->SetAutoCloseTime(1);
        waiting.push_back(Dialog(type));
        waiting.back()->SetAutoCloseTime(1);
    }
    // Three seconds exceed the one-second auto-close time, yet the heads must still be there
    // afterwards: their time does not run while the gate is closed.
    Run(3);
    EXPECT_EQ(std::ranges::count_if(heads, IsShown), 0);

    ui.SetShowingPopups(true);
    Run(0.9);
    EXPECT_EQ(std::ranges::count_if(heads, IsShown), 4);
    EXPECT_EQ(std::ranges::count_if(waiting, IsShown), 0);

    // The heads close about 1 s after the gate opens. At 1.9 s the waiting ones have used up about
    // 0.9 s, and would be gone had their time run from their creation.
    Run(1);
    EXPECT_EQ(std::ranges::count_if(heads, IsShown), 0);
    EXPECT_EQ(std::ranges::count_if(waiting, IsShown), 4) << "a waiting popup keeps its full time";
}

TEST_F(PopupTest, ClosingInsideItsOwnListenerTakesOnlyThatPopup)
{
    const Ref<UIPopup> first = Dialog(Type::Menu);
    const Ref<UIPopup> second = Dialog(Type::Menu);
    Ref<UIPopup> third;
    int destructed = 0;
    first->Destructed.Add([&](UIPopup&) { ++destructed; });
    first->SetButtonFunc(
        [&](const std::string&) {
            // Destroys the popup whose listener is running and queues a new one from the same
            // call. Destructed must still be raised just once, and the second popup comes up
            // before the third.
            first->Destruct();
            third = Dialog(Type::Menu);
        },
        true);
    Step();

    Tap(first->Find("YesBut"));
    EXPECT_FALSE(first);
    EXPECT_EQ(destructed, 1);
    EXPECT_TRUE(IsShown(second));
    EXPECT_FALSE(IsShown(third));
}

TEST_F(PopupTest, APopupThatGoesWhileItWaitsOrLosesItsRootLeavesTheQueueSound)
{
    const std::array popups{Dialog(Type::Menu), Dialog(Type::Menu), Dialog(Type::Menu), Dialog(Type::Menu)};
    Step();
    // Two ways to drop out while waiting: the popup itself is destructed, or just its root node is
    // destroyed. Both entries must be passed over, so that the fourth follows the first.
    popups[1]->Destruct();
    popups[2]->PopupObj()->Destroy();
    Step();
    EXPECT_TRUE(IsShown(popups[0]));

    popups[0]->Destruct();
    Run(0.1);
    EXPECT_TRUE(IsShown(popups[3]));
    ui.ClearMenuPopups();
    EXPECT_FALSE(ui.PopupTypeShowing(Type::Menu));
}

TEST_F(PopupTest, ClearingRewardsKeepsTheLatest)
{
    const std::array popups{Dialog(Type::Rewards), Dialog(Type::Rewards), Dialog(Type::Rewards)};
    // The argument is the number to keep, counted from the newest, so the first two go.
    ui.ClearRewardPopups(1);
    Step();
    EXPECT_EQ(ui.Rewards().size(), 1u);
    EXPECT_TRUE(IsShown(popups[2]));
}

TEST_F(PopupTest, ClicksCountOnlyAfterTheIgnoreTime)
{
    std::vector<std::string> clicks;
    const Ref<UIPopup> popup = Dialog(Type::Menu);
    popup->SetButtonFunc([&](const std::string& name) { clicks.push_back(name); }, false);
    popup->SetExitBut("NoBut");
    popup->SetIgnoreTime(0.3f);
    Step();
    // The step and these two taps take five frames, about 0.17 s, and so fall within the 0.3 s.
    // Even the exit button does nothing yet.
    Tap(popup->Find("YesBut"));
    Tap(popup->Find("NoBut"));
    Run(0.3);

    Tap(popup->Find("YesBut"));
    EXPECT_TRUE(IsShown(popup));
    // The exit button reports its click like the other and then closes the popup, while YesBut
    // leaves it open.
    Tap(popup->Find("NoBut"));
    EXPECT_THAT(clicks, ElementsAre("YesBut", "NoBut"));
    EXPECT_FALSE(IsShown(popup));
}

TEST_F(PopupTest, ItSlidesInFromItsSide)
{
    using Side = UIPopup::kScreenSide;
    for (const auto& [side, start] : {std::pair{Side::Top, Vec2(0, 639)},
                                      {Side::Right, Vec2(639, 0)},
                                      {Side::Bottom, Vec2(0, -639)},
                                      {Side::Left, Vec2(-639, 0)}}) {
        const Ref<UIPopup> popup = Dialog(Type::Menu, side);
        // Read before any frame has run, so this is the starting offset set by Create; the slide
        // is over within 0.35 s.
        EXPECT_EQ(popup->RT()->AnchoredPosition(), start);
        Run(0.35);
        EXPECT_EQ(popup->RT()->AnchoredPosition(), Vec2(0));
        // Without this the next popup of the same type would wait in the queue behind this one.
        popup->Destruct();
    }
}

TEST_F(PopupTest, ToastsTakeTurnsLetTouchesThroughAndPassQuicklyInABurst)
{
    int under = 0;
    // Fills the canvas below the toasts and counts the clicks that reach it.
    Make(R"(<Button name="Under" anchor="fill"/>)")->Get<Button>()->onClick.Add([&under] { ++under; });
    // The first text holds a backslash and an n, as two characters, which the toast shows as a
    // line break.
    for (const char* text : {"one\\nline", "two", "three"})
        OperationsManager::self->Enqueue<ToastOperation>(text, nullptr);
    Run(0.5);
    // Swipes and taps go to whatever lies under the toast.
    const Vec2 home = Middle(Shown("Achievement"));
    Drag(home, {0, -60});
    Tap(Shown("Achievement"));
    Run(0.4);
    EXPECT_EQ(under, 2);
    EXPECT_EQ(TextOf("Achievement"), "one\nline");
    // The swipe has not moved the toast, as it went to the button below.
    EXPECT_EQ(Middle(Shown("Achievement")), home);

    // The first stays its four seconds; those that waited behind it go sooner.
    Run(3.4);
    // About 1.1 s have passed before the last wait, so this is at 4.5 s, just after the first
    // toast's four. All three are gone by 7.6 s, where three full turns would take 12.
    EXPECT_EQ(TextOf("Achievement"), "two");
    Run(1.5);
    EXPECT_EQ(TextOf("Achievement"), "three");
    Run(1.6);
    EXPECT_FALSE(Shown("Achievement"));
}

/// A toast that asks to stay long, as the tutorial's does, and is tapped away early makes no burst of those after it.
TEST_F(PopupTest, AToastAfterALongOneTappedAwayStaysItsFourSeconds)
{
    const float asked = ToastSeconds(999);
    const Ref<UIPopup> guided = Dialog(Type::Notification);
    guided->SetAutoCloseTime(asked);
    Run(1);
    ASSERT_TRUE(IsShown(guided));
    // Ends the long toast after 1 s, far short of the time that it asked for.
    guided->Destruct();
    Run(1);

    OperationsManager::self->Enqueue<ToastOperation>("next", nullptr);
    Run(3.5);
    // Still there after 3.5 s and gone after 4.5, so "next" gets its full four seconds and is not
    // hurried like a toast that had to wait.
    ASSERT_TRUE(Shown("Achievement"));
    EXPECT_EQ(TextOf("Achievement"), "next");
    Run(1);
    EXPECT_FALSE(Shown("Achievement"));
}

TEST_F(PopupTest, ErrorsComeOneAtATimeAndCloseOnATap)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", "first");
    const auto second = OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", "second");
    Run(1);
    EXPECT_EQ(TextOf("Error"), "first");
    // The second operation is not done while it waits behind the first, and its box appears within
    // 0.2 s of the tap on OK.
    EXPECT_FALSE(second->IsDone());

    Tap(Shown("Error")->Find("OK"));
    Run(0.2);
    EXPECT_EQ(TextOf("Error"), "second");
}

} // namespace
