#include "engine/animation/Property.h"
#include "engine/core/Files.h"
#include "engine/input/Pointers.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/DrawOutline.h"
#include "engine/render/Painter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sdl.h"

#include "engine/render/Window.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "tests/engine/widgets/WidgetTest.h"
#include "tests/support/Allocations.h"
#include "tests/support/DrawnBytes.h"
#include "tests/support/Support.h"

#include <SDL_image.h>
#include <fmt/core.h>

#include <set>

namespace engine {
namespace {

class DrawingTest : public WidgetTest {
protected:
    void Shoot()
    {
        window.SaveScreenshot(file);
        shot.reset(IMG_Load(file.c_str()));
        shot.reset(SDL_ConvertSurfaceFormat(shot.get(), SDL_PIXELFORMAT_RGB888, 0));
    }

    /// 0xRRGGBB at a screen point of the last shot, without the lowest bits, which filtering may round either way.
    Uint32 ColorAt(Vec2 point) const
    {
        const glm::ivec2 at = Screen::FlipY(point);
        return static_cast<const Uint32*>(shot->pixels)[at.y * shot->w + at.x] & 0xf0f0f0u;
    }

    /// Draws `before`, makes the change, and expects the next draw to be what a fresh window draws of `after`.
    void ExpectDrawnAsAfresh(const std::string& before, const std::function<void()>& change, const std::string& after);
    /// Expects the list built with what graphics kept to be, byte for byte, the list that they paint afresh.
    void ExpectKeptAsPaintedAfresh(std::string_view what);

