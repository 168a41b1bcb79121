/*
 * Checks where rectangles end up under anchors, insets, aspect ratios and layout groups, and that
 * sizes and screen points stay right as the tree changes. Most tests build a small tree from
 * markup and compare places within the parent, counted from its top left corner. No frame is
 * stepped here, so sizes must be up to date whenever they are read.
 */
#include "engine/widgets/Layout.h"

#include "engine/widgets/Text.h"
#include "tests/engine/widgets/WidgetTest.h"

namespace engine {
namespace {

class LayoutTest : public WidgetTest {
protected:
    /// Checks a rectangle's left, top, width and height within its parent.
    void ExpectPlace(std::string_view path, Vec4 expected) const
    {
        const Node& node = RT(path).GetNode();
        const Rect own = RT(path).GetRect();
        const Rect parent = RectTransform::Of(node.ParentNode())->GetRect();
        // Local positions join the two pivots and count upwards, so both rectangles' own offsets
        // are taken in and the height is flipped. A 200 by 100 parent with pivot 0.2, 0.9 spans
        // -40 to 160 and -90 to 10; a centred 40 by 20 child with a middle pivot sits at 60, -40,
        // which gives left 60 - 20 + 40 = 80 and top 10 + 40 - 10 = 40.
        const Vec4 place(node.LocalPosition().x + own.x - parent.x,
                         parent.Max().y - node.LocalPosition().y - own.Max().y, own.Size());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(place[i], expected[i], 0.01f) << path << ", number " << i;
    }
};

TEST_F(LayoutTest, AnchorsPlaceARectangle)
{
    // A named anchor brings a matching pivot, unless one is given: with its pivot in the middle,
    // the rectangle at the right edge starts at 180 and hangs half outside. Four insets are left,
    // top, right and bottom, so 1 2 3 4 leaves 196 by 94; two are horizontal and vertical. Four
    // anchor numbers are the least and greatest fractions, counted from the bottom left.
    const std::pair<std::string, Vec4> cases[] = {
        {R"(size="40 20")", {80, 40, 40, 20}},
        {R"(anchor="top-left" size="40 20" x="5" y="-6")", {5, 6, 40, 20}},
        {R"(anchor="bottom" size="40 20" y="8")", {80, 72, 40, 20}},
        {R"(pivot="0.5 0.5" anchor="right" size="40 20")", {180, 40, 40, 20}},
        {R"(inset="1 2 3 4" anchor="fill")", {1, 2, 196, 94}},
        {R"(anchor="fill" inset="10 5" pivot="0 1")", {10, 5, 180, 90}},
        {R"(size="50 50" anchor="fill")", {0, 0, 200, 100}},
        {R"(anchor="fill-top" inset="10" height="30")", {10, 10, 180, 30}},
        {R"(anchor="0.25 0 0.5 0.5")", {50, 50, 50, 50}},
        {R"(anchor="fill-x" with="Aspect" ratio="4")", {0, 25, 200, 50}},
        {R"(with="Aspect" ratio="1" mode="Cover")", {0, -50, 200, 200}},
    };
    for (const auto& [attributes, place] : cases) {
        SCOPED_TRACE(attributes);
        // The parent's pivot is off centre to show that it does not shift the children.
        Show(R"(<Rect name="P" size="200 100" pivot="0.2 0.9"><Rect name="A" )" + attributes + "/></Rect>");
        ExpectPlace("P/A", place);
    }
}

TEST_F(LayoutTest, GroupsPlaceTheirChildren)
{
    // Spacing 10 makes a row of 140, centred from 30, so the last child starts at 130. With flex
    // the first child takes the 70 left over, and the last starts at 110 + 5 + 40 + 5 = 160. The
    // fitted column is 3 * 20 + 2 * 2 + 2 * 7 = 78 high. Two grid cells of 95 with 10 between them
    // just fill 200, so the third opens a second row at 34.
    const struct {
        std::string group;
        std::string first;
        Vec4 last;
        Vec2 size{200, 100};
    } cases[] = {
        {R"(with="Row" spacing="10")", "", {130, 40, 40, 20}},
        {R"(with="Row" align="BottomLeft" padding="4")", "", {84, 76, 40, 20}},
        {R"(with="Row" align="Left")", R"(active="false")", {40, 40, 40, 20}},
        {R"(with="Row" align="Left")", R"(ignoreLayout="true")", {40, 40, 40, 20}},
        {R"(with="Row" spacing="5")", R"(flex="1")", {160, 40, 40, 20}},
        {R"(with="Row" spacing="10" expand="true" stretch="true")", "", {140, 0, 60, 100}},
        {R"(with="Column" spacing="2" padding="3 7" stretch="true" fit="Height")", "", {3, 51, 194, 20}, {200, 78}},
        {R"(with="Row" spacing="2" padding="1" fit="Both")", "", {85, 1, 40, 20}, {126, 22}},
        {R"(with="Grid" cell="95 30" spacing="10 4" fit="Height")", "", {0, 34, 95, 30}, {200, 64}},
        {R"(with="Grid" cell="30 30" columns="1" align="TopRight")", "", {170, 60, 30, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group + c.first);
        // The group is inactive, yet its layout must come out in full.
        Show(R"(<Rect name="G" size="200 100" active="false" )" + c.group + R"(><Rect size="40 20" )" + c.first +
             R"(/><Rect size="40 20"/><Rect name="Last" size="40 20"/></Rect>)");
        ExpectPlace("G/Last", c.last);
        EXPECT_EQ(RT("G").Size(), c.size);
    }
}

TEST_F(LayoutTest, SizesFollowEveryChangeWithoutAFrameAlsoWhileHidden)
{
    Show(R"(<Rect name="Popup" size="600 400" active="false">
              <Column name="List" anchor="fill-top" fit="Height" stretch="true">
                <Column name="Row" fit="Height" stretch="true"><Text name="Text" fit="Height" fontSize="20"/></Column>
              </Column>
            </Rect>)");
    // A line is 24 high at size 20; rounding takes up small errors. The height is read anew at
    // each call.
    const auto lines = [&] { return std::round(RT("Popup/List").Height() / 24); };
    const Ref<Node> row = canvas->Find("Popup/List/Row");
    EXPECT_EQ(lines(), 0);
    row->Find<Text>("Text")->SetText("wrapping words wrapping words");
    EXPECT_EQ(lines(), 1);
    RT("Popup").SetSize({160, 400});
    EXPECT_EQ(lines(), 2);
    row->Find<Text>("Text")->SetFontSize(40);
    EXPECT_EQ(lines(), 8) << "four lines of twice the height";
    row->Find<Text>("Text")->SetFontSize(20);
    EXPECT_EQ(lines(), 2);
    const Ref<Node> copy = row->Clone(row->Parent());
    EXPECT_EQ(lines(), 4);
    copy->SetAsFirstSibling();
    // The copy's two lines now come first and push the row down by 48.
    ExpectPlace("Popup/List/Row", {0, 48, 160, 48});
    copy->SetActive(false);
    EXPECT_EQ(lines(), 2);
    row->Destroy();
    // Only the hidden copy is left, which takes no room.
    EXPECT_EQ(lines(), 0);
}

TEST_F(LayoutTest, AStretchedSizeFollowsWhicheverParentItHasNow)
{
    Show(R"(<Rect name="P" size="200 100"><Rect name="S" anchor="fill" inset="10"/></Rect><Node name="N"/>)");
    RectTransform& stretched = RT("P/S");
    EXPECT_EQ(stretched.Size(), Vec2(180, 80));
    // The size is kept as a difference from the parent's, here -20 each way for an inset of 10, so
    // a parent of 60 by 40 gives 40 by 20.
    stretched.GetNode().SetParent(canvas->Find("N"), Keep::Local);
    EXPECT_EQ(stretched.Size(), Vec2(-20)) << "a parent without a rectangle has no room to give";
    const Ref<RectTransform> added = canvas->Find("N")->Add<RectTransform>();
    added->SetSizeDelta({60, 40});
    EXPECT_EQ(stretched.Size(), Vec2(40, 20));
    added->Destroy();
    EXPECT_EQ(stretched.Size(), Vec2(-20));
}

TEST_F(LayoutTest, PositionsAndScreenPointsAgree)
{
    Show(
        R"(<Rect name="P" anchor="top-right" size="200 100" scale="2"><Rect name="A" anchor="left" size="10 10"/></Rect>)");
    RectTransform& rect = RT("P/A");
    // The left anchor puts the pivot in the middle of the left edge, so that point lands on 100,
    // 200.
    rect.GetNode().SetPosition(rect.ScreenToWorld({100, 200}));
    EXPECT_NEAR(rect.ScreenRect().x, 100, 0.01f);
    EXPECT_NEAR(rect.ScreenRect().Center().y, 200, 0.01f);
    // The parent's scale doubles the width of 10, so the right edge lies at 120 or just beyond,
    // but short of 125.
    EXPECT_TRUE(rect.ContainsScreenPoint({120, 200}));
    EXPECT_FALSE(rect.ContainsScreenPoint({125, 200}));
}

} // namespace
} // namespace engine
