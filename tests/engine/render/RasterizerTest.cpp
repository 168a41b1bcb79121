#include "engine/render/Rasterizer.h"
#include "engine/core/Files.h"
#include "engine/core/Strings.h"
#include "engine/render/Rounding.h"
#include "engine/render/Screen.h"
#include "engine/widgets/Image.h"
#include "tests/support/Support.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>

namespace engine {
namespace {

constexpr int kSide = 8;
constexpr std::size_t kPageBytes = kSide * kSide * 4;

/// Draws whole-screen pages of one colour into a small picture, with a budget of whole pages.
class Pages {
public:
    explicit Pages(int budget) : mRasterizer(*mRenderer, budget * kPageBytes) {}

    SpritePtr Make(Uint32 rgb) const
    {
        const SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888));
        SDL_FillRect(picture.get(), nullptr, rgb);
        const std::filesystem::path file = mFolder.Path() / "page.png";
        IMG_SavePNG(picture.get(), file.c_str());
        return SpriteFromImageBytes(ReadFile(file).value());
    }

    /// The colour that comes out on top.
    Uint32 Draw(std::initializer_list<SpritePtr> pages, int times = 1)
    {
        DrawList list;
        constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
        const DrawList::Vertex corners[] = {
            {{0, 0}, kWhite, {0, 0}},
            {{Screen::kWidth, 0}, kWhite, {1, 0}},
            {Screen::kSize, kWhite, {1, 1}},
            {{0, Screen::kHeight}, kWhite, {0, 1}},
        };
        constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};
        for (const SpritePtr& page : pages)
            list.Add({Brush::Kind::Page, page}, corners, kQuad);
        for (; times > 0; --times)
            mRasterizer.Draw(list, {0, 0, kSide, kSide});
        return static_cast<const Uint32*>(mPicture->pixels)[kSide / 2 * kSide + kSide / 2] & 0xffffffu;
    }

    std::size_t Decoded() const { return mRasterizer.PageBytes() / kPageBytes; }

private:
    TempFolder mFolder;
    SurfacePtr mPicture{SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888)};
    SdlPtr<SDL_Renderer, SDL_DestroyRenderer> mRenderer{SDL_CreateSoftwareRenderer(mPicture.get())};
    Rasterizer mRasterizer;
};

constexpr int kLongIdle = static_cast<int>(Rasterizer::kRecentDraws) + 1;

TEST(Rasterizer, OverItsBudgetLetsTheLongestUndrawnPagesGoAndDecodesThemAgainWhenNeeded)
{
    Pages pages(2);
    const SpritePtr red = pages.Make(0xff0000);
    const SpritePtr green = pages.Make(0x00ff00);
    const SpritePtr blue = pages.Make(0x0000ff);
    pages.Draw({red});
    pages.Draw({blue});
    // Red, drawn longest ago, goes before green is decoded, and blue can stay within the budget.
    EXPECT_EQ(pages.Draw({green}), 0x00ff00u);
    EXPECT_EQ(pages.Decoded(), 2u);
    EXPECT_EQ(pages.Draw({blue}), 0x0000ffu);
    EXPECT_EQ(pages.Decoded(), 2u);
    EXPECT_EQ(pages.Draw({red}), 0xff0000u);
    EXPECT_EQ(pages.Decoded(), 2u);

    // What was drawn lately stays, however far over the budget.
    pages.Draw({red, green, blue}, kLongIdle);
    EXPECT_EQ(pages.Decoded(), 3u);

    // Art that is gone takes its page along, within the budget or not.
    Pages roomy(10);
    SpritePtr gone = roomy.Make(0xff0000);
    roomy.Draw({gone});
    gone.reset();
    roomy.Draw({green});
    EXPECT_EQ(roomy.Decoded(), 1u);
}

TEST(Rasterizer, LetsTheBytesOfADecodedPageGoAndReadsThemAgainForItsNextDecode)
{
    Pages pages(1);
    const SpritePtr green = pages.Make(0x00ff00);
    const SpritePtr red = pages.Make(0xff0000);
    int reads = 0;
    auto fromArchive = std::make_shared<Sprite>(*red);
    fromArchive->texture =
        std::make_shared<Texture>(Texture{"page", PngBytes([&reads, bytes = red->texture->png.Bytes()] {
                                              ++reads;
                                              return bytes;
                                          }),
                                          kSide, kSide});

    EXPECT_EQ(pages.Draw({fromArchive}), 0xff0000u);
    EXPECT_EQ(reads, 1);
    // Green takes the only room, and red is decoded again from its bytes as they are read anew.
    pages.Draw({green}, kLongIdle);
    EXPECT_EQ(pages.Draw({fromArchive}), 0xff0000u);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(pages.Draw({fromArchive}, kLongIdle), 0xff0000u);
    EXPECT_EQ(reads, 2) << "a page is read once for each decode";
}