    Window window{"", Window::Kind::Windowless};
    TempFolder folder;
    std::filesystem::path file = folder.Path() / "shot.png";
    SurfacePtr shot;
};

TEST_F(DrawingTest, FillsAndMasksShowTheRightQuarters)
{
    // The quarters are listed clockwise from the top right.
    const std::pair<std::string, std::string> cases[] = {
        {R"(fill="Horizontal" amount="0.5")", "..##"},
        {R"(fill="FromRight" amount="0.5")", "##.."},
        {R"(fill="Vertical" amount="0.5")", ".##."},
        {R"(fill="Radial" amount="0.75")", "###."},
        {R"(fill="CounterRadial" amount="0.25")", "...#"},
        {R"(fill="Radial" amount="0")", "...."},
        {R"(size="900" y="-450")", ".##."},
    };
    for (const auto& [attributes, expected] : cases) {
        Show(R"(<Mask size="200"><Image sprite="Kit/rounded" color="#f00" anchor="center" )" + attributes +
             (attributes.starts_with("size") ? "" : R"( size="200")") + "/></Mask>");
        Shoot();
        std::string quarters;
        for (const Vec2& point : {Vec2(50, 50), Vec2(50, -50), Vec2(-50, -50), Vec2(-50, 50)})
            quarters += ColorAt(Pixel(point)) == 0xf00000 ? '#' : '.';
        EXPECT_EQ(quarters, expected) << attributes;
        EXPECT_EQ(ColorAt(Pixel({0, -110})), 0u) << attributes;
    }
    const Ref<Image> image = canvas->GetInChildren<Image>();
    image->SetFillAmount(std::nanf(""));
    EXPECT_EQ(image->FillAmount(), 0);
}

TEST_F(DrawingTest, SlicesLeaveNoSeamAtOddPlaces)
{
    Show(R"(<Image sprite="Kit/rounded" color="#f00" size="211.3 97.7" x="0.3" y="0.8"/>)");
    Shoot();
    for (int x = -100; x < 100; ++x)
        EXPECT_EQ(ColorAt(Pixel({x, x * 0.42f})), 0xf00000u) << x;
}

TEST_F(DrawingTest, ABarFilledJustPastItsEndCapKeepsItsTexture)
{
    Show(R"(<Image sprite="Kit/bar_gold" size="370 42" borderScale="3" fill="Horizontal" amount="0.08"/>)");
    Shoot();
    for (int x = -180; x < -150; ++x)
        EXPECT_NE(ColorAt(Pixel({x, -8})), 0xf0f0f0u) << x;
}

TEST_F(DrawingTest, LargeShapesKeepTheirTexture)
{
    for (const std::string turn : {"0", "30"}) {
        Show(R"(<Image sprite="Kit/rounded" color="#f00" size="900" rot=")" + turn + R"("/>)");
        Shoot();
        for (int x = -300; x < 300; x += 7)
            EXPECT_EQ(ColorAt(Pixel({x, x * 0.9f})), 0xf00000u) << turn << ' ' << x;
    }
}

TEST_F(DrawingTest, AGreyImageOwesNothingToWhatWasDrawnBefore)
{
    const std::string grey = R"(<Image sprite="Kit/button_red" size="200" grey="1"/>)";
    Show(R"(<Image sprite="Kit/button_red" size="200" color="#00ff0040"/>)" + grey);
    Shoot();
    const Uint32 color = ColorAt(Pixel({0, 0}));
    EXPECT_GE(color >> 16u, 0x50u);
    EXPECT_GE(color & 0xffu, color >> 16u);
}

TEST_F(DrawingTest, SpritesSortByLayerOrderAndDepthAndFadeUnderTheScreenCanvas)
{
    const std::pair<std::string, bool> cases[] = {
        {R"(pos="0 0 -1")", true},
        {R"(pos="0 0 1")", false},
        {R"(pos="0 0 1" order="1")", true},
        {R"(order="9" sortingLayer="Background")", false},
        {R"(pos="0 0 -30" order="1")", false},
    };
    for (const auto& [attributes, onTop] : cases) {
        Show(R"(<Image color="#0f0" size="20" x="20"/>)");
        Resources::Instantiate(R"(<Node><Camera pos="0 0 -20" with="ScreenOverlay"/>
                                  <Sprite sprite="Kit/circle" color="#f00" )" +
                               attributes + R"(/><Sprite sprite="Kit/circle" color="#00f"/></Node>)");
        Shoot();
        EXPECT_EQ(ColorAt(Pixel({0, 0})), onTop ? 0xf00000u : 0x0000f0u) << attributes;
    }
    Camera::Main()->GetNode().Get<ScreenOverlay>()->intensity = ScreenOverlay::kOpaque;
    Shoot();
    EXPECT_EQ(ColorAt(Pixel({0, 0})), 0u);
    EXPECT_EQ(ColorAt(Pixel({20, 0})), 0x00f000u);
}

TEST_F(DrawingTest, TheCameraConvertsBetweenScreenAndWorld)
{
    const Ref<Camera> camera = Resources::Instantiate(R"(<Camera pos="100 31.8 -48.1" rot="10 0 0"/>)")->Get<Camera>();
    const Vec3 point(90, 12, 5);
    const Vec3 onScreen = camera->WorldToScreenPoint(point);
    EXPECT_LT(onScreen.x, Screen::kSize.x / 2);
    EXPECT_LT(glm::distance(camera->ScreenToWorldPoint(onScreen), point), 0.001f);
    const Ray ray = camera->ScreenPointToRay(onScreen);
    EXPECT_LT(glm::distance(ray.At(*ray.DistanceToPlane(point, {0, 0, -1})), point), 0.001f);
}

TEST_F(DrawingTest, ParticlesPlayOutOnceTheyStopLooping)
{
    const Ref<Node> effect = Resources::Instantiate(R"(<Particles burst="5" life="0.2">
        <Particles name="Child" loop="true" rate="30" duration="0.5" life="0.5"/></Particles>)");
    Frame::Step();
    EXPECT_EQ(effect->Get<ParticleSystem>()->ParticleCount(), 5);
    RunFor(3);
    EXPECT_FALSE(effect->Get<ParticleSystem>()->IsPlaying());
    {
        // An effect asks this on every fixed step.
        const AllocationCount counting;
        EXPECT_TRUE(effect->Get<ParticleSystem>()->AnyPlaying());
        EXPECT_EQ(counting.Count().value_or(0), 0U);
    }
    effect->Find<ParticleSystem>("Child")->SetLoop(false);
    RunFor(1.1);
    EXPECT_FALSE(effect->Get<ParticleSystem>()->AnyPlaying());
}

TEST_F(DrawingTest, DownloadedBytesBecomeASpriteOnlyIfTheyAreAPicture)
{
    Show(R"(<Image anchor="fill" color="#00f"/>)");
    Shoot();
    const std::string png = ReadFile(file).value();
    EXPECT_EQ(SpriteFromImageBytes(""), nullptr);
    EXPECT_EQ(SpriteFromImageBytes("<html>Not found</html>"), nullptr);
    EXPECT_EQ(SpriteFromImageBytes(png.substr(0, 40)), nullptr);

    Show(R"(<Image name="I" size="100"/>)");
    canvas->Find<Image>("I")->SetSprite(SpriteFromImageBytes(png));
    Shoot();
    EXPECT_EQ(ColorAt(Pixel({0, 0})), 0x0000f0u);
}

/// What a draw list holds, in order, as text.
std::string Describe(const DrawList& list)
{
    std::string text;
    for (const DrawList::Batch& batch : list.Batches()) {
        text += fmt::format("batch {} {}:", static_cast<int>(batch.brush.kind), batch.brush.additive);
        for (const DrawList::Vertex& vertex : batch.vertices) {
            text += fmt::format(" {:.2f},{:.2f} {}.{}.{}.{} {:.3f},{:.3f};", vertex.position.x, vertex.position.y,
                                vertex.color[0], vertex.color[1], vertex.color[2], vertex.color[3], vertex.uv.x,
                                vertex.uv.y);
        }
        text += '\n';
    }
    return text;
}

/// What a window that has drawn nothing before draws now.
std::string DescribeAfresh()
{
    return Describe(Window("", Window::Kind::Windowless).BuildDrawList());
}

void DrawingTest::ExpectDrawnAsAfresh(const std::string& before, const std::function<void()>& change,
                                      const std::string& after)
{
    Show(before);
    Frame::Step();
    window.BuildDrawList();
    change();
    Frame::Step();
    const std::string changed = Describe(window.BuildDrawList());
    Show(after);
    Frame::Step();
    EXPECT_EQ(changed, DescribeAfresh()) << after;
}

TEST_F(DrawingTest, EachDrawFollowsTheTreeAsItStandsThen)
{
    const std::string a = R"(<Image name="A" size="50" color="#f00"/>)";
    const std::string b = R"(<Image name="B" size="50" x="30" color="#0f0"/>)";
    const std::string c = R"(<Image name="C" size="40" color="#00f"/>)";
    const std::string d = R"(<Image name="D" size="20" x="10" color="#ff0" active="false"/>)";
    const std::string e = R"(<Image name="E" size="40" color="#0ff"/>)";
    const std::string f = R"(<Image name="F" size="30" y="200" color="#f0f"/>)";
    const auto box = [](const std::string& with, const std::string& children, const std::string& element = "Rect") {
        return "<" + element + R"( name="Box" y="100" size="30" )" + with + ">" + children + "</" + element + ">";
    };
    const auto inner = [&](const std::string& with) {
        return R"(<Rect name="Inner" y="-100" with="Canvas" order="-1" )" + with + ">" + e + "</Rect>";
    };
    const std::string start = a + b + box("", c + d) + inner("");
    const auto find = [this](std::string_view path) { return canvas->Find(path); };
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = start;
        return text.replace(text.find(from), from.size(), to);
    };
    // A second outermost canvas, drawn above the first.
    const auto otherCanvas = [](const std::string& widgets, const std::string& attributes = R"(order="1")") {
        return R"(<Canvas name="Other" screen="true" )" + attributes + ">" + widgets + "</Canvas>";
    };
    const std::string otherStart = otherCanvas(f);
    Ref<Node> other;
    const struct {
        std::function<void()> change;
        std::string widgets;
        std::string otherMarkup;
    } cases[] = {
        {[&] { find("A")->SetActive(false); }, replaced(R"(name="A")", R"(name="A" active="false")"), otherStart},
        {[&] { find("Box/D")->SetActive(true); }, replaced(R"(active="false")", ""), otherStart},
        {[&] { find("A")->SetAsLastSibling(); }, b + box("", c + d) + inner("") + a, otherStart},
        {[&] { find("Box/D")->SetAsFirstSibling(); }, a + b + box("", d + c) + inner(""), otherStart},
        {[&] { find("B")->Destroy(); }, a + box("", c + d) + inner(""), otherStart},
        {[&] { find("Box/C")->Get<Image>()->SetEnabled(false); },
         replaced(R"(name="C")", R"(name="C" enabled="false")"), otherStart},
        {[&] { find("A")->Get<Image>()->Destroy(); }, R"(<Rect name="A" size="50"/>)" + b + box("", c + d) + inner(""),
         otherStart},
        {[&] { find("Box")->Add<Image>(); }, a + b + box("", c + d, "Image") + inner(""), otherStart},
        {[&] { find("Box")->Add<Mask>(); }, a + b + box(R"(with="Mask")", c + d) + inner(""), otherStart},
        {[&] { find("Box/C")->SetParent(canvas, Keep::Local); }, a + b + box("", d) + inner("") + c, otherStart},
        {[&] { find("A")->Clone(find("Box")); }, a + b + box("", c + d + a) + inner(""), otherStart},
        {[&] { find("Inner")->Get<Canvas>()->SetOverrideSorting(true); },
         a + b + box("", c + d) + inner(R"(overrideSorting="true")"), otherStart},
        {[&] {
             find("Inner")->Get<Canvas>()->SetOverrideSorting(true);
             find("Inner")->Get<Canvas>()->SetSortingOrder(1);
         },
         replaced(R"(order="-1" )", R"(order="1" overrideSorting="true")"), otherStart},
        {[&] {
             const Ref<Canvas> added = find("Box")->Add<Canvas>();
             added->SetOverrideSorting(true);
             added->SetSortingOrder(-2);
         },
         a + b + box(R"(with="Canvas" overrideSorting="true" order="-2")", c + d) + inner(""), otherStart},
        {[&] { find("Inner/E")->SetActive(false); }, replaced(R"(name="E")", R"(name="E" active="false")"), otherStart},
        {[&] { other->Find("F")->SetActive(false); }, start,
         otherCanvas(R"(<Image name="F" size="30" y="200" active="false"/>)")},
        {[&] { find("Box/C")->SetParent(other, Keep::Local); }, a + b + box("", d) + inner(""), otherCanvas(f + c)},
        {[&] { other->Find("F")->SetParent(find("Box"), Keep::Local); }, a + b + box("", c + d + f) + inner(""),
         otherCanvas("")},
        {[&] { other->Get<Canvas>()->SetSortingOrder(-1); }, start, otherCanvas(f, R"(order="-1")")},
        {[&] { other->SetActive(false); }, start, otherCanvas(f, R"(order="1" active="false")")},
    };
    for (const auto& [change, widgets, otherMarkup] : cases) {
        Show(start);
        other = Resources::Instantiate(otherStart);
        Frame::Step();
        window.BuildDrawList();
        change();
        Frame::Step();
        const std::string changed = Describe(window.BuildDrawList());
        Show(widgets);
        other = Resources::Instantiate(otherMarkup);
        Frame::Step();
        EXPECT_EQ(changed, DescribeAfresh()) << widgets << otherMarkup;
    }
}

/// Takes presses without being a Control, as a keyboard's key does: what it is on sinks when held, and keeps its tint.
struct Pressable : Component, PointerClickHandler {
    void OnPointerClick(const PointerEvent& /*event*/) override {}
};

REGISTER_COMPONENT(Pressable);

void DrawingTest::ExpectKeptAsPaintedAfresh(std::string_view what)
{
    const DrawList& kept = window.BuildDrawList();
    const std::string keptBytes = DrawnBytes(kept);
    const std::string keptText = Describe(kept);
    const DrawList& afresh = window.BuildDrawList(Painting::Afresh);
    if (DrawnBytes(afresh) != keptBytes)
        ADD_FAILURE() << what << ": kept\n" << keptText << "painted afresh\n" << Describe(afresh);
}

// A graphic hands the list what it painted last while nothing that its painting reads has changed: its own look, its
// place, the masks, groups and canvas above it, a press, and the painter's density. Each change must show at once.
TEST_F(DrawingTest, WhatAGraphicKeepsIsWhatItPaintsAfreshAfterEachChange)
{
    // The second sprite of a page starts a batch of its own above the solid colour.
    const std::string start = R"(
        <Rect name="Page" y="450" size="10">
          <Image name="Solid" size="60" x="100" color="#88f"/>
          <Image name="First" sprite="Kit/rounded" size="60" x="-100"/>
          <Image name="Second" sprite="Kit/circle" size="60" x="100"/>
        </Rect>
        <Rect name="Row" y="250" size="400 100">
          <Image name="Bar" sprite="Kit/rounded" size="300 40" color="#f80" fill="Horizontal" amount="0.6"/>
          <Image name="Plain" size="40" x="-200" color="#0f0"/>
        </Rect>
        <CanvasGroup name="Group" alpha="0.8">
          <Mask name="Mask" size="200" radius="30" y="-50">
            <Image name="Inside" sprite="Kit/rounded" size="260 120" color="#48f"/>
            <Text name="Label" text="Keep 12" size="300 80" fontSize="40"/>
          </Mask>
        </CanvasGroup>
        <Rect name="Foot" y="-350" size="10">
          <Image name="Press" with="Button" sprite="Kit/button_red" size="160 70" lip="8">
            <Text name="Go" text="Go" anchor="fill"/>
          </Image>
          <Image name="Key" with="Pressable" sprite="Kit/button_blue" size="160 70" x="200" lip="8"/>
        </Rect>)";
    const auto find = [this](std::string_view path) { return canvas->Find(path); };
    const auto image = [this](std::string_view path) { return canvas->Find<Image>(path); };
    const auto label = [this] { return canvas->Find<Text>("Group/Mask/Label"); };
    const std::pair<std::string_view, std::function<void()>> cases[] = {
        {"nothing", [] {}},
        {"colour", [&] { image("Row/Plain")->SetColor(Color::Blue()); }},
        {"alpha", [&] { image("Group/Mask/Inside")->SetAlpha(0.5f); }},
        {"a group's alpha above", [&] { find("Group")->Get<CanvasGroup>()->alpha = 0.3f; }},
        {"sprite", [&] { image("Group/Mask/Inside")->SetSprite(Resources::Load<Sprite>("Kit/button_red")); }},
        {"the sprite before, on the same page",
         [&] { image("Page/First")->SetSprite(Resources::Load<Sprite>("Kit/button_red")); }},
        {"grey", [&] { image("Row/Bar")->SetGrey(0.5f); }},
        {"slices", [&] { BindProperty(*find("Row/Bar"), "Image.borderScale")(0.5f); }},
        {"lip", [&] { BindProperty(*find("Row/Bar"), "Image.lip")(6.0f); }},
        {"aspect kept", [&] { BindProperty(*find("Group/Mask/Inside"), "Image.keepAspect")(true); }},
        {"fill amount", [&] { image("Row/Bar")->SetFillAmount(0.3f); }},
        {"fill", [&] { image("Row/Bar")->SetFill(Image::Fill::Radial); }},
        {"text", [&] { label()->SetText("Kept 13"); }},
        {"font size", [&] { label()->SetFontSize(30); }},
        {"alignment", [&] { label()->SetAlignment(Align::Left); }},
        {"outline colour", [&] { label()->SetOutlineColor(Color::Red()); }},
        {"gradient", [&] { label()->SetGradient(TextGradient{.topLeft = Color::Green()}); }},
        {"gradient's colours",
         [&] {
             label()->SetGradient(TextGradient{.topLeft = Color::Green()});
             Frame::Step();
             window.BuildDrawList();
             label()->SetGradient(TextGradient{.bottomRight = Color::Blue()});
         }},
        {"text's colour", [&] { label()->SetColor(Color::Yellow()); }},
        {"text's pivot",
         [&] {
             RT("Group/Mask/Label").SetPivot({0, 0});
         }},
        {"characters shown", [&] { label()->SetMaxVisibleCharacters(3); }},
        {"resized",
         [&] {
             RT("Row/Bar").SetSize({250, 50});
         }},
        {"moved",
         [&] {
             find("Row")->SetLocalPosition({30, 200, 0});
         }},
        {"scaled", [&] { find("Row")->SetLocalScale(Vec3(1.5f)); }},
        {"turned", [&] { find("Row/Bar")->SetLocalRotation(Euler(0, 0, 20)); }},
        {"re-parented", [&] { find("Row/Plain")->SetParent(find("Group/Mask"), Keep::Local); }},
        {"masked", [&] { find("Row")->Add<Mask>(); }},
        {"mask moved",
         [&] {
             find("Group/Mask")->SetLocalPosition({40, -20, 0});
         }},
        {"mask's corners", [&] { find("Group/Mask")->Get<Mask>()->radius = 10; }},
        {"canvas scale", [&] { canvas->SetLocalScale(canvas->LocalScale() * 0.8f); }},
        {"button disabled", [&] { find("Foot/Press")->Get<Control>()->SetInteractable(false); }},
        {"held, without a control", [&] { Input::Press(RT("Foot/Key").ScreenRect().Center()); }},
        {"button held", [&] { Input::Press(RT("Foot/Press").ScreenRect().Center()); }},
        {"image disabled", [&] { image("Row/Plain")->SetEnabled(false); }},
        {"sibling order", [&] { find("Row/Plain")->SetAsFirstSibling(); }},
    };
    for (const auto& [what, change] : cases) {
        Show(start);
        Frame::Step();
        window.BuildDrawList();
        Frame::Step();
        ExpectKeptAsPaintedAfresh(std::string(what) + ", before");
        change();
        Frame::Step();
        ExpectKeptAsPaintedAfresh(what);
        Frame::Step();
        ExpectKeptAsPaintedAfresh(std::string(what) + ", a frame later");
        // A finger held down would press whatever the next case shows there, or the next test.
        Input::CancelTouches();
    }
}

// A text that moves in every picture, as a rising figure does, keeps where its glyphs go in its own space and paints
// them anew in its colours of the moment. Each change of what places them must show at once.
TEST_F(DrawingTest, AMovingTextsGlyphsFollowEveryChange)
{
    const std::string start = R"(
        <Rect name="Rising" size="10">
          <Text name="Figure" text="Keep &lt;color=#f80&gt;12&lt;/color&gt;" size="300 80" fontSize="40"/>
        </Rect>)";
    const auto figure = [this] { return canvas->Find<Text>("Rising/Figure"); };
    const std::pair<std::string_view, std::function<void()>> cases[] = {
        {"nothing", [] {}},
        {"text", [&] { figure()->SetText("Kept 13"); }},
        {"characters shown", [&] { figure()->SetMaxVisibleCharacters(3); }},
        {"pivot",
         [&] {
             RT("Rising/Figure").SetPivot({0, 0});
         }},
        {"outline", [&] { BindProperty(*canvas->Find("Rising/Figure"), "Text.outline")(false); }},
        {"font size", [&] { figure()->SetFontSize(30); }},
        {"glyph size", [&] { canvas->Find("Rising/Figure")->SetLocalScale(Vec3(0.6f)); }},
        {"colour", [&] { figure()->SetColor(Color::Yellow()); }},
        {"alpha", [&] { figure()->SetAlpha(0.4f); }},
        {"faded out", [&] { figure()->SetAlpha(0); }},
        {"outline colour", [&] { figure()->SetOutlineColor(Color::Red()); }},
        {"gradient", [&] { figure()->SetGradient(TextGradient{.topLeft = Color::Green()}); }},
    };
    for (const auto& [what, change] : cases) {
        Show(start);
        float height = 0;
        const auto rise = [&] {
            canvas->Find("Rising")->SetLocalPosition({0, height += 3, 0});
            Frame::Step();
        };
        for (int frame = 0; frame < 3; ++frame) {
            rise();
            ExpectKeptAsPaintedAfresh(std::string(what) + ", rising before");
        }
        change();
        rise();
        ExpectKeptAsPaintedAfresh(what);
        rise();
        ExpectKeptAsPaintedAfresh(std::string(what) + ", a frame later");
        for (int frame = 0; frame < 2; ++frame) {
            Frame::Step();
            ExpectKeptAsPaintedAfresh(std::string(what) + ", held still");
        }
    }
}

// Where a text's glyphs lie on an atlas holds for that atlas only.
TEST_F(DrawingTest, GlyphsPlacedOnOneAtlasAreNotWhereAnotherHoldsThem)
{
    Show(R"(<Text text="Others" size="300 80" fontSize="40"/>)");
    Frame::Step();
    DrawList other;
    DrawOrder().Paint(other, 1);
    Show(R"(<Text text="Keep 12" size="300 80" fontSize="40"/>)");
    Frame::Step();
    const DrawOrder order;
    DrawList list;
    for (DrawList* painted : {&list, &other, &list, &other}) {
        order.Paint(*painted, 1);
        const std::string kept = DrawnBytes(*painted);
        order.Paint(*painted, 1, Painting::Afresh);
        EXPECT_TRUE(kept == DrawnBytes(*painted));
    }
}

// Glyphs are made for the density that the painter is given, and what was painted for another does not serve it.
TEST_F(DrawingTest, WhatWasKeptAtOneDensityIsNotWhatAnotherPaints)
{
    Show(R"(<Text text="Dense" size="300 80" fontSize="40"/><Image sprite="Kit/rounded" size="100" y="-100"/>)");
    Frame::Step();
    const DrawOrder order;
    DrawList list;
    order.Paint(list, 1);
    order.Paint(list, 3);
    const std::string kept = DrawnBytes(list);
    order.Paint(list, 3, Painting::Afresh);
    EXPECT_TRUE(kept == DrawnBytes(list));
}

// A layer keeps its steps while nothing changes in its own tree, also when the tree around it changes; each change
// must leave the kept outline as a walk of the whole scene finds it.
TEST_F(DrawingTest, TheKeptOutlineFollowsChangesInAndAroundOverridingCanvases)
{
    Show(R"(<Image name="A" size="50"/>
            <Rect name="L1" with="Canvas" overrideSorting="true" order="2">
              <Image name="B" size="20"/>
              <Rect name="L2" with="Canvas" overrideSorting="true"><Image name="C" size="10"/></Rect>
              <Image name="D" size="30"/>
            </Rect>
            <Rect name="L3" with="Canvas" overrideSorting="true"><Image name="E" size="40"/></Rect>)");
    const auto find = [this](std::string_view path) { return canvas->Find(path); };
    const std::pair<std::string_view, std::function<void()>> changes[] = {
        {"inside a layer", [&] { find("L3/E")->SetActive(false); }},
        {"around the layers", [&] { find("A")->SetActive(false); }},
        {"in a nested layer", [&] { find("L1/L2/C")->Clone(find("L1/L2")); }},
        {"a layer with another inside enters", [&] { find("L1")->Clone(canvas); }},
        {"a nested layer goes", [&] { find("L1/L2")->SetActive(false); }},
        {"and comes back", [&] { find("L1/L2")->SetActive(true); }},
        {"its canvas stops", [&] { find("L1/L2")->Get<Canvas>()->SetEnabled(false); }},
        {"and starts again", [&] { find("L1/L2")->Get<Canvas>()->SetEnabled(true); }},
        {"a layer no longer overrides", [&] { find("L1/L2")->Get<Canvas>()->SetOverrideSorting(false); }},
        {"layers swap", [&] { find("L3")->SetAsFirstSibling(); }},
        {"a layer takes hits", [&] { find("L1")->Add<Raycaster>(); }},
        {"a graphic moves between layers", [&] { find("L1/B")->SetParent(find("L3"), Keep::Local); }},
        {"a layer is destroyed", [&] { find("L3")->Destroy(); }},
    };
    Frame::Step();
    window.BuildDrawList();
    for (const auto& [what, change] : changes) {
        change();
        Frame::Step();
        EXPECT_TRUE(DrawOutline::MatchesAFreshWalk()) << what;
        window.BuildDrawList();
    }
}

// Sizes and matrices are kept from one read to the next; each way in which one can change must show at once, in a
// read as in the next draw.
TEST_F(DrawingTest, KeptSizesAndMatricesFollowEveryChange)
{
    const std::string p = R"(<Rect name="P" size="200 100" pivot="0.2 0.9">)";
    const std::string s = R"(<Rect name="S" anchor="fill" inset="10">)";
    const std::string i = R"(<Image name="I" anchor="fill-x" height="20" color="#f00"/>)";
    // Not stretched, but placed from a corner of its parent.
    const std::string k = R"(<Image name="K" anchor="top-right" size="8" color="#00f"/>)";
    const std::string q = R"(<Rect name="Q" size="80 60" x="200" y="-200" scale="1.5">)";
    const std::string j = R"(<Image name="J" size="10" color="#0f0"/>)";
    const std::string start = p + s + i + "</Rect>" + k + "</Rect>" + q + j + "</Rect>";
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = start;
        return text.replace(text.find(from), from.size(), to);
    };
    const auto find = [this](std::string_view path) { return canvas->Find(path); };
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] {
             RT("P").SetSizeDelta({300, 50});
         },
         replaced(R"(size="200 100")", R"(size="300 50")")},
        {[&] {
             RT("P").SetSize({120, 70});
         },
         replaced(R"(size="200 100")", R"(size="120 70")")},
        {[&] {
             RT("P").SetPivot({0.5f, 0.5f});
         },
         replaced(R"(pivot="0.2 0.9")", R"(pivot="0.5 0.5")")},
        {[&] {
             RT("P/S").SetAnchorMin({0.5f, 0});
         },
         replaced(R"(inset="10")", R"(inset="10" anchorMin="0.5 0")")},
        {[&] {
             RT("P/S/I").SetSizeDelta({-40, 20});
         },
         replaced(R"(height="20")", R"(width="-40" height="20")")},
        {[&] { BindProperty(*find("P"), "Rect.size.x")(300); }, replaced(R"(size="200 100")", R"(size="300 100")")},
        {[&] { find("P/S")->SetParent(find("Q"), Keep::Local); }, p + k + "</Rect>" + q + j + s + i + "</Rect></Rect>"},
        {[&] { find("Q")->SetLocalScale(Vec3(0.5f)); }, replaced(R"(scale="1.5")", R"(scale="0.5")")},
        {[&] { find("Q")->SetLocalRotation(Euler(0, 0, 30)); }, replaced(R"(scale="1.5")", R"(scale="1.5" rot="30")")},
        {[&] {
             find("Q")->SetLocalPosition({20, 30, 0});
         },
         replaced(R"(x="200" y="-200")", R"(x="20" y="30")")},
        {[&] {
             find("Q")->SetPosition(canvas->ToWorld({20, 30, 0}));
         },
         replaced(R"(x="200" y="-200")", R"(x="20" y="30")")},
        {[&] { find("Q")->SetRotation(Euler(0, 0, 30)); }, replaced(R"(scale="1.5")", R"(scale="1.5" rot="30")")},
        {[&] {
             RT("P").SetAnchoredPosition({30, -20});
         },
         replaced(R"(size="200 100")", R"(size="200 100" x="30" y="-20")")},
    };
    // Where each image is on the screen; the first one may have moved into Q.
    const auto places = [this] {
        const Ref<Node> first = canvas->TryFind("P/S/I");
        return std::pair((first ? *first : *canvas->Find("Q/S/I")).Get<RectTransform>()->ScreenRect(),
                         RT("Q/J").ScreenRect());
    };
    for (const auto& [change, expected] : cases) {
        Show(start);
        Frame::Step();
        window.BuildDrawList();
        change();
        const auto read = places();
        Frame::Step();
        const std::string changed = Describe(window.BuildDrawList());
        Show(expected);
        Frame::Step();
        EXPECT_EQ(read, places()) << expected;
        EXPECT_EQ(changed, DescribeAfresh()) << expected;
    }
}

