/*
 * Checks which node a touch hits and which events follow, from raw input down to handlers on
 * nodes. Each test shows widgets on a canvas, queues presses, moves and releases, and steps a
 * frame, in which the queued input is handled. Small components append what they receive to one
 * shared string, so a single comparison covers the receivers, the events and their order. That
 * string outlives a test, so it is cleared after the widgets are shown and before the input is
 * queued.
 */
#include "engine/input/Pointers.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "tests/engine/widgets/WidgetTest.h"

namespace engine {
namespace {

std::string gHeard;

/// Notes the events of a press that reach its node.
struct Presses : Component, PointerDownHandler, PointerUpHandler, PointerClickHandler, DropHandler {
    void Note(const std::string& event) const { gHeard += (gHeard.empty() ? "" : " ") + GetNode().Name() + event; }
    void OnPointerDown(const PointerEvent&) override { Note(".down"); }
    void OnPointerUp(const PointerEvent&) override { Note(".up"); }
    void OnPointerClick(const PointerEvent&) override { Note(".click"); }
    // Runs on the node that is dropped onto and adds the name of the dragged one, so "B.dropA"
    // means that A landed on B.
    void OnDrop(const PointerEvent& event) override { Note(".drop" + event.dragged->Name()); }
};

struct Drags : Presses, BeginDragHandler, DragHandler, EndDragHandler {
    void OnBeginDrag(const PointerEvent&) override { Note(".begin"); }
    void OnDrag(const PointerEvent&) override { Note(".drag"); }
    void OnEndDrag(const PointerEvent&) override { Note(".end"); }
};

struct Hovers : Presses, PointerEnterHandler, PointerExitHandler {
    void OnPointerEnter(const PointerEvent&) override { Note(".enter"); }
    void OnPointerExit(const PointerEvent&) override { Note(".exit"); }
};

/// Notes presses only, and makes the change that a case asks for at the first one.
struct Downs : Component, PointerDownHandler {
    // Static, so a test can set it without knowing which node will be hit, and it survives the
    // change destroying that node.
    static inline std::function<void()> change;

    void OnPointerDown(const PointerEvent&) override
    {
        gHeard += (gHeard.empty() ? "" : " ") + GetNode().Name();
        if (change)
            std::exchange(change, nullptr)();
    }
};

REGISTER_COMPONENT(Presses);
REGISTER_COMPONENT(Drags);
REGISTER_COMPONENT(Hovers);
REGISTER_COMPONENT(Downs);

using PointersTest = WidgetTest;

TEST_F(PointersTest, TheTopmostGraphicThatTakesHitsIsHit)
{
    // The point tested is (0, 0). A 50 wide image at x="40" starts at 15 and misses it, while a
    // reach of 20 moves that edge to -5. The bar turned by 90 degrees covers x from 55 to 65,
    // though unturned it would cover -40 to 160. The square mask at (22, 22) starts at -3 and lets
    // the point through, but with radius 25 it is a circle whose centre is about 31 away. Order
    // counts only with overrideSorting, and the sorting layer counts before the order.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<Image name="A" size="50"/>)", "A"},
        {R"(<Image name="A" size="50" x="40"/>)", "Under"},
        {R"(<Image name="A" size="50" x="40" reach="20"/>)", "A"},
        {R"(<Image name="A" size="200 10" x="60" rot="90"/>)", "Under"},
        {R"(<Image name="A" size="50" scale="-1 1" opacity="0"/>)", "A"},
        {R"(<Image name="A" size="50" scale="0"/>)", "Under"},
        {R"(<Image name="A" size="50" hit="false"/>)", "Under"},
        {R"(<Image name="A" size="50" enabled="false"/>)", "Under"},
        {R"(<Image size="50"><Image name="Child" size="10"/></Image>)", "Child"},
        {R"(<Image size="50" x="300" hit="false"><Image name="Child" size="10" x="-300"/></Image>)", "Child"},
        {R"(<Mask size="50" x="40"><Image name="A" size="400"/></Mask>)", "Under"},
        {R"(<Mask size="50" x="22" y="22" radius="25"><Image name="A" size="400"/></Mask>)", "Under"},
        {R"(<Mask size="50" x="22" y="22"><Image name="A" size="400"/></Mask>)", "A"},
        {R"(<CanvasGroup blocksRaycasts="false"><Image name="A" size="50"/></CanvasGroup>)", "Under"},
        {R"(<Image name="A" size="50" with="Canvas Raycaster" overrideSorting="true" order="1"/><Image size="50"/>)",
         "A"},
        {R"(<Image name="A" size="50" with="Canvas Raycaster" order="1"/><Image name="B" size="50"/>)", "B"},
        {R"(<Image name="A" size="50" with="Canvas Raycaster" overrideSorting="true" order="-1"/>)", "Under"},
        {R"(<Image name="A" size="50" with="Canvas" overrideSorting="true" order="1"/>)", "Under"},
        {R"(<Rect x="300"><Image name="A" size="50" x="-300" with="Canvas Raycaster" overrideSorting="true"/></Rect>)",
         "A"},
        {R"(<Image name="A" size="50" with="Canvas Raycaster" overrideSorting="true" sortingLayer="UI"/>
            <Image size="50" with="Canvas Raycaster" overrideSorting="true" order="9"/>)",
         "A"},
    };
    for (const auto& [widgets, hit] : cases) {
        // Under fills the canvas and comes first, so it is beneath the case's widgets and is found
        // whenever they let the point through. The hit is therefore never null here.
        Show(R"(<Image name="Under" anchor="fill"/>)" + widgets);
        EXPECT_EQ(Pointers::HitTest(Pixel({0, 0}))->Name(), hit) << widgets;
    }
}

