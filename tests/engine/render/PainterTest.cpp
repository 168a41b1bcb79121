/*
 * Paints rectangles, a glyph and a sprite part through clip regions and checks the corners,
 * colours and triangles that come out, then checks how a draw list sorts shapes into batches. The
 * painter tests go one way: build a clip, Begin with a projection and the clip's address, paint,
 * Flush, and only then read the list's batches. Since clipping can give a rectangle more corners,
 * several results are compared by summed triangle area. The draw list tests leave the painter out
 * and add numbered corners by hand, so that a vertex can be traced back to its shape.
 */
#include "engine/render/Painter.h"
#include "engine/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr Rect kScreen{0, 0, Screen::kSize.x, Screen::kSize.y};
// Spans 100 to 300 on both axes, as a Rect holds a corner and a size; the expected areas below
// follow from these bounds.
constexpr Rect kMask{100, 100, 200, 200};

/// What painting one rectangle, turned about its centre, left on a list.
struct Painted {
    /// In screen pixels from the bottom left.
    std::vector<Vec2> corners;
    // Summed over the triangles, so a spot covered by two of them counts twice and shows up as too
    // large an area.
    float area = 0;
};

// The corners are flipped to count from the bottom, as the edges of a region do, while the area is
// summed from the unflipped positions, since mirroring does not change it.
Painted PaintThrough(const Region& clip, const Rect& shape, float degrees = 0)
{
    DrawList list;
    Painter painter(list, 1);
    const Vec3 centre(shape.Center(), 0);
    // Read from right to left: the centre goes to the origin, the turn happens there, and the
    // centre goes back. At 0 degrees the two translations cancel exactly, which the exact
    // comparison of uncut corners relies on.
    const Mat4 turn = glm::translate(Mat4(1), centre) * glm::rotate(Mat4(1), degrees * kDegToRad, Vec3(0, 0, 1)) *
                      glm::translate(Mat4(1), -centre);
    painter.Begin({Projection(turn), &clip});
    painter.Fill(shape, Color::Red());
    painter.Flush();

    Painted painted;
    for (const DrawList::Batch& batch : list.Batches()) {
        for (const DrawList::Vertex& vertex : batch.vertices)
            painted.corners.push_back(Screen::FlipY(vertex.position));
        // Written as i + 2 < size so that an empty index list ends the loop at once, where size -
        // 2 would wrap round to a huge unsigned number.
        for (std::size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
            const Vec2 a = batch.vertices.at(batch.indices[i]).position;
            const Vec2 ab = Vec2(batch.vertices.at(batch.indices[i + 1]).position) - a;
            const Vec2 ac = Vec2(batch.vertices.at(batch.indices[i + 2]).position) - a;
            // Half the cross product of two sides, with abs so that either winding counts the
            // same. Sides (50, 0) and (50, 50) give |50 * 50 - 0 * 50| / 2 = 1250, half of a 50 by
            // 50 square.
            painted.area += std::abs(ab.x * ac.y - ab.y * ac.x) / 2;
        }
    }
    return painted;
}

// Starts from the whole screen and narrows it by one mask after another, so the result is what
// they have in common. The identity projection means that masks are given in screen coordinates,
// and the one radius goes to them all.
Region Masked(std::initializer_list<Rect> masks, float radius = 0)
{
    Region region = Region::Of(kScreen);
    for (const Rect& mask : masks)
        region.Intersect(mask, radius, Projection(Mat4(1)));
    return region;
}

std::vector<Vec2> CornersOf(const Rect& r)
{
    // The corners go round the outline, which lets the indices 0, 1, 2, 0, 2, 3 split the
    // rectangle along its diagonal into two triangles that do not overlap.
    return {r.Min(), {r.x + r.width, r.y}, r.Max(), {r.x, r.y + r.height}};
}