// What a group or a fitter does to a rectangle moves what lies on it, also when the draw comes before the frame's
// layout; and a gather for touches, which visits only what leads to a graphic that takes hits, leaves the next draw
// as right as a draw would.
TEST_F(DrawingTest, KeptMatricesFollowGroupsFittersAndGathersForTouches)
{
    const auto tree = [](const std::string& row, const std::string& fitter, const std::string& box) {
        return R"(<Row name="R" expand="true" )" + (row.empty() ? R"(size="300 50" spacing="10")" : row) +
               R"(><Image size="40"/><Image size="40" color="#ff0"><Image anchor="top-right" size="10" color="#f00"/></Image></Row>
                  <Rect name="F" size="100 50" y="200" with="Aspect" )" +
               fitter + R"(><Image anchor="top" size="10" color="#0f0"/></Rect>
                  <Rect name="B" size="100" y="-200" )" +
               box + R"(><Image size="20" color="#00f"/>
                    <Image size="30" x="40" hit="false"><Image size="5" hit="false"/></Image></Rect>)";
    };
    const auto find = [this](std::string_view path) { return canvas->Find(path); };
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { canvas->Find<RowGroup>("R")->SetSpacing(30); }, tree(R"(size="300 50" spacing="30")", "", "")},
        {[&] {
             canvas->Find<RowGroup>("R")->SetPadding({0, 0, 0, 20});
         },
         tree(R"(size="300 50" spacing="10" padding="0 0 0 20")", "", "")},
        {[&] {
             RT("R").SetSizeDelta({400, 50});
         },
         tree(R"(size="400 50" spacing="10")", "", "")},
        {[&] { canvas->Find<AspectFitter>("F")->SetAspectRatio(4); }, tree("", R"(ratio="4")", "")},
        {[&] {
             find("B")->SetLocalPosition({50, -150, 0});
             DrawOrder touches(DrawOrder::Purpose::Touches);
         },
         tree("", "", R"(x="50" y="-150")")},
    };
    for (const bool laidOut : {true, false}) {
        for (const auto& [change, expected] : cases) {
            Show(tree("", "", ""));
            Frame::Step();
            window.BuildDrawList();
            change();
            if (laidOut)
                Frame::Step();
            const std::string changed = Describe(window.BuildDrawList());
            Show(expected);
            Frame::Step();
            EXPECT_EQ(changed, DescribeAfresh()) << expected << laidOut;
        }
    }
}