/// A page whose texels all differ, in colour and in how opaque they are.
SpritePtr Gradient(const TempFolder& folder, glm::ivec2 size = {37, 23})
{
    const SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888));
    auto* texels = static_cast<Uint32*>(picture->pixels);
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            const auto alpha = static_cast<Uint32>(40 + (x * 5 + y * 3) % 216);
            texels[y * picture->pitch / 4 + x] = alpha << 24u | Uint32(x * 7) << 16u | Uint32(y * 11) << 8u | 128u;
        }
    }
    const std::filesystem::path file = folder.Path() / Format("gradient{0}x{1}.png", size.x, size.y);
    IMG_SavePNG(picture.get(), file.c_str());
    return SpriteFromImageBytes(ReadFile(file).value());
}

/// A small picture that a rasterizer of its own draws into with the software renderer.
struct Picture {
    SDL_Rect Area() const { return {0, 0, surface->w, surface->h}; }

    std::vector<std::uint8_t> Bytes() const
    {
        const auto* first = static_cast<const std::uint8_t*>(surface->pixels);
        return std::vector(first, first + std::ptrdiff_t{surface->pitch} * surface->h);
    }

    /// The whole list, and what the picture then holds.
    std::vector<std::uint8_t> Draw(DrawList& list)
    {
        rasterizer.Draw(list, Area());
        return Bytes();
    }

    bool DrawChanges(DrawList& list) { return rasterizer.DrawChanges(list, Area(), surface->format->format); }

    /// Draws the frame's list, of so many batches, and expects the picture that a rasterizer which drew nothing before
    /// makes of it.
    void DrawAsAFreshOneWould(const std::function<DrawList()>& frame, std::size_t batches)
    {
        DrawList list = frame();
        ASSERT_EQ(list.Batches().size(), batches);
        DrawList again = frame();
        Picture fresh{
            SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888))};
        EXPECT_EQ(Draw(list), fresh.Draw(again));
    }

    /// Draws only where the frame's list differs from the last, and expects the picture to come out as that list drawn
    /// whole does; false when nothing was drawn.
    bool DrawChangesAsWhole(const std::function<DrawList()>& frame)
    {
        DrawList list = frame();
        const bool isDrawn = DrawChanges(list);
        DrawList again = frame();
        Picture whole{
            SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888))};
        EXPECT_EQ(Bytes(), whole.Draw(again));
        return isDrawn;
    }

    SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(0, 97, 173, 32, SDL_PIXELFORMAT_RGB888)};
    SdlPtr<SDL_Renderer, SDL_DestroyRenderer> renderer{SDL_CreateSoftwareRenderer(surface.get())};
    Rasterizer rasterizer{*renderer};
};