TEST_F(PointersTest, EachTouchMeetsTheSceneAsItStandsAtThatTouch)
{
    const auto find = [this](std::string_view path) { return canvas->Find(path); };
    // Moves a node to its parent's origin. For Aside, parked at 300, this brings its children
    // under the tested point.
    const auto bring = [&](std::string_view path) { find(path)->SetLocalPosition({}); };
    // Gives a node a canvas with its own place in the sorting order. Without a raycaster that
    // canvas takes no hits, so the touch falls to A even at order 1.
    const auto overriding = [&](std::string_view path, bool raycasts, int order) {
        const Ref<Canvas> added = find(path)->Add<Canvas>();
        added->SetOverrideSorting(true);
        added->SetSortingOrder(order);
        if (raycasts)
            find(path)->Add<Raycaster>();
    };
    // Each pair is a change to the scene and the node that the second touch must then meet. B and
    // C both lie in Aside with C in front, so making B hittable still gives C until C becomes the
    // first sibling. Front gets no hit until it has an image, and then covers A as the later
    // sibling.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { find("A")->SetActive(false); }, "Under"},
        {[&] { find("A")->Get<Image>()->SetEnabled(false); }, "Under"},
        {[&] { find("A")->Get<Image>()->SetRaycastTarget(false); }, "Under"},
        {[&] {
             find("A")->SetLocalPosition({200, 0, 0});
         },
         "Under"},
        {[&] { find("A")->SetAsFirstSibling(); }, "Under"},
        {[&] { find("A")->Destroy(); }, "Under"},
        {[&] { find("Hidden")->SetActive(true); }, "Hidden"},
        {[&] { bring("Aside"); }, "C"},
        {[&] { find("Aside/C")->SetActive(false), bring("Aside"); }, "A"},
        {[&] { find("Aside/B")->Get<Image>()->SetRaycastTarget(true), bring("Aside"); }, "C"},
        {[&] {
             find("Aside/C")->SetAsFirstSibling(), find("Aside/B")->Get<Image>()->SetRaycastTarget(true),
                 bring("Aside");
         },
         "B"},
        {[&] { find("Aside/C")->SetParent(find("A"), Keep::Local), bring("A/C"); }, "C"},
        {[&] { find("A")->Clone(find("Aside"))->SetName("Copy"), bring("Aside/Copy"), bring("Aside"); }, "Copy"},
        {[&] { find("Aside")->Add<CanvasGroup>()->blocksRaycasts = false, bring("Aside"); }, "A"},
        {[&] { find("Front")->Add<Image>(); }, "Front"},
        {[&] { overriding("Aside", false, 1), bring("Aside"); }, "A"},
        {[&] { overriding("Aside", true, 1), bring("Aside"); }, "C"},
        {[&] { overriding("Aside", true, -1), bring("Aside"); }, "A"},
    };
    // Anything remembered from the first touch must be dropped both when a handler changes the
    // scene in the middle of a frame and when the change falls between two frames.
    for (const bool inAHandler : {true, false}) {
        for (const auto& [change, hit] : cases) {
            Show(R"(<Image name="Under" anchor="fill" with="Downs"/><Image name="A" size="50" with="Downs"/>
                    <Image name="Hidden" size="50" active="false" with="Downs"/>
                    <Rect name="Aside" x="300"><Image name="B" size="50" hit="false" with="Downs"/>
                        <Image name="C" size="10" with="Downs"/></Rect>
                    <Rect name="Front" size="50" with="Downs"/>)");
            gHeard.clear();
            // In the handler run both touches are queued before the one step below, so the change
            // happens after the first press is delivered and before the second is tested.
            Downs::change = inAHandler ? change : nullptr;
            Input::Press(Pixel({0, 0}), 0);
            Input::Release(Pixel({0, 0}), 0);
            if (!inAHandler) {
                Frame::Step();
                change();
            }
            Input::Press(Pixel({0, 0}), 1);
            Input::Release(Pixel({0, 0}), 1);
            Frame::Step();
            EXPECT_EQ(gHeard, "A " + hit) << hit << (inAHandler ? " in a handler" : " between frames");
        }
    }
}

TEST_F(PointersTest, TouchesOfOneFrameEachMeetWhatLiesUnderThem)
{
    Show(R"(<Image name="A" size="50" x="-100"/>)");
    Input::Press(Pixel({-100, 0}), 0);
    Input::Press(Pixel({100, 0}), 1);
    Input::Release(Pixel({-100, 0}), 0);
    Input::Press(Pixel({-100, 0}), 2);
    Frame::Step();
    // Touch 0 was released within the frame, yet its answer still holds afterwards and is not
    // disturbed by touch 1, which met nothing.
    EXPECT_TRUE(Pointers::IsOverUI(0));
    EXPECT_FALSE(Pointers::IsOverUI(1));
    EXPECT_TRUE(Pointers::IsOverUI(2));
}