// A pressed graphic sinks what lies on it, and no longer once it is let go.
TEST_F(DrawingTest, WhatLiesOnAPressedButtonSinksWithItAndRisesAgain)
{
    Show(R"(<Image name="B" size="100 60" lip="10" with="Button"><Image size="10" color="#f00"/></Image>)");
    const auto red = [this] {
        Frame::Step();
        std::vector<Vec2> corners;
        for (const DrawList::Batch& batch : window.BuildDrawList().Batches()) {
            for (const DrawList::Vertex& vertex : batch.vertices) {
                if (vertex.color == std::array<std::uint8_t, 4>{255, 0, 0, 255})
                    corners.push_back(vertex.position);
            }
        }
        return corners;
    };
    const std::vector<Vec2> risen = red();
    Input::Press(Pixel({0, 0}));
    const std::vector<Vec2> sunk = red();
    ASSERT_EQ(sunk.size(), risen.size());
    EXPECT_NE(sunk, risen);
    Input::Release(Pixel({0, 0}));
    EXPECT_EQ(red(), risen);
}

// Outermost canvases and renderers in the world start from the camera and from the nodes above them.
TEST_F(DrawingTest, WhatStandsInTheWorldFollowsTheCameraAndWhatHoldsIt)
{
    const auto world = [](const std::string& camera, const std::string& holder) {
        return R"(<Node><Camera name="Eye" pos="0 0 -20" )" + camera + R"(/><Node name="Holder" )" + holder +
               R"(><Canvas size="100" scale="0.05"><Image size="40" color="#f00"><Image size="10" x="15"/></Image>
               </Canvas><Sprite sprite="Kit/circle" color="#00f" pos="2 0 0"/></Node></Node>)";
    };
    Ref<Node> root;
    const auto find = [&](std::string_view path) { return root->Find(path); };
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] {
             find("Eye")->SetLocalPosition({1, 0.5f, -18});
         },
         world(R"(pos="1 0.5 -18")", "")},
        {[&] { find("Eye")->SetLocalRotation(Euler(0, 0, 10)); }, world(R"(rot="0 0 10")", "")},
        {[&] {
             find("Holder")->SetLocalPosition({-1, 2, 0});
         },
         world("", R"(pos="-1 2 0")")},
        {[&] { find("Holder")->SetLocalScale(Vec3(2)); }, world("", R"(scale="2")")},
    };
    for (const auto& [change, expected] : cases) {
        Show("");
        root = Resources::Instantiate(world("", ""));
        Frame::Step();
        window.BuildDrawList();
        change();
        Frame::Step();
        const std::string changed = Describe(window.BuildDrawList());
        Show("");
        root = Resources::Instantiate(expected);
        Frame::Step();
        EXPECT_EQ(changed, DescribeAfresh()) << expected;
    }
}