TEST(Painter, KeepsWhatLiesInsideItsMaskAndNothingElse)
{
    // A corner cut from each of the mask's, by 6 steps of a quarter turn of radius 20.
    const float roundedArea = 200 * 200 - 4 * (20 * 20 - 3 * 20 * 20 * std::sin(15 * kDegToRad));
    struct Case {
        const char* name;
        Region clip;
        Rect shape;
        float degrees;
        // What must be left after clipping. The rounded mask keeps 3 * 400 * sin 15° = 310.58 of
        // the 400 in a corner's square, so it loses 89.42 four times and 39642.33 of 40000
        // remains.
        float area;
        /// Whether its corners are to come out as they went in.
        bool whole;
    };
    // "Across a corner" spans 250 to 350 and is cut at 300, which leaves 50 * 50. The nested masks
    // share 200 to 300, hence 100 * 100. The turned square outside the corner is centred on (320,
    // 320) and reaches 28.3 along the axes: its box starts at 291.7, inside the mask, but the
    // square itself stays clear of the corner at (300, 300).
    const Case cases[] = {
        {"inside", Masked({kMask}), {150, 150, 50, 50}, 0, 2500, true},
        {"on the edge, inside", Masked({kMask}), {100, 150, 50, 50}, 0, 2500, true},
        {"on the corner, inside", Masked({kMask}), {250, 250, 50, 50}, 0, 2500, true},
        {"across a corner", Masked({kMask}), {250, 250, 100, 100}, 0, 2500, false},
        {"on the edge, outside", Masked({kMask}), {50, 150, 50, 50}, 0, 0, false},
        {"outside", Masked({kMask}), {400, 400, 50, 50}, 0, 0, false},
        {"turned, inside", Masked({kMask}), {180, 180, 40, 40}, 30, 1600, false},
        {"turned, half across an edge", Masked({kMask}), {280, 180, 40, 40}, 45, 800, false},
        {"turned, outside a corner that its box crosses", Masked({kMask}), {300, 300, 40, 40}, 45, 0, false},
        {"across the screen's edge", Region::Of(kScreen), {-50, 100, 100, 100}, 0, 5000, false},
        {"through nested masks", Masked({kMask, {200, 200, 200, 200}}), {150, 150, 200, 200}, 0, 10000, false},
        {"over a rounded mask", Masked({kMask}, 20), {0, 0, 400, 400}, 0, roundedArea, false},
        {"through an empty mask", Masked({{100, 100, 0, 0}}), kScreen, 0, 0, false},
    };
    for (const Case& c : cases) {
        const Painted painted = PaintThrough(c.clip, c.shape, c.degrees);
        // The tolerance grows with the area because float error does: 0.01 for an empty result,
        // about 0.41 for the rounded mask.
        EXPECT_NEAR(painted.area, c.area, 0.01f + c.area * 1e-5f) << c.name;
        // A shape that only shares an edge with the mask may leave corners along that edge which
        // enclose nothing, so it is exempt. The string_view makes this a comparison of text, not
        // of pointers.
        if (c.area == 0 && c.name != std::string_view("on the edge, outside"))
            EXPECT_TRUE(painted.corners.empty()) << c.name;
        // The right area could still lie in the wrong place, so the corners are also held against
        // the clip's edges; a negative depth is outside.
        for (const Vec2& corner : painted.corners) {
            for (const Region::Edge& edge : c.clip.Edges())
                EXPECT_GE(edge.Depth(corner), -0.01f) << c.name << " at " << corner.x << ", " << corner.y;
        }
        if (c.whole) {
            std::vector<Vec2> expected = CornersOf(c.shape);
            std::vector<Vec2> corners = painted.corners;
            // Sorting by x and then y leaves out of the test which corner comes first and which
            // way round they run. The positions themselves must match exactly.
            const auto order = [](Vec2 a, Vec2 b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); };
            std::ranges::sort(expected, order);
            std::ranges::sort(corners, order);
            EXPECT_EQ(corners, expected) << c.name;
        }
    }
}