TEST_F(PointersTest, EventsComeInOrderAndBubble)
{
    // A move of 3 is still a click, while 100 leaves a 50 wide image and is none. When the dragged
    // node is also the pressed one and still lies under the release, as with the 300 wide image,
    // it gets both a drop and a click. When the drag bubbles to a parent instead, the pressed
    // child gets its up as the drag begins and no click.
    const struct {
        std::string widgets;
        float releaseX;
        std::string heard;
    } cases[] = {
        {R"(<Image name="A" size="50" with="Hovers"/>)", 3, "A.enter A.down A.up A.click A.exit"},
        {R"(<Image name="A" size="50" with="Hovers"/>)", 100, "A.enter A.down A.exit A.up"},
        {R"(<Rect name="P" with="Presses"><Image size="50"/></Rect>)", 0, "P.down P.up P.click"},
        {R"(<Rect name="P" with="Presses"><Image size="50" with="Presses" Presses.enabled="false"/></Rect>)", 0,
         "P.down P.up P.click"},
        {R"(<Image name="A" size="50" with="Drags"/><Image name="B" x="100" size="50" with="Presses"/>)", 100,
         "A.down A.begin A.drag A.up B.dropA A.end"},
        {R"(<Image name="A" size="300" with="Drags"/>)", 100, "A.down A.begin A.drag A.up A.dropA A.click A.end"},
        {R"(<Rect name="List" with="Drags"><Image name="A" size="300" with="Presses"/></Rect>)", 100,
         "A.down List.begin A.up List.drag A.dropList List.end"},
    };
    for (const auto& c : cases) {
        Show(c.widgets);
        gHeard.clear();
        // All three inputs are handled in the single step below, and none may be merged away,
        // since the expected order needs each of them.
        Input::Press(Pixel({0, 0}));
        Input::Move(Pixel({c.releaseX, 0}));
        Input::Release(Pixel({c.releaseX, 0}));
        Frame::Step();
        EXPECT_EQ(gHeard, c.heard) << c.widgets;
    }
}

TEST_F(PointersTest, AReleaseReachesAHiddenNodeAndACancelledPressDoesNotClick)
{
    for (const bool hides : {true, false}) {
        Show(R"(<Image name="A" size="50" with="Presses"/>)");
        gHeard.clear();
        Input::Press(Pixel({0, 0}));
        Frame::Step();
        if (hides)
            canvas->Find("A")->SetActive(false);
        else
            Input::CancelTouches();
        // After the cancel this release adds nothing: the press has already had its one up. In the
        // other run it is what brings the up to the inactive node.
        Input::Release(Pixel({0, 0}));
        Frame::Step();
        EXPECT_EQ(gHeard, "A.down A.up");
    }
}

TEST_F(PointersTest, ANodeDestroyedInItsOwnClickStillKeepsTheTouchFromTheField)
{
    Show(R"(<Button name="A" size="50" with="Hovers"/>)");
    gHeard.clear();
    const Ref<Node> node = canvas->Find("A");
    node->Get<Button>()->onClick.Add([node] { node->Destroy(); });
    Tap({0, 0});
    EXPECT_FALSE(node);
    // The button destroys the node during the click, so the other component hears neither the
    // click nor an exit.
    EXPECT_EQ(gHeard, "A.enter A.down A.up");
    // The answer belongs to the touch and not to the node, which no longer exists. The next tap
    // finds nothing there and gives false.
    EXPECT_TRUE(Pointers::IsOverUI());
    Tap({0, 0});
    EXPECT_FALSE(Pointers::IsOverUI());
}

TEST_F(PointersTest, TouchesPassThroughTheirPhases)
{
    using enum TouchPhase;
    const auto step = [] {
        Frame::Step();
        std::vector<TouchPhase> phases;
        for (const Touch& touch : Input::Touches())
            phases.push_back(touch.phase);
        return phases;
    };
    Input::Move({1, 1});
    EXPECT_TRUE(step().empty()) << "a hovering mouse is no touch";
    Input::Press({1, 1});
    EXPECT_EQ(step(), std::vector{Began});
    EXPECT_EQ(step(), std::vector{Stationary});
    Input::Move({2, 2});
    Input::Press({5, 5}, 1);
    Input::Release({5, 5}, 1);
    // Touch 1 begins and ends within one frame and is listed once for each phase, while touch 0
    // has moved. That makes three entries but a touch count of 2.
    EXPECT_EQ(step(), (std::vector{Began, Ended, Moved}));
    EXPECT_EQ(Input::TouchCount(), 2);
    Input::Release({2, 2});
    EXPECT_EQ(step(), std::vector{Ended});
    // An ended touch is listed for one frame and is gone in the next.
    EXPECT_TRUE(step().empty());
}

} // namespace
} // namespace engine