TEST(Rasterizer, KeepsStretchedRectanglesOfTheSoftwareRendererAndDrawsTheSamePixelsWithThem)
{
    const TempFolder folder;
    const SpritePtr page = Gradient(folder);
    using Color = std::array<std::uint8_t, 4>;
    const auto quad = [](Vec2 from, Vec2 to, Vec2 uvFrom, Vec2 uvTo, Color color) {
        return std::array<DrawList::Vertex, 4>{{{from, color, uvFrom},
                                                {{to.x, from.y}, color, {uvTo.x, uvFrom.y}},
                                                {to, color, uvTo},
                                                {{from.x, to.y}, color, {uvFrom.x, uvTo.y}}}};
    };
    constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};
    constexpr Color kWhite{255, 255, 255, 255};
    DrawList list;
    const Brush plain{Brush::Kind::Page, page};
    list.Add(plain, quad({0, 0}, Screen::kSize, {0, 0}, {1, 1}, kWhite), kQuad);
    // Partly off the picture, which SDL stretches apart from the rest, then tinted.
    list.Add(plain, quad({-150, -90}, {400, 610}, {0.3f, 0}, {1, 0.6f}, kWhite), kQuad);
    list.Add(plain, quad({100, 200}, {500, 900}, {0.1f, 0.2f}, {0.7f, 0.9f}, {200, 100, 50, 180}), kQuad);
    // A lone triangle takes the tint of the copy before it.
    const std::array<DrawList::Vertex, 3> triangle{
        {{{600, 100}, kWhite, {0, 0}}, {{700, 1200}, {90, 255, 90, 255}, {1, 0.5f}}, {{50, 1250}, kWhite, {0, 1}}}};
    constexpr int kTriangle[] = {0, 1, 2};
    list.Add(plain, triangle, kTriangle);
    list.Add({Brush::Kind::Page, page, true}, quad({300, 500}, {720, 1100}, {0, 0}, {0.5f, 1}, kWhite), kQuad);

    Picture picture;
    Rasterizer& rasterizer = picture.rasterizer;
    const auto draw = [&] { return picture.Draw(list); };
    const std::vector<std::uint8_t> bySdl = draw();
    EXPECT_EQ(rasterizer.StretchCount(), 0u);
    EXPECT_EQ(draw(), bySdl);
    EXPECT_EQ(rasterizer.StretchCount(), 4u);
    EXPECT_EQ(draw(), bySdl);

    // A rectangle that changes its size keeps its stretch for a while, in case it comes back to that size, as what
    // grows and shrinks does.
    list.Clear();
    list.Add(plain, quad({0, 0}, {360, 640}, {0, 0}, {1, 1}, kWhite), kQuad);
    draw();
    EXPECT_EQ(rasterizer.StretchCount(), 4u);
    draw();
    EXPECT_EQ(rasterizer.StretchCount(), 5u);
    for (std::uint64_t times = 0; times < Stretches::kKeptDraws; ++times)
        draw();
    EXPECT_EQ(rasterizer.StretchCount(), 1u);

    // Twice in one draw is enough.
    list.Add(plain, quad({100, 0}, {460, 640}, {0, 0}, {1, 1}, kWhite), kQuad);
    list.Add(plain, quad({0, 300}, {500, 800}, {0, 0}, {1, 1}, kWhite), kQuad);
    list.Add(plain, quad({200, 500}, {700, 1000}, {0, 0}, {1, 1}, kWhite), kQuad);
    const std::vector<std::uint8_t> twice = draw();
    EXPECT_EQ(rasterizer.StretchCount(), 2u);
    EXPECT_EQ(draw(), twice);
}

TEST(Rasterizer, TakesARectangleWhoseCornersMeetOnlyOnceRoundedForARectangle)
{
    const TempFolder folder;
    constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
    // Long enough across to be cut in halves unless it is taken for an upright rectangle, which SDL copies whole.
    const DrawList::Vertex corners[] = {{{100, 100}, kWhite, {0, 0}},
                                        {{600.2f, 99.8f}, kWhite, {1, 0}},
                                        {{600, 700}, kWhite, {1, 1}},
                                        {{100.3f, 700.4f}, kWhite, {0, 1}}};
    constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};
    DrawList list;
    list.Add({Brush::Kind::Page, Gradient(folder)}, corners, kQuad);
    Picture picture{
        SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, Screen::kWidth, Screen::kHeight, 32, SDL_PIXELFORMAT_RGB888))};
    picture.Draw(list);
    picture.Draw(list);
    EXPECT_EQ(picture.rasterizer.StretchCount(), 1u);
}

TEST(Rasterizer, KeepsStretchedGlyphsOnlyWhileTheGlyphTextureHoldsWhatTheyWereMadeFrom)
{
    DrawList list;
    const auto addQuad = [&](const Rect& uv) {
        constexpr std::array<std::uint8_t, 4> kInk{250, 240, 60, 255};
        const std::array<DrawList::Vertex, 4> corners{{{{100, 200}, kInk, uv.Min()},
                                                       {{420, 200}, kInk, {uv.Max().x, uv.y}},
                                                       {{420, 700}, kInk, uv.Max()},
                                                       {{100, 700}, kInk, {uv.x, uv.Max().y}}}};
        constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};
        list.Add({Brush::Kind::Glyphs}, corners, kQuad);
    };
    Picture picture;
    Rasterizer& rasterizer = picture.rasterizer;
    const auto draw = [&] { return picture.Draw(list); };
    constexpr int kSize = 95;
    const Rect uv = list.Glyphs().Find(U'W', kSize, true).uv;
    addQuad(uv);
    const std::vector<std::uint8_t> bySdl = draw();
    EXPECT_EQ(draw(), bySdl);
    EXPECT_EQ(rasterizer.StretchCount(), 1u);
    EXPECT_EQ(draw(), bySdl);

    // A glyph put elsewhere on the texture leaves the stretch as it was, though what draws it is gone for a while.
    list.Clear();
    list.Glyphs().Find(U'A', kSize, true);
    draw();
    draw();
    EXPECT_EQ(rasterizer.StretchCount(), 1u);
    addQuad(uv);
    EXPECT_EQ(draw(), bySdl);

    // Another glyph where that one was, as after the atlas has filled up and been cleared: the first draw after the
    // change is SDL's own.
    list.Clear();
    list.Glyphs().Clear();
    list.Glyphs().Find(U'O', kSize, true);
    addQuad(uv);
    const std::vector<std::uint8_t> changed = draw();
    EXPECT_NE(changed, bySdl);
    for (int times = 0; times < 3; ++times)
        EXPECT_EQ(draw(), changed);
    EXPECT_EQ(rasterizer.StretchCount(), 1u);
}