TEST_F(DrawingTest, MasksClipAsTheyStandAtEachDraw)
{
    const auto masks = [](const std::string& outer, const std::string& inner) {
        return R"(<Mask name="Outer" size="200" )" + outer + R"(><Mask name="Inner" size="100" )" + inner +
               R"(><Image size="400" color="#f00"/></Mask></Mask><Mask size="30" x="250"><Image size="90"/></Mask>)";
    };
    const auto find = [this](std::string_view path) { return canvas->Find(path); };
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[] {}, masks("", "")},
        {[&] {
             find("Outer")->SetLocalPosition({60, 0, 0});
         },
         masks(R"(x="60")", "")},
        {[&] {
             find("Outer/Inner")->SetLocalPosition({0, 70, 0});
         },
         masks("", R"(y="70")")},
        {[&] {
             find("Outer")->Get<RectTransform>()->SetSize({60, 60});
         },
         masks(R"(size="60")", "")},
        {[&] { find("Outer")->SetLocalScale(Vec3(0.5f)); }, masks(R"(scale="0.5")", "")},
        {[&] { find("Outer/Inner")->Get<Mask>()->radius = 50; }, masks("", R"(radius="50")")},
        {[&] { find("Outer/Inner")->SetLocalRotation(Euler(0, 0, 30)); }, masks("", R"(rot="30")")},
    };
    for (const auto& [change, expected] : cases)
        ExpectDrawnAsAfresh(masks("", ""), change, expected);
}

