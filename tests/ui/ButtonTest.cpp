/*
 * Plays touches and keys into button widgets and compares what their callbacks report. Most tests
 * let the callbacks append words to mReports, and Reports hands these over and empties the string,
 * so an expectation covers just the gestures since the previous one. Touches go through the
 * fixture, where each press, move and release also steps a frame, so holds are measured on the
 * stepped clock. Tabs, drag and drop and typed text are checked here too.
 */
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "platform/services/Keyboard.h"
#include "tests/ui/UIFixture.h"
#include "ui/buttons/UIHoldBut.h"
#include "ui/buttons/UIKeyboardBut.h"
#include "ui/buttons/UITabBar.h"
#include "ui/buttons/UITimedBut.h"
#include "ui/text/TextFilters.h"

namespace {

using testing::ElementsAre;

// A 200 by 200 widget that Make places without an offset lies under kOn, while kOff is well
// outside it.
const Vec2 kOn{360, 640};
const Vec2 kOff{20, 20};

class ButtonTest : public UIFixture {
protected:
    template <class But>
    Ref<But> Recorded(const std::string& type)
    {
        const Ref<But> button = Make("<Image size='200 200' with='" + type + "'/>")->template Get<But>();
        // The trailing pack swallows further callback arguments, so one lambda fits button classes
        // with different signatures. States are written by name, which is what the expectations
        // compare.
        button->SetFunc([this](But&, auto state, auto...) { mReports += Format("{0} ", state); });
        return button;
    }

    std::string Reports() { return std::string(Trim(std::exchange(mReports, {}))); }

    // The press and the move each take a frame of their own, so Hold(0.1) keeps the finger down
    // for five frames, about 0.17 s, before it lifts.
    void Hold(double seconds, Vec2 end)
    {
        Press(kOn);
        Run(seconds);
        Move(end);
        Release(end);
    }

    std::string mReports;
};

TEST_F(ButtonTest, AHoldButtonTellsTapsHoldsAndSlidesApart)
{
    const auto button = Recorded<UIHoldBut>("UIHoldBut");
    Hold(0.1, kOn);
    EXPECT_EQ(Reports(), "Down Up Click");
    Hold(1, kOn);
    // A long hold still ends in Click but without the Up of a tap. Sliding off gives Cancel before
    // DownLong, and after it nothing more, even when another second passes.
    EXPECT_EQ(Reports(), "Down DownLong Hold Hold Click");
    Hold(0.1, kOff);
    EXPECT_EQ(Reports(), "Down Cancel");
    Hold(0.5, kOff);
    Run(1);
    EXPECT_EQ(Reports(), "Down DownLong");

    button->SetExecuteClickFunc(false);
    // With the clock stopped a long press never becomes DownLong, and with the click function off
    // the tap ends at Up. The fixture's constructor sets the scale back to 1 for the next test.
    Time::SetScale(0);
    Hold(1, kOn);
    EXPECT_EQ(Reports(), "Down Up");

    button->SetInteractable(false);
    Hold(0.1, kOn);
    button->GetNode().SetActive(false);
    // Disabling, pressing and hiding together give a single Cancel: a button that is not
    // interactable reports no Down.
    EXPECT_EQ(Reports(), "Cancel");
}

TEST_F(ButtonTest, AHoldThatIsStoppedFromItsCallbackReportsNoMore)
{
    const Ref<UIHoldBut> button = Make("<Image size='200 200' with='UIHoldBut'/>")->Get<UIHoldBut>();
    button->SetFunc([this](UIHoldBut& but, UIHoldBut::kState state) {
        mReports += Format("{0} ", state);
        if (state == UIHoldBut::kState::DownLong)
            but.Stop();
    });
    // 1.5 s is long enough for Hold reports and a Click, so their absence shows that Stop took
    // effect from inside the callback.
    Hold(1.5, kOn);
    EXPECT_EQ(Reports(), "Down DownLong");
}

TEST_F(ButtonTest, ATimedButtonReportsALongPressOnce)
{
    Recorded<UITimedBut>("UITimedBut");
    Hold(0.1, kOn);
    // This class reports Up twice for a tap, and once more after a Cancel. It has no repeated Hold
    // state, so 1.5 s gives one DownLong.
    EXPECT_EQ(Reports(), "Down Up Up");
    Hold(1.5, kOn);
    EXPECT_EQ(Reports(), "Down DownLong Up Up");
    Hold(0.1, kOff);
    EXPECT_EQ(Reports(), "Down Cancel Up");
}

TEST_F(ButtonTest, ATimedPopupButtonsDetailAnswersAndThenGoes)
{
    const auto button = Recorded<UITimedPopupBut>("UITimedPopupBut");
    Hold(0.5, kOn);
    const Ref<Node> detail = Make("<Image size='100 100' y='300' with='UIBut'/>");
    button->SetPopupObj(detail, ui.CanvasT());
    Tap(detail);
    EXPECT_EQ(Reports(), "Down DownLong Up PopupDown");
    Run(1.5);
    // The Ref turns false once its node is destroyed, here within 1.5 s of the tap on the detail.
    EXPECT_FALSE(detail);
}

TEST_F(ButtonTest, ADisabledClickButtonLooksItAndCallsItsOtherCallback)
{
    const Ref<Node> node = Make("<Image size='200 200' color='#ff0000' with='UIBut'/>");
    const Ref<UIBut> button = node->Get<UIBut>();
    button->SetFunc([this](UIBut& but, bool) { mReports += Format("buy{0} ", but.UserData<int>()); }, 7);
    button->SetDisabledFunc([this](UIBut&, bool) { mReports += "explain "; });

    button->SetInteractable(false);
    EXPECT_EQ(node->Get<Image>()->GetColor(), button->DisabledColor);
    Tap(node);
    // Now a tap on the disabled button calls neither callback, so the three taps leave "explain",
    // nothing and "buy7".
    button->SetDisableDisabledFunction(true);
    Tap(node);
    button->SetInteractable(true);
    EXPECT_EQ(node->Get<Image>()->GetColor(), Color::Red());
    Tap(node);
    EXPECT_EQ(Reports(), "explain buy7");
}

TEST_F(ButtonTest, TabsShowTheChosenOneFromTheFirstFrameOn)
{
    const Ref<Node> row = Resources::Instantiate(R"(
        <Rect><Repeat var="i" from="0" to="2">
          <Image name="$i" with="UIBut" size="100 80" x="${i*110}"><Text name="Text" text="Tab"/></Image>
        </Repeat></Rect>)",
                                                 ui.CanvasT());
    std::vector<int> chosen;
    // The nodes are named "0" to "2", as the Repeat includes its end, and the bar takes them by
    // index. Showing the first tab calls no callback: chosen later holds just the tapped 2.
    const UITabBar tabs(row, 3, Color::Gray(), Color::Blue(), [&](int index) { chosen.push_back(index); });
    Step();
    EXPECT_EQ(row->Find<Image>("0")->GetColor(), Color::Blue());