/// A quad of a whole page, of one colour.
std::array<DrawList::Vertex, 4> Quad(Vec2 from, Vec2 to, std::array<std::uint8_t, 4> color = {255, 255, 255, 255})
{
    return {
        {{from, color, {0, 0}}, {{to.x, from.y}, color, {1, 0}}, {to, color, {1, 1}}, {{from.x, to.y}, color, {0, 1}}}};
}

constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};

SurfacePtr ScreenSized()
{
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, Screen::kWidth, Screen::kHeight, 32, SDL_PIXELFORMAT_RGB888));
}

TEST(Rasterizer, DrawsOnlyWhatChangedAsItWouldDrawTheWhole)
{
    const TempFolder folder;
    const SpritePtr page = Gradient(folder);
    const auto frame = [&](Vec2 small) {
        DrawList list;
        list.background = {0.1f, 0.2f, 0.3f, 1};
        // Stretched, over the left half.
        list.Add({Brush::Kind::Page, page}, Quad({0, 0}, {360, 1280}), kQuad);
        list.Add({Brush::Kind::Page, page, true}, Quad(small, small + Vec2(100, 100)), kQuad);
        return list;
    };
    Picture changes;
    // The small square moves on the right, where the stretched half is not drawn again, and then into its edge, which
    // is drawn again in part.
    for (const Vec2& small : {Vec2(500, 100), Vec2(500, 700), Vec2(300, 900)}) {
        SCOPED_TRACE(testing::Message() << small.x << ", " << small.y);
        EXPECT_TRUE(changes.DrawChangesAsWhole([&] { return frame(small); }));
    }
    DrawList same = frame({300, 900});
    EXPECT_FALSE(changes.DrawChanges(same));
}

// The software renderer is given a large triangle in halves, which come before the shapes after it in their batch:
// a shape drawn again alone must still be found among them.
TEST(Rasterizer, DrawsAShapeThatChangedAfterOneCutInHalvesAsItWouldDrawTheWhole)
{
    const TempFolder folder;
    const SpritePtr page = Gradient(folder);
    constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
    const auto frame = [&](Vec2 small) {
        DrawList list;
        // A turned square with sides too long for the software renderer, and a small square of the same page.
        const DrawList::Vertex diamond[] = {{{360, 0}, kWhite, {0.5f, 0}},
                                            {{660, 300}, kWhite, {1, 0.5f}},
                                            {{360, 600}, kWhite, {0.5f, 1}},
                                            {{60, 300}, kWhite, {0, 0.5f}}};
        list.Add({Brush::Kind::Page, page}, diamond, kQuad);
        list.Add({Brush::Kind::Page, page}, Quad(small, small + Vec2(100, 100)), kQuad);
        return list;
    };
    Picture changes{ScreenSized()};
    for (const Vec2& small : {Vec2(100, 800), Vec2(400, 1000)}) {
        SCOPED_TRACE(testing::Message() << small.x << ", " << small.y);
        ASSERT_EQ(frame(small).Batches().size(), 1u);
        EXPECT_TRUE(changes.DrawChangesAsWhole([&] { return frame(small); }));
    }
}

// The sky of a fight stays while a few things move over it: drawn apart once, it is not drawn again under them, and
// what changes in it is drawn again there too.
TEST(Rasterizer, DrawsWhatMovesOverABackdropThatStaysAsItWouldDrawTheWhole)
{
    const TempFolder folder;
    const SpritePtr page = Gradient(folder);
    const auto frame = [&](int step) {
        DrawList list;
        list.background = {0.1f, 0.2f, 0.3f, 1};
        // Stretched over the top; later its lower half is tinted.
        const std::uint8_t green = step < 12 ? 255 : 90;
        list.Add({Brush::Kind::Page, page}, Quad({0, 0}, {720, 300}), kQuad);
        list.Add({Brush::Kind::Page, page}, Quad({0, 300}, {720, 600}, {255, green, 255, 255}), kQuad);
        const Vec2 moving(float(step * 37 % 600), float(100 + step * 53 % 600));
        list.Add({Brush::Kind::Page, page, true}, Quad(moving, moving + Vec2(90, 90)), kQuad);
        return list;
    };
    Picture changes{ScreenSized()};
    for (int step = 0; step < 16; ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(changes.DrawChangesAsWhole([&] { return frame(step); }));
    }
    // Lost as a window's picture is when it is uncovered, it is drawn whole again over the kept backdrop.
    SDL_FillRect(changes.surface.get(), nullptr, 0);
    changes.rasterizer.ForgetDrawn();
    EXPECT_TRUE(changes.DrawChangesAsWhole([&] { return frame(16); }));
}