TEST_F(DrawingTest, AGroupFadesAllThatLiesBelowItAndNothingBesideIt)
{
    // Through a plain node and a mask between them, nested groups multiply their fades.
    Show(R"(<CanvasGroup alpha="0.5"><Rect><Image size="10" x="-100" color="#f00"/>
              <Mask size="50"><CanvasGroup alpha="0.5"><Image size="10" color="#0f0"/></CanvasGroup></Mask></Rect>
            </CanvasGroup><Image size="10" x="100" color="#00f"/>)");
    Frame::Step();
    std::set<std::array<std::uint8_t, 4>> corners;
    for (const DrawList::Batch& batch : window.BuildDrawList().Batches()) {
        for (const DrawList::Vertex& vertex : batch.vertices)
            corners.insert(vertex.color);
    }
    const std::set<std::array<std::uint8_t, 4>> expected{{255, 0, 0, 128}, {0, 255, 0, 64}, {0, 0, 255, 255}};
    EXPECT_EQ(corners, expected);
}

TEST_F(DrawingTest, AGlyphsCornersTakeTheTextsColourAndItsGradientIfAny)
{
    using Bytes = std::array<std::uint8_t, 4>;
    const Bytes face{255, 0, 0, 255};
    const Bytes ink{0, 0, 255, 255};
    // Grey below, white above, on the face only.
    const TextGradient gradient{.bottomLeft = {0.5f, 0.5f, 0.5f, 1}, .bottomRight = {0.5f, 0.5f, 0.5f, 1}};
    const std::pair<std::optional<TextGradient>, std::set<Bytes>> cases[] = {
        {std::nullopt, {face}},
        {gradient, {face, {128, 0, 0, 255}}},
    };
    for (const auto& [shading, faces] : cases) {
        Show(R"(<Text text="Ho" size="300 100" color="#f00" outlineColor="#00f"/>)");
        canvas->GetInChildren<Text>()->SetGradient(shading);
        Frame::Step();
        // The colours of each glyph's corners, the outlines first.
        std::vector<std::set<Bytes>> glyphs;
        for (const DrawList::Batch& batch : window.BuildDrawList().Batches()) {
            if (batch.brush.kind != Brush::Kind::Glyphs)
                continue;
            for (std::size_t i = 0; i + 4 <= batch.vertices.size(); i += 4) {
                const auto corners = std::span(batch.vertices).subspan(i, 4);
                glyphs.push_back({corners[0].color, corners[1].color, corners[2].color, corners[3].color});
            }
        }
        const std::set<Bytes> outline{ink};
        EXPECT_EQ(glyphs, (std::vector{outline, outline, faces, faces})) << shading.has_value();
    }
}

TEST_F(DrawingTest, ASlicedImageDrawsAsAFreshOneOnceItsSpriteOrGreyChanges)
{
    const auto images = [](const std::string& sprite, const std::string& grey) {
        return R"(<Image name="I" size="150 90" sprite="Kit/)" + sprite + R"(" grey=")" + grey +
               R"("/><Image name="Other" sprite="Kit/button_red" active="false"/>)";
    };
    const auto image = [this] { return canvas->Find<Image>("I"); };
    const auto toOther = [&] { image()->SetSprite(canvas->Find<Image>("Other")->GetSprite()); };
    const std::pair<std::function<void()>, std::string> cases[] = {
        {toOther, images("button_red", "0")},
        {[&] { image()->SetGrey(1); }, images("rounded", "1")},
        {[&] {
             image()->SetGrey(0.5f);
             toOther();
         },
         images("button_red", "0.5")},
    };
    for (const auto& [change, expected] : cases)
        ExpectDrawnAsAfresh(images("rounded", "0"), change, expected);
}