TEST(Painter, AQuadThatNeedsNoClippingComesOutAsTheClippedPathMakesIt)
{
    // The same clip twice, once with the box that lets shapes skip its edges and once without it.
    const Region quick = Masked({kMask});
    Region slow = quick;
    // The edges stay as they were, so both clips bound the same area and only the shortcut is
    // lost.
    slow.inner = {};
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<Texture>(Texture{"page", {}, 256, 128});
    sprite->size = {64, 32};
    // The sprite is covered over its full size, so no empty margin trims the part that is painted
    // from it.
    sprite->covered = Rect::FromCorners({}, sprite->size);
    sprite->texels = {32, 16, 64, 32};
    const auto paint = [&](const Region& clip, float degrees) {
        DrawList list;
        Painter painter(list, 1);
        // The turn is about the middle of the mask. The part's farthest corner, (150, 170), is
        // 58.3 away from it, less than the 100 to the nearest side, so the part stays inside at
        // any angle.
        const Vec3 centre(200, 200, 0);
        painter.Begin(
            {Projection(glm::translate(Mat4(1), centre) * glm::rotate(Mat4(1), degrees * kDegToRad, Vec3(0, 0, 1)) *
                        glm::translate(Mat4(1), -centre)),
             &clip, Color{1, 1, 1, 0.5f}});
        painter.Part({Brush::Kind::Page, sprite}, {8, 4, 48, 24}, {150, 170, 90, 40}, Color{0.2f, 0.4f, 0.6f, 1});
        painter.Glyph(U'A', {160, 190}, 30, false, {Color::Red(), Color::Green(), Color::Blue(), Color{1, 1, 1, 0.3f}});
        painter.Flush();
        // Positions, colours and texture coordinates are kept together and compared exactly, so
        // the two paths must agree to the last bit and in the order of corners.
        std::vector<std::tuple<Vec2, std::array<std::uint8_t, 4>, Vec2>> corners;
        std::vector<int> indices;
        for (const DrawList::Batch& batch : list.Batches()) {
            for (const DrawList::Vertex& vertex : batch.vertices)
                corners.emplace_back(vertex.position, vertex.color, vertex.uv);
            indices.insert(indices.end(), batch.indices.begin(), batch.indices.end());
        }
        return std::pair(corners, indices);
    };
    // 0 and 180 degrees keep the sides upright, the latter with opposite corners swapped, while 20
    // and -70 make them slant.
    for (const float degrees : {0.0f, 20.0f, -70.0f, 180.0f}) {
        const auto painted = paint(quick, degrees);
        // Four corners for the part and four for the glyph: neither was cut.
        EXPECT_EQ(painted.first.size(), 8u) << degrees;
        EXPECT_EQ(painted, paint(slow, degrees)) << degrees;
    }
}

TEST(Painter, GivesEachPolygonOfABatchTrianglesOfItsOwnCorners)
{
    // Solid shapes that share a batch, one of them cut by the mask into more than four corners.
    struct Shape {
        Rect area;
        Color color;
        // The green one spans 250 to 350 and loses the half beyond 300. The white one is centred
        // on the mask's corner, so a 20 by 20 square of it is inside, of which the rounding keeps
        // 310.58.
        float painted;
    };
    const Shape shapes[] = {
        {{110, 110, 50, 50}, Color::Red(), 2500},
        {{250, 150, 100, 50}, Color::Green(), 2500},
        {{150, 250, 20, 20}, Color::Blue(), 400},
        {{280, 280, 40, 40}, Color::White(), 400 - 400 * (1 - 3 * std::sin(15 * kDegToRad))},
    };
    const Region clip = Masked({kMask}, 20);
    DrawList list;
    Painter painter(list, 1);
    painter.Begin({Projection(Mat4(1)), &clip});
    for (const Shape& shape : shapes)
        painter.Fill(shape.area, shape.color);
    painter.Flush();

    ASSERT_EQ(list.Batches().size(), 1u);
    const DrawList::Batch& batch = list.Batches()[0];
    // More than 16 corners prove that the mask cut a shape, without which the test would say
    // nothing about polygons. Were the cut one to have 8, the 20 vertices would need 3 * (20 - 2 *
    // 4) = 36 indices.
    EXPECT_GT(batch.vertices.size(), 4 * std::size(shapes));
    // A polygon of n corners makes n - 2 triangles.
    ASSERT_EQ(batch.indices.size(), 3 * (batch.vertices.size() - 2 * std::size(shapes)));
    std::vector<float> painted(std::size(shapes));
    for (std::size_t i = 0; i < batch.indices.size(); i += 3) {
        const auto corner = [&](std::size_t k) { return batch.vertices.at(batch.indices[i + k]); };
        // The colour tells which shape a triangle belongs to. The comparison is exact, so a shape
        // added here needs a colour of its own whose channels are whole numbers once multiplied by
        // 255.
        const auto shape = std::ranges::find_if(shapes, [&](const Shape& s) {
            return s.color.r * 255 == corner(0).color[0] && s.color.g * 255 == corner(0).color[1] &&
                   s.color.b * 255 == corner(0).color[2];
        });
        // Must stop the test here, as the end iterator would index past the last element of
        // painted below.
        ASSERT_NE(shape, std::end(shapes)) << i;
        // A triangle that took a corner from its neighbour in the batch would mix two colours.
        EXPECT_EQ(corner(1).color, corner(0).color) << i;
        EXPECT_EQ(corner(2).color, corner(0).color) << i;
        const Vec2 ab = Vec2(corner(1).position) - Vec2(corner(0).position);
        const Vec2 ac = Vec2(corner(2).position) - Vec2(corner(0).position);
        painted[shape - std::begin(shapes)] += std::abs(ab.x * ac.y - ab.y * ac.x) / 2;
    }
    for (std::size_t i = 0; i < std::size(shapes); ++i)
        EXPECT_NEAR(painted[i], shapes[i].painted, 0.01f) << i;
}