// A small part of the backdrop changes, and what draws it makes a texture while the backdrop's picture is drawn to: the
// see-through page after it is drawn in that part alone all the same, as what moves over the backdrop then shows.
TEST(Rasterizer, DrawsTheBackdropsPartsClippedThoughATextureIsMadeAmongThem)
{
    const TempFolder folder;
    const SpritePtr page = Gradient(folder);
    const std::array<SpritePtr, 2> greyed{Gradient(folder, {19, 41}), Gradient(folder, {29, 17})};
    struct Case {
        std::string_view made;
        int changes;
        /// What the part holds before its change and after.
        std::array<Brush, 2> brushes;
        std::array<std::array<std::uint8_t, 4>, 2> colors;
    };
    constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
    const std::array cases{
        // Long after the backdrop's stretches were let go, a tint cuts the pages around the part, whose stretches are
        // then made at once.
        Case{"stretches of the pages that it cuts",
             static_cast<int>(Stretches::kKeptDraws) + 4,
             {Brush{Brush::Kind::Page, page}, Brush{Brush::Kind::Page, page}},
             {kWhite, std::array<std::uint8_t, 4>{255, 90, 255, 255}}},
        Case{"the grey of a sprite that it comes to show",
             12,
             {Brush{Brush::Kind::GreySprite, greyed[0]}, Brush{Brush::Kind::GreySprite, greyed[1]}},
             {kWhite, kWhite}},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.made);
        const auto frame = [&](int step) {
            const std::size_t changed = step < tried.changes ? 0 : 1;
            DrawList list;
            list.background = {0.1f, 0.2f, 0.3f, 1};
            list.Add({Brush::Kind::Page, page}, Quad({0, 0}, {720, 300}), kQuad);
            list.Add(tried.brushes[changed], Quad({100, 260}, {140, 300}, tried.colors[changed]), kQuad);
            list.Add({Brush::Kind::Page, page}, Quad({0, 250}, {720, 700}), kQuad);
            const Vec2 moving(float(step * 61 % 600), float(200 + step * 47 % 500));
            list.Add({Brush::Kind::Page, page, true}, Quad(moving, moving + Vec2(90, 90)), kQuad);
            return list;
        };
        Picture picture{ScreenSized()};
        for (int step = 0; step < tried.changes; ++step) {
            DrawList list = frame(step);
            picture.DrawChanges(list);
        }
        for (int step = tried.changes; step < tried.changes + 8; ++step) {
            SCOPED_TRACE(step);
            EXPECT_TRUE(picture.DrawChangesAsWhole([&] { return frame(step); }));
        }
    }
}

// What the software renderer is given is in whole pixels and texels: a shape that moves by less than that draws the
// same, and its place is not drawn again.
TEST(Rasterizer, DrawsAShapeAgainOnlyWhenItMovesToOtherPixels)
{
    const TempFolder folder;
    const SpritePtr page = Gradient(folder);
    const auto frame = [&](float x) {
        DrawList list;
        list.Add({Brush::Kind::Page, page}, Quad({x, 300}, {x + 100, 400}), kQuad);
        return list;
    };
    Picture changes{ScreenSized()};
    // The first draw decodes the page, whose texels tell the second how the corners are given to the renderer.
    for (const auto& [x, isDrawn] : std::vector<std::pair<float, bool>>{
             {10.2f, true}, {10.2f, true}, {10.3f, false}, {10.45f, false}, {10.6f, true}, {10.7f, false}}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(changes.DrawChangesAsWhole([&frame, at = x] { return frame(at); }), isDrawn);
    }
}