    Tap(row->Find("2"));
    EXPECT_THAT(chosen, ElementsAre(2));
    EXPECT_EQ(row->Find<Image>("0")->GetColor(), Color::Gray());
    EXPECT_EQ(row->Find<Image>("2")->GetColor(), Color::Blue());
    EXPECT_EQ(row->Find<Text>("0/Text")->GetColor().a, 0.7f);
    EXPECT_EQ(row->Find<Text>("2/Text")->GetColor().a, 1);
}

TEST_F(ButtonTest, ADraggedCardLetsTheDropThroughToWhatLiesBeneath)
{
    struct Slot : Component, DropHandler {
        void OnDrop(const PointerEvent& event) override { dropped = event.dragged; }
        Ref<Node> dropped;
    };
    const Ref<Slot> slot = Make("<Image size='200 200' y='300'/>")->Add<Slot>();
    const Ref<Node> card = Make("<Image size='200 200' with='UIHoldButDrag DragDrop'/>");

    // Drag takes an offset and not a target, hence the subtraction. The card is under the finger
    // at the drop, so the slot gets the event only if the card lets it through.
    Drag(kOn, Middle(&slot->GetNode()) - kOn);
    EXPECT_EQ(slot->dropped, card);
    Run(0.4);
    // After 0.4 s the card is back at its old place and can be touched again.
    EXPECT_EQ(Pointers::HitTest(kOn), card);
}

TEST_F(ButtonTest, TypedTextPassesTheFontFilterAndThenTheChatFilter)
{
    // The filters live for the run, and their word lists in the scene that an earlier test destroyed: the test has
    // filters of its own.
    TextFilters::self.Reset();
    const Ref<Node> node = Make("<Image size='200 200' with='UIKeyboardBut'/>");
    std::vector<std::string> lines;
    node->Get<UIKeyboardBut>()->SetFunc([&](const std::string& typed) {
        lines.push_back(TextFilters::self->GetFilter<BadWordFilter>(TextFilters::kChatFilter)->Filter(typed));
    });
    const auto type = [&](std::string text, Key end) {
        Tap(node);
        Input::Type(std::move(text));
        Run(0.1);
        Input::PressKey(end);
        Run(0.1);
    };

    // The font filter drops the emoji and the two ideographs, which joins the halves around the
    // emoji into one listed word, and the chat filter then stars its four letters. In the other
    // order the word would slip by.
    type("Zoé fu\U0001F600ck 漢字!", Key::Enter);
    type("never sent", Key::Escape);
    // Nothing is left of this text after the font filter, so the callback is not called, just as
    // after Escape; the button still takes the next text.
    type("\U0001F600", Key::Enter);
    type("again", Key::Enter);
    EXPECT_THAT(lines, ElementsAre("Zoé **** !", "again"));
}

} // namespace