TEST(Painter, CutsAShapeThatItCutBeforeAsItDidAndAnyOtherAnew)
{
    Region clip = Masked({kMask}, 20);
    // List and painter are new in each call; the clip, captured by reference, is what the calls
    // share, and its later narrowing reaches them too.
    const auto paint = [&](const Rect& area, Color color) {
        DrawList list;
        Painter painter(list, 1);
        painter.Begin({Projection(Mat4(1)), &clip});
        painter.Fill(area, color);
        painter.Flush();
        std::vector<std::pair<Vec2, std::array<std::uint8_t, 4>>> corners;
        for (const DrawList::Batch& batch : list.Batches()) {
            for (const DrawList::Vertex& vertex : batch.vertices)
                corners.emplace_back(vertex.position, vertex.color);
        }
        return corners;
    };
    // Across a rounded corner, where the edges cut it.
    const Rect corner{270, 270, 60, 60};
    const auto first = paint(corner, Color::Red());
    ASSERT_GT(first.size(), 4u);
    EXPECT_EQ(paint(corner, Color::Red()), first);
    // Another colour, or another place, is another shape.
    const auto green = paint(corner, Color::Green());
    ASSERT_EQ(green.size(), first.size());
    // A new colour must leave the cut's geometry alone and still reach its corners, so positions
    // and colours are checked apart.
    for (std::size_t i = 0; i < green.size(); ++i) {
        EXPECT_EQ(green[i].first, first[i].first) << i;
        EXPECT_EQ(green[i].second, (std::array<std::uint8_t, 4>{0, 255, 0, 255})) << i;
    }
    // From 280 on, a 20 by 20 square lies inside the mask, less the rounding: 1200 * sin 15° =
    // 310.58. The cut of the first place, from 270 on, would give 900 - 89.42 = 810.58.
    const Painted moved = PaintThrough(clip, {280, 280, 60, 60});
    EXPECT_NEAR(moved.area, 1200 * std::sin(15 * kDegToRad), 0.01f);
    // A clip narrowed further cuts what it cut before by its new edges too.
    clip.Intersect({100, 100, 180, 180}, 0, Projection(Mat4(1)));
    // The new mask ends at 280, whereas corners left over from the earlier cut would reach 300.
    for (const auto& [position, color] : paint(corner, Color::Red()))
        EXPECT_LE(Screen::FlipY(position).x, 280) << position.x;
}

// A box that reaches inside a region may touch it, and one beside it, or only in a rounded corner's cut, does not.
TEST(Region, MayBeTouchedOnlyByABoxThatReachesInside)
{
    // The inner box of a rectangle's own region is the rectangle itself.
    const Region square = Region::Of(kMask);
    // The radius of 40 clears the small box in the corner: its nearest point, (105, 105), is 49.5
    // from the arc's centre at (140, 140).
    const Region rounded = Masked({kMask}, 40);
    const struct {
        std::string_view what;
        const Region& region;
        // Sharing a border is not touching: the box at x 300 starts just where the mask ends.
        Rect box;
        bool touches;
    } cases[] = {
        {"over the middle", square, {150, 150, 10, 10}, true},
        {"over one side", square, {290, 150, 30, 10}, true},
        {"against a side", square, {300, 150, 30, 10}, false},
        {"against the bottom", square, {150, 90, 10, 10}, false},
        {"beside a corner", square, {80, 80, 19, 19}, false},
        {"around it", square, {0, 0, 500, 500}, true},
        {"over the middle of the rounded", rounded, {150, 150, 10, 10}, true},
        {"in a cut corner", rounded, {101, 101, 4, 4}, false},
        {"over a straight side of the rounded", rounded, {295, 150, 30, 10}, true},
    };
    for (const auto& [what, region, box, touches] : cases)
        EXPECT_EQ(region.MayTouch(box), touches) << what;
}