// What a rasterizer gave the renderer for a batch serves the next draw only while the batch stays as it was.
TEST(Rasterizer, DrawsEveryListAsOneThatDrewNothingBeforeWould)
{
    const TempFolder folder;
    const SpritePtr page = Gradient(folder);
    const SpritePtr otherSize = Gradient(folder, {19, 41});
    constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
    const std::vector<int> quad(std::begin(kQuad), std::end(kQuad));
    const std::vector<int> half{0, 1, 2};
    struct Look {
        std::string_view change;
        Vec2 at;
        std::array<std::uint8_t, 4> color;
        std::vector<int> indices;
        SpritePtr page;
        SDL_Rect area;
    };
    const SDL_Rect whole{0, 0, 97, 173};
    const std::vector<Look> looks{
        {"first", {200, 300}, kWhite, quad, page, whole},
        {"as it was", {200, 300}, kWhite, quad, page, whole},
        {"moved", {260, 300}, kWhite, quad, page, whole},
        {"tinted", {260, 300}, {200, 90, 40, 160}, quad, page, whole},
        {"halved", {260, 300}, {200, 90, 40, 160}, half, page, whole},
        {"of a page of another size", {260, 300}, {200, 90, 40, 160}, half, otherSize, whole},
        {"into another area", {260, 300}, {200, 90, 40, 160}, half, otherSize, {10, 20, 48, 86}},
    };
    Picture kept;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.change);
        const auto frame = [&] {
            DrawList list;
            // A batch of its own that never changes.
            list.Add({}, Quad({0, 0}, {720, 200}, {30, 160, 90, 255}), kQuad);
            list.Add({Brush::Kind::Page, look.page}, Quad(look.at, look.at + Vec2(300, 500), look.color), look.indices);
            return list;
        };
        DrawList list = frame();
        SDL_FillRect(kept.surface.get(), nullptr, 0);
        kept.rasterizer.Draw(list, look.area);
        Picture fresh;
        DrawList again = frame();
        fresh.rasterizer.Draw(again, look.area);
        EXPECT_EQ(kept.Bytes(), fresh.Bytes());
    }
}

// A batch's shapes are made into triangles one by one, and one that stays as it was is taken as it was made, wherever
// it has moved to in its batch.
TEST(Rasterizer, DrawsABatchWhoseShapesCameWentOrChangedAsOneThatDrewNothingBeforeWould)
{
    const TempFolder folder;
    const Brush brush{Brush::Kind::Page, Gradient(folder)};
    using Corners = std::array<DrawList::Vertex, 4>;
    // Turned squares with sides too long for the software renderer, which it is given in halves.
    const auto diamond = [](Vec2 middle, float radius) {
        constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
        return Corners{{{middle - Vec2(0, radius), kWhite, {0.5f, 0}},
                        {middle + Vec2(radius, 0), kWhite, {1, 0.5f}},
                        {middle + Vec2(0, radius), kWhite, {0.5f, 1}},
                        {middle - Vec2(radius, 0), kWhite, {0, 0.5f}}}};
    };
    // A bar's barely begun middle, which spans no texel across; it grows from its first corner.
    const auto bar = [](float right) {
        Corners corners = Quad({100, 1100}, {right, 1150});
        for (DrawList::Vertex& corner : corners)
            corner.uv.x = 0.5f;
        return corners;
    };
    const Corners big = diamond({360, 400}, 330);
    const Corners other = diamond({300, 800}, 290);
    const Corners a = Quad({20, 30}, {120, 130});
    const Corners b = Quad({500, 900}, {650, 1000}, {200, 90, 40, 160});
    const Corners c = Quad({600, 100}, {700, 260});
    const std::vector<std::pair<std::string_view, std::vector<Corners>>> looks{
        {"first", {big, a, b, bar(300)}},
        {"as it was", {big, a, b, bar(300)}},
        {"one more in front", {c, big, a, b, bar(300)}},
        {"one cut in halves in front", {other, c, big, a, b, bar(300)}},
        {"one moved", {other, c, big, Quad({40, 30}, {140, 130}), b, bar(300)}},
        {"one grown", {other, c, big, a, b, bar(420)}},
        {"one gone", {other, big, a, b, bar(420)}},
        {"the first gone", {big, a, b, bar(420)}},
    };
    Picture kept{ScreenSized()};
    Picture changes{ScreenSized()};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.first);
        const auto frame = [&] {
            DrawList list;
            for (const Corners& corners : look.second)
                list.Add(brush, corners, kQuad);
            return list;
        };
        kept.DrawAsAFreshOneWould(frame, 1u);
        changes.DrawChangesAsWhole(frame);
    }
}

