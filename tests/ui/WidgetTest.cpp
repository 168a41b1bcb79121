/*
 * Drives the interface widgets through a fixture that builds nodes from markup, feeds them pointer
 * input and advances time, then checks what the nodes show. The usual path is Make, a setup call
 * on the component, then Tap, Press or Move, with Step or Run where the widget needs time to act.
 * Several checks fall midway through a movement, so changing a Run length changes the expected
 * number too. The tests share no state of their own beyond the constant kCenter.
 */
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "tests/ui/UIFixture.h"
#include "ui/tweens/AnimateImage.h"
#include "ui/tweens/Tweens.h"
#include "ui/widgets/Bars.h"
#include "ui/widgets/HoverTooltip.h"
#include "ui/widgets/Lists.h"
#include "ui/widgets/Swipe.h"
#include "ui/widgets/TextWidgets.h"

namespace {

using testing::ElementsAre;
using WidgetTest = UIFixture;

// Middle of a 720 by 1280 area, where a node made without an anchor or position lies. The swipe
// and card tests press here and expect the widget to come back to it.
const Vec2 kCenter{360, 640};

TEST_F(WidgetTest, ASwipeReportsTapsAndTheDirectionsOfItsAllowedAxes)
{
    const Ref<Node> banner = Make("<Image size='400 400' with='Swipe'/>");
    std::vector<kSwipeDir> reports;
    banner->Get<Swipe>()->SetSwipeFunc([&](kSwipeDir dir) { reports.push_back(dir); });
    banner->Get<Swipe>()->SetMove(true, false, true, true, false);

    Tap(banner);
    // Sideways strokes of 60 count and one of 40 does not, so the limit lies between them. The 100
    // along y in the second and fourth strokes neither moves the banner nor earns a report of its
    // own.
    for (const Vec2& stroke : {Vec2(-60, 0), Vec2(60, 100), Vec2(40, 0), Vec2(0, 100)}) {
        Drag(kCenter, stroke);
        EXPECT_NEAR(Middle(banner).y, kCenter.y, 0.01);
        // The return along x takes time, so x is checked after 0.4 seconds, while y must hold
        // straight after the stroke.
        Run(0.4);
        EXPECT_NEAR(Middle(banner).x, kCenter.x, 0.01);
    }
    EXPECT_THAT(reports,
                ElementsAre(kSwipeDir::Click, kSwipeDir::Left, kSwipeDir::Right, kSwipeDir::None, kSwipeDir::None));
}

TEST_F(WidgetTest, AFollowingCardGoesHomeWhenASecondFingerLands)
{
    const Ref<Node> card =
        Make("<Image size='100 100' with='FollowCursor' mSlotsObj='Slots'><Rect name='Slots' active='false'/></Image>");
    Press(kCenter);
    card->Get<FollowCursor>()->StartFollowing();
    Move({100, 900});
    EXPECT_LT(glm::distance(Middle(card), Vec2(100, 900)), 0.1);
    EXPECT_TRUE(card->Find("Slots")->IsActiveSelf());

    // The last argument makes this a second finger, while the first is still down at (100, 900).
    // One step is enough to send the card home and hide its slots.
    Input::Press({500, 500}, 1);
    Step();
    EXPECT_LT(glm::distance(Middle(card), kCenter), 0.1);
    EXPECT_FALSE(card->Find("Slots")->IsActiveSelf());
}

TEST_F(WidgetTest, TooltipsShareOneBoxThatStaysOnScreenAndGoesWithItsOwner)
{
    const Ref<Node> middle = Make("<Image size='100 100'/>");
    const Ref<Node> corner = Make("<Image size='60 60' anchor='top-right'/>");
    const Ref<Node> bystander = Make("<Image size='60 60' anchor='bottom'/>");
    HoverTooltip::SetTooltip(middle, "middle");
    HoverTooltip::SetTooltip(corner, "A long explanation in the corner");
    HoverTooltip::SetTooltip(bystander, "unseen");
    Step();
    const Ref<Node> box = ui.CanvasT()->Find("TooltipPopup");

    Press(Middle(middle));
    EXPECT_EQ(box->Find<Text>("Text")->GetText(), "middle");
    // The finger slides across without lifting, and the same box takes over the text of the node
    // now under it.
    Move(Middle(corner));
    // The bystander has a tooltip but not the one on show, so destroying it must leave the box
    // open.
    bystander->Destroy();
    ASSERT_TRUE(box->IsActiveSelf());
    EXPECT_EQ(box->Find<Text>("Text")->GetText(), "A long explanation in the corner");
    // The node sits in the top right corner, so a box beside it has the least room towards its Max
    // corner.
    const Vec2 farCorner = box->Get<RectTransform>()->ScreenRect().Max();
    EXPECT_LE(farCorner.x, Screen::kWidth + 0.1);
    EXPECT_LE(farCorner.y, Screen::kHeight + 0.1);

    // No Step follows, so the box must read as inactive straight after this call.
    corner->SetActive(false);
    EXPECT_FALSE(box->IsActiveSelf());
}

TEST_F(WidgetTest, AMarqueeWrapsWithOneBlankAndKeepsItsPlaceOnANewText)
{
    const Ref<Node> node = Make("<Text with='MarqueeText' mWaitTime='0'/>");
    const auto windows = [&](int count) {
        std::string seen;
        for (; count > 0; --count) {
            Step();
            seen += node->Get<Text>()->GetText();
        }
        return seen;
    };

    node->Get<MarqueeText>()->Setup("abcdé", 3, node->Get<Text>(), "[{0}]");
    // Five characters and one blank make a ring of six. Each step moves on before it shows, so the
    // first window starts at 1 with "bcd", and the sixth step is back at 0 with "abc". The é
    // counts as one character.
    EXPECT_EQ(windows(9), "[bcd][cdé][dé ][é a][ ab][abc][bcd][cdé][dé ]");
    node->Get<MarqueeText>()->Setup("xyz", 2, node->Get<Text>(), "");
    // Nine steps round a ring of six leave the window at 3. The ring of "xyz" and a blank has four
    // places, so the next step gives (3 + 1) % 4 = 0 and "xy"; a restart would show "yz".
    EXPECT_EQ(windows(1), "xy") << "the window goes on from where it stood";
    node->Get<MarqueeText>()->Setup("x", 2, node->Get<Text>(), "");
    // A text shorter than its window stands still and gets no blank, so two steps give "x" twice.
    EXPECT_EQ(windows(2), "xx");
}

TEST_F(WidgetTest, ADialogTypesOneCharacterAStepAndCompletesOnce)
{
    const Ref<Dialog> dialog = Make("<Text with='Dialog' m_TextUI='.' m_Speed='0.05'/>")->Get<Dialog>();
    int completions = 0;
    dialog->TextComplete.Add([&](LocaleIds::kStrings) { ++completions; });
    dialog->SetText("Héros");
    dialog->Show(LocaleIds::kStrings::None);

    // Ten frames show four of the five characters, and two more bring the single completion.
    // Counted in UTF-8 bytes, the text would be six long.
    Run(10 * kFrame);
    EXPECT_EQ(dialog->m_TextUI->MaxVisibleCharacters(), 4);
    EXPECT_EQ(completions, 0);
    Run(2 * kFrame);
    EXPECT_EQ(completions, 1);
    Run(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(WidgetTest, APickerWrapsAndCopesWithoutChoices)
{
    const Ref<Node> node = Make(R"(
        <Text with="LeftRightPicker" selectionText="." leftButton="L" rightButton="R">
          <Button name="L" size="80 80" x="-100"/><Button name="R" size="80 80" x="100"/>
        </Text>)");
    const Ref<LeftRightPicker> picker = node->Get<LeftRightPicker>();
    picker->SetUp({}, 0);
    Tap(node->Find("L"));
    EXPECT_EQ(picker->GetSelectedString(), "");

    // Index 5 is out of range. A start held to the last index would give "b" after one tap to the
    // left; "c" fits a start at 0 that wraps backwards.
    picker->SetUp({"a", "b", "c"}, 5);
    Tap(node->Find("L"));
    EXPECT_EQ(node->Get<Text>()->GetText(), "c");
    Tap(node->Find("R"));
    EXPECT_EQ(picker->GetSelectedIndex(), 0);
}

TEST_F(WidgetTest, AScrollerOpensOnItsSelectionAndReportsClicks)
{
    const Ref<Node> node = Make(R"(
        <Rect with="Scroller" mEntryRT="Entry" mScrollRT="Scroll" mContentRT="Scroll/Viewport/Content">
          <Image name="Entry" size="300 80" pivot="0.5 1" active="false">
            <Button name="btnText" anchor="fill"><Text name="Text"/></Button>
          </Image>
          <Use template="UI/Kit/Scroll" name="Scroll" anchor="center" size="320 300"/>
        </Rect>)");
    std::string clicked;
    node->Get<Scroller>()->ButtonClicked.Add(
        [&](int index, const std::string& text) { clicked = Format("{0}{1}", index, text); });
    // Twelve entries of 80 are 960 high in a scroll view of 300, so entry 7 can be tapped only if
    // the list has scrolled to it.
    node->Get<Scroller>()->Populate(Split("a b c d e f g h i j k l", ' '), 7);
    Run(0.5);

    Tap(node->Find("Scroll/Viewport/Content/7"));
    EXPECT_EQ(clicked, "7h");
}

TEST_F(WidgetTest, AGridSharesItsWidthOut)
{
    const Ref<Node> grid =
        Make("<Grid size='400 400' with='AutoGLG' AutoGLG.columns='3' specifyRatio='true' ratioVect='2 1'/>");
    // Three cells of 120 take 360 of the 400, which leaves 40: 10 at each side and in each of the
    // two gaps. The ratio 2 to 1 then makes the height 60.
    EXPECT_LT(glm::distance(grid->Get<GridGroup>()->CellSize(), Vec2(120, 60)), 0.01);
    EXPECT_EQ(grid->Get<GridGroup>()->Padding().left, 10);
}

TEST_F(WidgetTest, BarsFillWithinTheirBounds)
{
    const Ref<Node> masked = Make("<Rect size='200 20' with='MaskedBar' mBar='.' mBlocker='B'><Rect name='B'/></Rect>");
    // The blocker travels 180 at most: 0.5 gives 90, and 1.2 is held to 1. NaN needs care of its
    // own, because comparisons with it are false and a plain clamp lets it through.
    for (const auto& [fill, x] : {std::pair{0.5f, 90.0f}, {1.2f, 180.0f}, {NAN, 0.0f}}) {
        masked->Get<MaskedBar>()->SetFill(fill);
        EXPECT_NEAR(masked->Find("B")->LocalPosition().x, x, 0.01);
    }

    const Ref<Node> eased = Make("<Image with='UIBarFill'/>");
    int ends = 0;
    eased->Get<UIBarFill>()->SetEndFunction([&] { ++ends; });
    eased->Get<UIBarFill>()->Activate(-0.5f, 2, 0.4f);
    Run(0.1);
    // Both ends are held to 0 and 1. A quarter of the way through, smooth easing gives 3 * 0.25² -
    // 2 * 0.25³ = 0.156.
    EXPECT_NEAR(eased->Get<Image>()->FillAmount(), 0.156, 0.001);
    Run(1);
    EXPECT_EQ(eased->Get<Image>()->FillAmount(), 1);
    EXPECT_EQ(ends, 1);

    UIBar unlabelled;
    unlabelled.Init(ui.CanvasT(), "Kit/Bar");
    // Set must still fill the bar when there is no label to write to.
    unlabelled.Obj()->Find("Text")->Destroy();
    unlabelled.Set(0.25f, "no label");
    EXPECT_EQ(unlabelled.Obj()->Find<Image>("Bar")->FillAmount(), 0.25f);
}

TEST_F(WidgetTest, AnImageAnimationStopsOnItsLastSpriteAndNeedsNone)
{
    const Ref<Node> node = Make("<Image with='AnimateImage' mIsLoop='false'/>");
    const Ref<AnimateImage> animation = node->Get<AnimateImage>();
    animation->Play();
    Step();
    animation->End();
    EXPECT_EQ(animation->GetFinalSprite(), nullptr);

    // Three separate objects, so comparing pointers tells the final sprite from the others.
    animation->SetSprites({std::make_shared<Sprite>(), std::make_shared<Sprite>(), std::make_shared<Sprite>()});
    animation->Play();
    Run(0.3);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(node->Get<Image>()->GetSprite(), animation->GetFinalSprite());
}

TEST_F(WidgetTest, TweensRestUntilStartedAndEndOnTheirFinalValue)
{
    const Ref<Node> node = Make("<Sprite pos='3 4' with='ScaleObject ShakeObject PulseSprite SquashObject'/>");
    Run(2);
    EXPECT_EQ(node->LocalScale(), Vec3(1));
    EXPECT_EQ(node->LocalPosition(), Vec3(3, 4, 0));

    node->Get<ScaleObject>()->StartScale(Vec3(2), 1, 0);
    node->Get<ShakeObject>()->StartShake(1, 1, {1, 0, 0});
    node->Get<PulseSprite>()->StartPulse(1, 1, 0.2f);
    // Halfway through, the scale is midway from 1 to 2 and the alpha midway from 1 to 0.2, which
    // is 0.6. The shake has only an x part, so y must stay exactly 4.
    Run(0.5);
    EXPECT_NEAR(node->LocalScale().x, 1.5, 0.01);
    EXPECT_NE(node->LocalPosition().x, 3);
    EXPECT_EQ(node->LocalPosition().y, 4);
    EXPECT_NEAR(node->Get<SpriteRenderer>()->GetColor().a, 0.6, 0.01);
    Run(0.7);
    EXPECT_EQ(node->LocalScale(), Vec3(2));
    EXPECT_EQ(node->LocalPosition(), Vec3(3, 4, 0));
    EXPECT_EQ(node->Get<SpriteRenderer>()->GetColor().a, 1);

    node->Get<SquashObject>()->StartSquash(3, 0.5f, 0.9f);
    Run(0.33);
    // This call lands while the first squash runs and must change nothing: x still reads 3 from
    // the first call, and the node settles at scale 1, not at the 2 it had before.
    node->Get<SquashObject>()->StartSquash(9, 9, 5);
    EXPECT_NEAR(node->LocalScale().x, 3, 0.01);
    Run(0.7);
    EXPECT_EQ(node->LocalScale(), Vec3(1));
}

} // namespace