/// A page of its own, which draws in a batch of its own.
Brush PageBrush()
{
    // A new sprite and texture for each call keep two such brushes apart, though both are empty.
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<Texture>();
    return {Brush::Kind::Page, sprite};
}

TEST(DrawList, PutsEachShapeInTheEarliestBatchThatKeepsTheOrderOfWhatOverlaps)
{
    const Brush a = PageBrush();
    const Brush b = PageBrush();
    const Brush solid;
    // Each shape is a square of corners numbered by the shape, and names the batch that it ends in.
    struct Shape {
        const Brush* brush;
        Vec2 at;
        float side;
        // An index into the finished list. The solid shape is added eighth and yet its batch comes
        // out first, so the pages start at 1.
        std::size_t batch;
    };
    // The small a at (6, 6) lies over the first b, which spans 5 to 15, so it cannot join the a
    // batch below and opens batch 3. The b at (0, 0) overlaps only the first a and joins batch 2
    // above it.
    const Shape shapes[] = {
        {&a, {0, 0}, 10, 1},     {&b, {5, 5}, 10, 2},         {&a, {100, 100}, 10, 1},
        {&b, {200, 200}, 10, 2}, {&a, {6, 6}, 2, 3},          {&a, {300, 300}, 10, 1},
        {&b, {0, 0}, 1, 2},      {&solid, {500, 500}, 10, 0}, {&a, {400, 400}, 10, 1},
    };
    DrawList list;
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        const Shape& shape = shapes[i];
        // The shape's number travels in the red channel.
        const auto color = static_cast<std::uint8_t>(i);
        std::vector<DrawList::Vertex> corners;
        for (const Vec2& corner : CornersOf({shape.at.x, shape.at.y, shape.side, shape.side}))
            corners.push_back({corner, {color, 0, 0, 255}, {}});
        list.Add(*shape.brush, corners, std::array{0, 1, 2, 0, 2, 3});
    }

    const auto batches = list.Batches();
    ASSERT_EQ(batches.size(), 4u);
    // Counts the shapes already matched in each batch: those that share one must lie there in the
    // order they were added.
    std::vector<std::size_t> seen(batches.size());
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        const Shape& expected = shapes[i];
        const DrawList::Batch& batch = batches[expected.batch];
        ASSERT_LT(seen[expected.batch], batch.shapes.size()) << i;
        const std::size_t index = seen[expected.batch]++;
        EXPECT_TRUE(batch.brush.Matches(*expected.brush)) << i;
        EXPECT_EQ(batch.boxes[index], Vec4(expected.at, expected.at + expected.side)) << i;
        // Every triangle of the shape reaches its own corners, wherever in the batch they went.
        const DrawList::Shape& placed = batch.shapes[index];
        ASSERT_EQ(placed.indexCount, 6u) << i;
        for (std::size_t k = placed.firstIndex; k < placed.firstIndex + placed.indexCount; ++k) {
            const auto vertex = static_cast<std::size_t>(batch.indices[k]);
            EXPECT_GE(vertex, placed.firstVertex) << i;
            EXPECT_EQ(batch.vertices.at(vertex).color[0], i) << i;
        }
    }
    // Nothing may be left over that the loop above did not match.
    for (std::size_t batch = 0; batch < batches.size(); ++batch) {
        EXPECT_EQ(seen[batch], batches[batch].shapes.size()) << batch;
        EXPECT_EQ(batches[batch].vertices.size(), 4 * seen[batch]) << batch;
    }
}