// A shape that has only moved by whole pixels, or changed its colours, as a rising and fading text does, is taken as it
// was made, moved and recoloured; one whose corners came to pixels apart, or whose colours no longer match as they did,
// is made again.
TEST(Rasterizer, DrawsShapesThatMovedOrChangedTheirColoursAsOneThatDrewNothingBeforeWould)
{
    const TempFolder folder;
    const Brush brush{Brush::Kind::Page, Gradient(folder)};
    using Color = std::array<std::uint8_t, 4>;
    struct Look {
        std::string_view change;
        /// Where a text of outlined glyphs, a fraction of a pixel wide, is, and its colours.
        Vec2 at;
        Color outline;
        Color face;
        /// The last corner's colour of a square that stays beside the text.
        Color corner;
        /// A triangle's first corners, apart by nearly as much as the software renderer draws whole.
        float left;
        float right;
        bool withFirst;
    };
    constexpr Color kDark{20, 30, 40, 255};
    constexpr Color kGold{250, 200, 60, 255};
    constexpr Color kWhite{255, 255, 255, 255};
    const std::vector<Look> looks{
        {"first", {100.2f, 300.3f}, kDark, kGold, kWhite, 10.4f, 409.9f, true},
        {"moved by whole pixels", {103.2f, 290.3f}, kDark, kGold, kWhite, 10.4f, 409.9f, true},
        {"faded as it rises", {103.2f, 280.3f}, {20, 30, 40, 200}, {250, 200, 60, 200}, kWhite, 10.4f, 409.9f, true},
        {"moved by a fraction", {103.5f, 279.9f}, {20, 30, 40, 200}, {250, 200, 60, 200}, kWhite, 10.4f, 409.9f, true},
        {"of one colour", {103.5f, 269.9f}, kGold, kGold, kWhite, 10.4f, 409.9f, true},
        {"of two again", {103.5f, 259.9f}, kDark, kGold, kWhite, 10.4f, 409.9f, true},
        {"the triangle's side long enough to be halved", {103.5f, 259.9f}, kDark, kGold, kWhite, 14.6f, 415.4f, true},
        {"the halved triangle moved by a fraction", {103.5f, 259.9f}, kDark, kGold, kWhite, 15.1f, 415.9f, true},
        {"one corner of the square tinted", {103.5f, 259.9f}, kDark, kGold, {90, 255, 90, 255}, 15.1f, 415.9f, true},
        {"the shape before them gone", {103.5f, 249.9f}, kDark, kGold, kWhite, 14.6f, 415.4f, false},
    };
    Picture kept{ScreenSized()};
    Picture changes{ScreenSized()};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.change);
        const auto frame = [&] {
            DrawList list;
            if (look.withFirst)
                list.Add(brush, Quad({400, 100}, {500, 180}), kQuad);
            std::vector<DrawList::Vertex> text;
            std::vector<int> indices;
            for (int glyph = 0; glyph < 3; ++glyph) {
                const Vec2 from = look.at + Vec2(float(glyph) * 41.3f, 0);
                for (const bool face : {false, true}) {
                    const Vec2 inset(face ? 3 : 0);
                    auto corners =
                        Quad(from + inset, from + Vec2(37.6f, 51.3f) - inset, face ? look.face : look.outline);
                    for (DrawList::Vertex& corner : corners)
                        corner.uv = Vec2(corner.uv) * 0.3f + Vec2(float(glyph) * 0.3f, face ? 0.5f : 0);
                    for (const int index : kQuad)
                        indices.push_back(index + static_cast<int>(text.size()));
                    text.insert(text.end(), corners.begin(), corners.end());
                }
            }
            list.Add(brush, text, indices);
            auto square = Quad({100, 700}, {260, 860});
            square[2].color = look.corner;
            list.Add(brush, square, kQuad);
            // Turned, with sides that are drawn in halves, before the triangle.
            list.Add(brush,
                     std::array<DrawList::Vertex, 4>{{{{360, 800}, kWhite, {0.5f, 0}},
                                                      {{710, 1040}, kWhite, {1, 0.5f}},
                                                      {{360, 1270}, kWhite, {0.5f, 1}},
                                                      {{10, 1040}, kWhite, {0, 0.5f}}}},
                     kQuad);
            const std::array<DrawList::Vertex, 3> triangle{{{{look.left, 900}, kWhite, {0, 0}},
                                                            {{look.right, 900}, {90, 20, 200, 255}, {1, 0.2f}},
                                                            {{200 + look.left, 1000}, {200, 250, 30, 200}, {0.4f, 1}}}};
            constexpr int kTriangle[] = {0, 1, 2};
            list.Add(brush, triangle, kTriangle);
            return list;
        };
        kept.DrawAsAFreshOneWould(frame, 1u);
        changes.DrawChangesAsWhole(frame);
    }
}

