/*
 * Drives buttons, toggles, text fields, scroll views and texts through simulated input, then
 * checks what they report and show. Each test builds its widgets from markup with Show, finds them
 * by path on the canvas and acts on them in canvas coordinates, which Pixel turns into screen ones
 * for raw input. Typed, pressed or wheeled input needs a frame to run before its effect is
 * checked.
 */
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "tests/engine/widgets/WidgetTest.h"

namespace engine {
namespace {

using ControlsTest = WidgetTest;

TEST_F(ControlsTest, OnlyAnActiveEnabledInteractableButtonClicksAndOnlyItsOwnRefusalIsReported)
{
    // A button that refuses by itself reports the tap, but under a group that refuses nothing is
    // reported, even if the button refuses as well. A disabled or inactive button stays silent
    // too.
    const struct {
        std::string group;
        std::string button;
        int clicks;
        int refusals;
    } cases[] = {{"", "", 1, 0},
                 {"", R"(interactable="false")", 0, 1},
                 {"", R"(Button.enabled="false")", 0, 0},
                 {"", R"(active="false")", 0, 0},
                 {R"(interactable="false")", "", 0, 0},
                 {R"(interactable="false")", R"(interactable="false")", 0, 0}};
    for (const auto& c : cases) {
        Show(R"(<CanvasGroup name="G" )" + c.group + R"(><Use template="UI/Kit/Button" name="B" )" + c.button +
             "/></CanvasGroup>");
        int clicks = 0;
        int refusals = 0;
        const Ref<Button> button = canvas->Find<Button>("G/B");
        button->onClick.Add([&] { ++clicks; });
        button->onRefusedClick.Add([&] { ++refusals; });
        Tap({0, 0});
        EXPECT_EQ(clicks, c.clicks) << c.group << c.button;
        EXPECT_EQ(refusals, c.refusals) << c.group << c.button;
    }
}

TEST_F(ControlsTest, AToggleReportsChangesAndShowsItsMark)
{
    Show(R"(<Use template="UI/Kit/Toggle" name="T"/>)");
    const Ref<Toggle> toggle = canvas->Find<Toggle>("T");
    std::vector<bool> values;
    toggle->onValueChanged.Add([&](bool on) { values.push_back(on); });
    EXPECT_FALSE(canvas->Find("T/Check")->IsActiveSelf());
    Tap({0, 0});
    EXPECT_TRUE(canvas->Find("T/Check")->IsActiveSelf());
    // The tap has already turned it on, so this changes nothing and reports nothing.
    toggle->SetIsOn(true);
    toggle->SetIsOn(false);
    EXPECT_EQ(values, (std::vector{true, false}));
}

TEST_F(ControlsTest, ATextFieldTakesValidCharactersWhileFocused)
{
    Show(R"(<Use template="UI/Kit/TextField" name="F" limit="4"/>)");
    const Ref<TextField> field = canvas->Find<TextField>("F");
    // Returning 0 refuses the character.
    field->onValidateInput = [](const std::string&, int, char32_t typed) { return typed == 'x' ? 0 : typed; };
    std::vector<std::string> ended;
    field->onEndEdit.Add([&](const std::string& text) { ended.push_back(text); });

    // Nothing has the focus yet, so these characters must not turn up later.
    Input::Type("unheard");
    Frame::Step();
    Tap({0, 0});
    // The x is refused, the second é fills the limit of four and the c is dropped; Backspace then
    // takes that é away, leaving "aéb". The limit counts characters, as "aébé" is already six
    // bytes long.
    Input::Type("aéxbéc");
    Input::PressKey(Key::Backspace);
    Frame::Step();
    EXPECT_EQ(canvas->Find<Text>("F/Text")->GetText(), "aéb");
    // A tap outside takes the focus away, which ends the edit once; the z typed afterwards is
    // lost.
    Tap({0, 300});
    Input::Type("z");
    Frame::Step();
    EXPECT_EQ(field->GetText(), "aéb");
    EXPECT_EQ(ended, std::vector<std::string>{"aéb"});
}

TEST_F(ControlsTest, AScrollViewFollowsFingerAndWheelAndRestsExactlyAtItsEnds)
{
    // Heights with fractions make rounding errors likely, while the ends are compared exactly
    // below.
    Show(R"(<Use template="UI/Kit/Scroll" name="S" height="401.3"><Set path="Viewport/Content">
              <Repeat var="i" from="0" to="9"><Button name="$i" height="77.7"/></Repeat>
            </Set></Use>)");
    const Ref<ScrollView> scroll = canvas->Find<ScrollView>("S");
    Frame::Step();
    // 1 is the top and 0 the bottom.
    EXPECT_EQ(scroll->VerticalNormalizedPosition(), 1);

    Input::Press(Pixel({0, -100}));
    Input::Move(Pixel({0, 50}));
    Frame::Step();
    // The content moves as far as the finger, from -100 to 50.
    EXPECT_NEAR(scroll->Content()->AnchoredPosition().y, 150, 0.01f);
    Input::Release(Pixel({0, 50}));
    RunFor(2);
    EXPECT_EQ(scroll->VerticalNormalizedPosition(), 0) << "the fling carries it to the end";

    // Far more than the way back, so the wheel has to stop at the top.
    Input::Wheel(Pixel({0, 0}), 50);
    Frame::Step();
    EXPECT_EQ(scroll->VerticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0);
    scroll->SetVertical(false);
    // Would scroll up from the bottom if vertical scrolling were still on.
    Input::Wheel(Pixel({0, 0}), 1);
    Frame::Step();
    EXPECT_EQ(scroll->VerticalNormalizedPosition(), 0);
}

TEST_F(ControlsTest, OnlyAuthoredTextsAreLookedUp)
{
    Text::SetLocalizer([](const std::string& name) { return "[" + name + "]"; });
    Show(R"(<Text name="T" text="@Confirm"/>)");
    const Ref<Text> text = canvas->Find<Text>("T");
    // Cloning must carry over whether the text was authored: the copy of an authored one shows the
    // looked-up words, and the copy of one set by code keeps its "@".
    EXPECT_EQ(text->GetNode().Clone()->Get<Text>()->GetText(), "[Confirm]");
    text->SetText("@Confirm");
    EXPECT_EQ(text->GetNode().Clone()->Get<Text>()->GetText(), "@Confirm");
}

TEST_F(ControlsTest, AnAuthoredTextWaitsForItsLanguage)
{
    // Static, so that the localizer reads it without a capture and does not refer to a local that
    // is gone once the test returns.
    static bool open = false;
    Text::SetLocalizer([](const std::string& name) { return open ? std::optional("[" + name + "]") : std::nullopt; });
    Show(R"(<Text name="T" text="@Confirm"/>)");
    const Ref<Text> text = canvas->Find<Text>("T");
    Frame::Step();
    EXPECT_EQ(text->GetText(), "");
    open = true;
    // No frame runs in between: asking for the text is enough to look it up again.
    EXPECT_EQ(text->GetText(), "[Confirm]");
    open = false;
    EXPECT_EQ(text->GetText(), "[Confirm]") << "a text once shown stays";
}

TEST_F(ControlsTest, ALinkIsFoundUnderItsCharacters)
{
    Show(R"(<Text name="T" size="400 200" align="TopLeft" fontSize="40"/>)");
    const Ref<Text> text = canvas->Find<Text>("T");
    text->SetText("plain\n<link=7>linked</link> and plain");
    // The box spans -200 to 200 across and -100 to 100 upwards, with its text starting at the top
    // left. At size 40 a height of 30 falls on the second line and 80 on the first; -20 lies
    // beyond the linked word, on the plain ones after it.
    EXPECT_EQ(text->LinkAt(Pixel({-180, 30})), "7");
    EXPECT_EQ(text->LinkAt(Pixel({-180, 80})), std::nullopt);
    EXPECT_EQ(text->LinkAt(Pixel({-20, 30})), std::nullopt);
}

} // namespace
} // namespace engine