TEST(DrawList, WritesAShapeWhereItsFirstPartGoesAndMovesItOnlyWhereTheRestOverlapsMore)
{
    const Brush a = PageBrush();
    const Brush b = PageBrush();
    // Each shape is written as squares of corners numbered by the shape, the first of which is handed to Open.
    struct Shape {
        const Brush* brush;
        std::vector<Rect> parts;
        std::size_t batch;
        /// Whether it stays where it was written.
        bool inPlace;
    };
    // The third shape opens in batch 0, but its second part, 8 to 12, overlaps the b square at 5
    // to 15 in batch 1, so Close has to move it up.
    const Shape shapes[] = {
        {&a, {{0, 0, 10, 10}}, 0, true},
        {&b, {{5, 5, 10, 10}}, 1, true},
        // Apart from everything at first, then over the shape of b: above it, in a batch of its own.
        {&a, {{100, 100, 10, 10}, {8, 8, 4, 4}}, 2, false},
        {&a, {{200, 200, 10, 10}, {210, 200, 10, 10}}, 0, true},
        {&b, {{300, 300, 10, 10}}, 1, true},
        // Over the shape of a above b only by its second part: after it, first in a new batch, then in that one.
        {&b, {{400, 400, 10, 10}, {100, 100, 2, 2}}, 3, false},
        {&b, {{500, 500, 10, 10}, {9, 9, 1, 1}}, 3, false},
    };
    DrawList list;
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        const Shape& shape = shapes[i];
        std::vector<DrawList::Vertex> corners;
        for (const Vec2& corner : CornersOf(shape.parts[0]))
            corners.push_back({corner, {static_cast<std::uint8_t>(i), 0, 0, 255}, {}});
        DrawList::Batch& batch = list.Open(*shape.brush, BoxAround(corners));
        const std::size_t firstVertex = batch.vertices.size();
        for (const Rect& part : shape.parts) {
            // Whoever writes into an opened batch counts indices from the batch's start, not from
            // the shape's as with Add, hence the base.
            const int base = static_cast<int>(batch.vertices.size());
            for (const Vec2& corner : CornersOf(part))
                batch.vertices.push_back({corner, {static_cast<std::uint8_t>(i), 0, 0, 255}, {}});
            for (const int index : {0, 1, 2, 0, 2, 3})
                batch.indices.push_back(base + index);
        }
        // Taken after the last push_back, which could have moved the storage. It is only compared,
        // never read through: a shape that Close moved to another batch has another address.
        const DrawList::Vertex* written = &batch.vertices[firstVertex];
        list.Close();

        const auto batches = list.Batches();
        ASSERT_LT(shape.batch, batches.size()) << i;
        const DrawList::Batch& placed = batches[shape.batch];
        ASSERT_FALSE(placed.shapes.empty()) << i;
        EXPECT_TRUE(placed.brush.Matches(*shape.brush)) << i;
        const DrawList::Shape& last = placed.shapes.back();
        EXPECT_EQ(&placed.vertices[last.firstVertex] == written, shape.inPlace) << i;
        ASSERT_EQ(last.indexCount, 6 * shape.parts.size()) << i;
        for (std::size_t k = last.firstIndex; k < last.firstIndex + last.indexCount; ++k)
            EXPECT_EQ(placed.vertices.at(static_cast<std::size_t>(placed.indices[k])).color[0], i) << i;
    }
    EXPECT_EQ(list.Batches().size(), 4u);
}

TEST(DrawList, AShapeApartFromWhatLiesAboveItsBatchOnAnySideJoinsIt)
{
    const Brush a = PageBrush();
    const Brush b = PageBrush();
    const auto square = [](Vec2 at) {
        std::vector<DrawList::Vertex> corners;
        for (const Vec2& corner : CornersOf({at.x, at.y, 10, 10}))
            corners.push_back({corner, {}, {}});
        return corners;
    };
    constexpr std::array<int, 6> kTwoTriangles{0, 1, 2, 0, 2, 3};
    // Beside the square of b on each side, some touching it; then one over it, which needs a batch of its own.
    const std::pair<Vec2, std::size_t> cases[] = {
        {{-20, 0}, 2}, {{20, 0}, 2},  {{0, -20}, 2}, {{0, 20}, 2}, {{-10, 3}, 2},
        {{10, -3}, 2}, {{3, -10}, 2}, {{-3, 10}, 2}, {{9, 9}, 3},
    };
    // The third square can join the first one's batch only if it is clear of b. At (10, -3) it
    // shares just a border with b and joins; at (9, 9) it covers one pixel of it and needs a third
    // batch.
    for (const auto& [at, batches] : cases) {
        DrawList list;
        list.Add(a, square({0, 0}), kTwoTriangles);
        list.Add(b, square({0, 0}), kTwoTriangles);
        list.Add(a, square(at), kTwoTriangles);
        EXPECT_EQ(list.Batches().size(), batches) << at.x << ' ' << at.y;
    }
}

} // namespace
} // namespace engine