TEST_F(DrawingTest, ASlicedImageLetsGoOfASpriteThatItNoLongerShows)
{
    // Drawn both in colour and in grey, then only in colour.
    Show(R"(<Image name="I" size="150 90" sprite="Kit/rounded" grey="0.5"/>)");
    const Ref<Image> image = canvas->Find<Image>("I");
    auto own = std::make_shared<Sprite>(*image->GetSprite());
    const std::weak_ptr<Sprite> shown = own;
    image->SetSprite(std::move(own));
    Frame::Step();
    window.BuildDrawList();
    image->SetSprite(Resources::Load<Sprite>("Kit/button_red"));
    image->SetGrey(0);
    for (int draw = 0; draw < 2; ++draw) {
        Frame::Step();
        window.BuildDrawList();
    }
    EXPECT_TRUE(shown.expired());
}

// Leaves its picture beside the baked content.
TEST_F(DrawingTest, TheSheetOfEveryWidgetTakesFewDrawCalls)
{
    canvas = Resources::Instantiate(
        ReadFile(std::filesystem::path(PELORIN_TESTS_DIR) / "engine/render/WidgetSheet.xml").value());
    Input::Press(RT("Sheet/Buttons/Held").ScreenRect().Center());
    Frame::Step();
    canvas->GetInChildren<TextField>()->Focus();
    RunFor(1.4);
    window.SaveScreenshot(Resources::ContentFolder().parent_path() / "widget-sheet.png");
    EXPECT_LE(window.BuildDrawList().Batches().size(), 20u);
}

} // namespace
} // namespace engine
