/*
 * Writes small CSV tables to a temporary folder, has tools::ReadDesign turn them into a design and
 * checks the rows or the error that comes out. Every test goes through Read, which maps table
 * names without an extension to file text; Where then picks cells out of a table. The build date
 * is passed in as a fixed day, so the expected dates hold whenever the tests run.
 */
#include "tools/common/DesignTables.h"
#include "engine/core/Files.h"
#include "engine/scene/Markup.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

namespace {

using engine::DateTime;
using testing::ElementsAre;

using Files = std::map<std::string, std::string>;

/// A Wednesday.
const DateTime kToday = DateTime::From(2030, 1, 2);

tools::Design Read(const Files& files, DateTime today = kToday)
{
    const TempFolder folder;
    for (const auto& [table, text] : files)
        EXPECT_TRUE(engine::ReplaceFile(folder / (table + ".csv"), text));
    return tools::ReadDesign(folder.Path(), today);
}

/// The column of each row in which another column reads as given.
std::vector<int> Where(const tools::DesignTable& table, const char* column, const char* other, const std::string& value)
{
    std::vector<int> found;
    for (const auto& row : table.rows) {
        // The value may be the cell's text or its number in decimal, so "1" finds a numeric
        // stage_id and "2029-12-30" a date.
        if (table.Text(row, other) == value || std::to_string(table.Int(row, other)) == value)
            found.push_back(table.Int(row, column));
    }
    return found;
}

TEST(DesignTablesTest, ListsAndRangesStandForEveryCombination)
{
    const auto design = Read({{"stage_round_boss", "stage_id,boss_id,round\n1|3,62,10..1000/400\n1,9,20\n"}});
    const auto& table = design.at("stage_round_boss");
    // 10..1000/400 gives 10, 410 and 810, as 1210 would pass the end. The stage varies slower than
    // the round, so stage 3 gets ids 4 to 6, and round 20 of the second line comes after them all.
    EXPECT_THAT(Where(table, "round", "stage_id", "1"), ElementsAre(10, 410, 810, 20));
    EXPECT_THAT(Where(table, "id", "stage_id", "3"), ElementsAre(4, 5, 6));
    // One file was written, yet the design holds every known table.
    EXPECT_EQ(design.size(), 59u);
}

TEST(DesignTablesTest, DatesFollowTheBuildAndCalendarsDoNot)
{
    const Files files{{"occasions", "id,start,end\n13,week-1,week+13\n"},
                      {"multiplayer_boss_schedule", "resource_id,date\n19,daily\n3,daily\n35,daily\n"},
                      {"login_incentives", "start_date\nmonthly\n"},
                      {"login_incentive_rewards", "login_incentive_id,quantity\n1,20\n1,5\n"}};
    const auto now = Read(files);
    // The week of Wednesday 2 January starts on Monday 31 December: one day before it is the 30th,
    // 13 days after it is 13 January.
    EXPECT_THAT(Where(now.at("occasions"), "id", "start", "2029-12-30"), ElementsAre(13));
    EXPECT_THAT(Where(now.at("occasions"), "id", "end", "2030-01-13"), ElementsAre(13));

    const auto bossOn = [](const tools::Design& design, const char* day) {
        return Where(design.at("multiplayer_boss_schedule"), "resource_id", "date", day).at(0);
    };
    EXPECT_NE(bossOn(now, "2039-05-05"), bossOn(now, "2039-05-06"));
    // 400 is not a multiple of the three bosses, so a rotation counted from the build day would
    // show another boss here.
    EXPECT_EQ(bossOn(now, "2039-05-05"), bossOn(Read(files, kToday.AddDays(400)), "2039-05-05"));

    const int month = Where(now.at("login_incentives"), "id", "start_date", "2035-07-01").at(0);
    EXPECT_THAT(Where(now.at("login_incentive_rewards"), "quantity", "login_incentive_id", std::to_string(month)),
                ElementsAre(20, 5));
}

TEST(DesignTablesTest, FaultsNameTheirFileAndLine)
{
    const std::vector<std::array<std::string, 3>> cases{
        {"heroes", "id,health\n1,2\n2,lots\n", "heroes.csv:3: health"},
        {"heroes", "id,mana\n1,2\n", "heroes.csv:1: the table heroes has no column \"mana\""},
        {"heroes", "id\n1..3\n\n2\n", "heroes.csv:4: the id 2 is taken"},
        {"heroes", "id\n5..1\n", "heroes.csv:2: id"},
        {"occasions", "start,end\n2030-02-30,week\n", "occasions.csv:2: start"},
        {"villains", "id\n", "villains.csv:1:"},
    };
    for (const auto& fault : cases) {
        EXPECT_THAT(
            [&] {
                Read({{fault[0], fault[1]}});
            },
            testing::ThrowsMessage<engine::ContentError>(testing::HasSubstr(fault[2])));
    }
}

} // namespace
