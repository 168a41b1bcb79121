/*
 * Checks the helpers for directions, rectangles and strings, and the filters for typed text. The
 * Gfx and FontFilter tests are plain ones without a scene; those of the shared TextFilters need
 * the UI fixture, as the chat filter's word lists live on a scene node.
 */
#include "content/Locale.h"
#include "engine/core/Json.h"
#include "tests/ui/UIFixture.h"
#include "ui/Gfx.h"
#include "ui/text/TextFilters.h"

namespace {

using HelpersTest = UIFixture;

TEST(GfxTest, DirectionsRunClockwiseFromUp)
{
    EXPECT_NEAR(Gfx::DirToVec2(90).x, 1, 1e-6);
    // Angles are in degrees with up as 0 and right as 90; left comes back as -90 and not as 270.
    EXPECT_NEAR(GfxExt::ToDir(Vec2(-1, 0)), -90, 1e-4);
    EXPECT_NEAR(GfxExt::Rotate({0, 1}, 90).x, 1, 1e-6);
    EXPECT_NEAR((Gfx::DirToQuat(90) * Vec3(0, 1, 0)).x, 1, 1e-6);

    const Rect rect{0, 0, 100, 50};
    // From the centre (50, 25) the diagonal meets the top edge after 25 units, at (75, 50). The
    // length of the direction does not matter, and a zero direction gives the centre.
    EXPECT_EQ(GfxExt::CalcEdgePos(rect, {1, 1}), Vec2(75, 50));
    EXPECT_EQ(GfxExt::CalcEdgePos(rect, {-3, 0}), Vec2(0, 25));
    EXPECT_EQ(GfxExt::CalcEdgePos(rect, {0, 0}), Vec2(50, 25));
}

TEST(GfxTest, StringRemovals)
{
    // Removal repeats until nothing matches: "aabbc" becomes "abc" and then "c". The empty pattern
    // is passed over.
    EXPECT_EQ(GfxExt::RemoveAll("aabbc", {"", "ab"}), "c");
    EXPECT_EQ(GfxExt::RemoveRange("a<b>c", "<", ">"), "ac");
    // A missing end, a missing start and an end that comes before the start each leave the text as
    // it is.
    for (const char* untouched : {"a<b", "a>b<c>", "a>b"})
        EXPECT_EQ(GfxExt::RemoveRange(untouched, "<", ">"), untouched);
}

TEST(FontFilterTest, KeepsSinglesAndRangesAndDropsBrokenBytes)
{
    FontFilter filter;
    filter.Load(Json::parse(R"({"data": [65, [97, 122], [66, 70], 128512]})"));
    // 128512 is U+1F600, so that emoji stays and U+20000 goes. The literal is split because B is a
    // hex digit and would otherwise become part of the \xff escape.
    EXPECT_EQ(filter.Filter("Ab1c\xff"
                            "B\U0001F600\U00020000"),
              "Abc\U0001F600");
    // A single character that is not allowed comes back as 0.
    EXPECT_EQ(filter.Filter(U'1'), U'\0');
}

TEST_F(HelpersTest, TheChatFilterFollowsTheLanguageAndRefusesAllWithoutItsWordLists)
{
    // The filters live for the run, and their word lists in the scene that an earlier test destroyed: the test has
    // filters of its own.
    TextFilters::self.Reset();
    const BadWordFilter& filter = *TextFilters::self->GetFilter<BadWordFilter>(TextFilters::kChatFilter);
    // Raising the event swaps the word list inside the same filter object, so the reference taken
    // above stays valid.
    Locale::sOnLocaleLoaded.Raise("fr-FR");
    EXPECT_EQ(filter.Filter("merde shit"), "***** shit");
    Locale::sOnLocaleLoaded.Raise("en-US");
    EXPECT_EQ(filter.Filter("merde shit"), "merde ****");

    Node::FindInScene("ChatFilter")->Destroy();
    // Without its lists the filter refuses everything: even a harmless word is replaced and counts
    // as a match.
    EXPECT_EQ(filter.Filter("hello"), "---");
    EXPECT_TRUE(filter.Contains("hello"));
}

TEST_F(HelpersTest, OnlyKnownFiltersOfTheRightClassAreHandedOut)
{
    const LogCapture log;
    TextFilters::self->LoadFilter(R"({"name": "Odd", "type": "Sieve"})");
    EXPECT_EQ(log.Count("Unknown TextFilter type 'Sieve' for filter 'Odd'"), 1);
    // A filter of unknown type is logged and not kept, so its name cannot be found. The chat
    // filter exists but is of another class, which throws as well.
    EXPECT_THROW(TextFilters::self->GetFilter<FontFilter>("Odd"), std::runtime_error);
    EXPECT_THROW(TextFilters::self->GetFilter<FontFilter>(TextFilters::kChatFilter), std::runtime_error);
}

} // namespace