// A shape whose triangles are made of another's corners is not made on its own, nor taken as it was made when those
// corners have changed under it. The batch of another page, converted after it, leaves other corners in the room that
// the rasterizer makes shapes in.
TEST(Rasterizer, DrawsABatchWhereAShapeTakesTheCornersOfAnotherAsOneThatDrewNothingBeforeWould)
{
    const TempFolder folder;
    const Brush brush{Brush::Kind::Page, Gradient(folder)};
    const Brush otherPage{Brush::Kind::Page, Gradient(folder, {19, 41})};
    const std::vector<int> own(std::begin(kQuad), std::end(kQuad));
    const std::vector<int> before{-4, -3, -2, -4, -2, -1};
    // The first shape's own but for the first corner of the shape after it.
    const std::vector<int> after{0, 1, 2, 0, 2, 4};
    struct Look {
        float x;
        /// The second shape's, or the first's where they reach the corner after it.
        const std::vector<int>* indices;
        /// Where the other page's squares are.
        float otherX;
    };
    const std::vector<Look> looks{{100, &own, 20},       {100, &own, 60},       {100, &before, 60},
                                  {130.4f, &before, 60}, {170.7f, &before, 60}, {170.7f, &own, 60},
                                  {170.7f, &after, 20},  {130.4f, &after, 60},  {130.4f, &after, 20}};
    Picture kept{ScreenSized()};
    for (const Look& look : looks) {
        const float x = look.x;
        const std::vector<int>& indices = *look.indices;
        SCOPED_TRACE(testing::Message() << x
                                        << (&indices == &own      ? ", its own corners"
                                            : &indices == &before ? ", the corners before"
                                                                  : ", the first shape taking the corner after it")
                                        << ", the other squares at " << look.otherX);
        const auto frame = [&] {
            DrawList list;
            const bool reachesAfter = &indices == &after;
            list.Add(brush, Quad({x, 200}, {x + 300.6f, 500.2f}), reachesAfter ? indices : own);
            list.Add(brush, Quad({50, 100}, {600, 700}), reachesAfter ? own : indices);
            // Two, so that the room where shapes are made holds other corners past the first shape's own.
            list.Add(otherPage, Quad({look.otherX, 800}, {look.otherX + 200, 1000}), kQuad);
            list.Add(otherPage, Quad({look.otherX + 250, 700}, {look.otherX + 480, 1100}), kQuad);
            return list;
        };
        kept.DrawAsAFreshOneWould(frame, 2u);
    }
}

// Each batch keeps room for its own triangles alone, however often they change: a large one lends its room to no other.
TEST(Rasterizer, KeepsForEachBatchNoMoreRoomThanItsOwnTrianglesTake)
{
    const TempFolder folder;
    const std::array<Brush, 2> brushes{Brush{Brush::Kind::Page, Gradient(folder)},
                                       Brush{Brush::Kind::Page, Gradient(folder, {19, 41})}};
    const auto frame = [&](int step) {
        DrawList list;
        // One large batch and many small ones, which all change in every draw. Of two pages, over one another, they
        // cannot share batches.
        const Vec2 at(float(step % 7), 100);
        for (int square = 0; square < 400; ++square) {
            const int row = square / 20;
            list.Add(brushes[0], Quad(at + Vec2(float(square % 20), float(row)), at + Vec2(300, 300)), kQuad);
        }
        for (int small = 1; small < 16; ++small)
            list.Add(brushes[small % 2], Quad(at + Vec2(float(small), 0), at + Vec2(200, 200)), kQuad);
        return list;
    };
    Picture picture;
    const auto draw = [&](int step) {
        DrawList list = frame(step);
        EXPECT_EQ(list.Batches().size(), 16u);
        picture.Draw(list);
        return picture.rasterizer.ConvertedBytes();
    };
    draw(0);
    const std::size_t settled = draw(1);
    for (int step = 2; step < 20; ++step)
        draw(step);
    EXPECT_LT(draw(20), settled * 3 / 2);
}

TEST(Rasterizer, RoundsCornersToTheBitAsTheMathsLibraryDoes)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Halves and what falls just short of them, on both sides of zero; the last fractions; what is whole already.
    constexpr std::array kValues{0.0f,         -0.0f,      0.3f,        -0.3f,      0.5f,      -0.5f,      0.49999997f,
                                 -0.49999997f, 1.5f,       -2.5f,       2.4999998f, 123456.5f, -98765.49f, 8388607.5f,
                                 -8388607.5f,  8388608.0f, 16777216.0f, 1e30f,      -1e30f,    kInfinity,  -kInfinity};
    for (const float value : kValues) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(RoundHalfAway(value)), std::bit_cast<std::uint32_t>(std::round(value)))
            << "of " << value;
    }
}

} // namespace
} // namespace engine
