/*
 * Turns the design's CSV files into typed rows. ReadDesign starts with an empty table for each one
 * in the schema, then fills those that have a file: each line becomes one row per combination of
 * its cells' values, and rows without an id get one. Once all files are read, tables that repeat
 * daily or monthly are spread over real dates, and login rewards are copied to match. The given
 * day settles relative weeks and the calendar's span, so no step reads the clock.
 */
#include "tools/common/DesignTables.h"

#include "content/design/SQL.h"
#include "engine/core/Strings.h"
#include "tools/common/Csv.h"

#include <fmt/core.h>

#include <algorithm>
#include <set>

namespace tools {
namespace {

using namespace engine;
using platform::sqlite::Column;
using platform::sqlite::Parameter;
using platform::sqlite::Parameters;

// A column counts as a date by its name alone, so a text column given one of these names must hold
// a date.
constexpr std::array<std::string_view, 6> kDateColumns{"date", "start_date", "start", "end", "starts_at", "ends_at"};
constexpr const char* kDaily = "daily";
constexpr const char* kMonthly = "monthly";
constexpr int kCalendarYearsAhead = 10;
// Limits each range between bars by its width, before any value is stored.
constexpr int kLongestRange = 100'000;

/// What is wrong with a cell; the reader adds the file, line and column.
using BadCell = std::invalid_argument;

std::string DayText(DateTime day)
{
    return day.ToString("yyyy-MM-dd");
}

template <class Number>
Number ReadNumber(std::string_view text)
{
    const std::optional<Number> number = ParseNumber<Number>(text);
    if (!number)
        throw BadCell(std::is_integral_v<Number> ? "no integer" : "no number");
    return *number;
}

/// "3|5", "1..10" and "10..1000/400", also mixed.
Parameters ReadIntegers(std::string_view text)
{
    Parameters values;
    for (const std::string& part : Split(text, '|')) {
        const auto [range, stepText] = SplitOnce(part, '/');
        const std::size_t dots = range.find("..");
        // Held in 64 bits so that neither last - first nor the final value += step can overflow,
        // even for the full span of int.
        const std::int64_t first = ReadNumber<int>(range.substr(0, dots));
        // A single number is a range of one. Without dots, substr(0, npos) is the whole part.
        const std::int64_t last = dots == std::string_view::npos ? first : ReadNumber<int>(range.substr(dots + 2));
        const int step = stepText.empty() ? 1 : ReadNumber<int>(stepText);
        // A step below 1 would keep the loop from ending.
        if (last < first || step < 1 || last - first > kLongestRange)
            throw BadCell("no ascending range of a sensible length");
        // "10..1000/400" gives 10, 410 and 810; the end is included only if a step lands on it.
        for (std::int64_t value = first; value <= last; value += step)
            values.emplace_back(value);
    }
    return values;
}

std::string ReadDate(std::string_view text, DateTime today)
{
    constexpr std::string_view kWeek = "week";
    if (text.starts_with(kWeek)) {
        // Turns a week that starts with Sunday as 0 into days since Monday: Wednesday, 3, becomes
        // 2.
        const int sinceMonday = (today.DayOfWeek() + 6) % 7;
        // "week" is the Monday of the current week. On a Wednesday "week7" adds 7 - 2 = 5 days and
        // gives the next Monday.
        const int days = text == kWeek ? 0 : ReadNumber<int>(text.substr(kWeek.size()));
        return DayText(today.AddDays(days - sinceMonday));
    }
    // The two period words pass unchanged; SpreadCalendar looks for them later.
    if (text != kDaily && text != kMonthly && !DateTime::ParseDate(text))
        throw BadCell("no date");
    return std::string(text);
}

bool IsDate(const Column& column)
{
    return std::ranges::find(kDateColumns, column.name) != kDateColumns.end();
}

/// The values that one cell stands for.
Parameters ReadCell(const Column& column, const std::string& text, DateTime today)
{
    // Comes before the integer case so that an empty id becomes null, not 0. NumberRows fills in
    // the null ids.
    if (text.empty() && (column.nullable || column.name == "id"))
        return {Parameter()};
    // An empty cell gives one 0, not an empty list, which would leave the line without any rows.
    if (std::holds_alternative<int*>(column.field))
        return text.empty() ? Parameters{0} : ReadIntegers(text);
    if (std::holds_alternative<float*>(column.field))
        return {text.empty() ? 0.0 : ReadNumber<double>(text)};
    return {IsDate(column) ? ReadDate(text, today) : text};
}

/// A row for each combination of the line's values; the last column changes fastest.
void ReadLine(DesignTable& table, const Csv& csv, const Csv::Row& line, DateTime today)
{
    // Starts with one empty combination, as there must be something to extend.
    std::vector<Parameters> combinations(1);
    // Follows the schema's columns, not the file's, so cells line up with IndexOf. A column that
    // the file lacks reads as empty.
    for (const Column& column : table.columns) {
        const std::string text = csv.Cell(line, column.name);
        Parameters values;
        try {
            values = ReadCell(column, text, today);
        } catch (const BadCell& fault) {
            csv.Fail(line.line, fmt::format("{}: \"{}\" is {}", column.name, text, fault.what()));
        }

        std::vector<Parameters> longer;
        for (const Parameters& start : combinations) {
            // With "1|2" in one column and "5|6" in the next, the result is (1,5), (1,6), (2,5),
            // (2,6).
            for (const Parameter& value : values)
                longer.emplace_back(start).push_back(value);
        }
        combinations = std::move(longer);
    }
    for (Parameters& cells : combinations)
        table.rows.push_back({line.line, std::move(cells)});
}

/// Gives each row without an id the one after the highest so far.
void NumberRows(DesignTable& table, const Csv& csv)
{
    // Holds the ids of the rows so far, not of those further down: two rows without an id followed
    // by an explicit 2 get 1 and 2, and the third row fails. An explicit id on a line that expands
    // to several rows fails in the same way.
    std::set<int> ids;
    for (DesignTable::Row& row : table.rows) {
        if (Parameter& id = row.cells[table.IndexOf("id")]; id == Parameter())
            id = ids.empty() ? 1 : *ids.rbegin() + 1;
        if (!ids.insert(table.Int(row, "id")).second)
            csv.Fail(row.line, fmt::format("the id {} is taken", table.Int(row, "id")));
    }
}

void ReadTable(DesignTable& table, const Csv& csv, DateTime today)
{
    // ReadLine asks only for columns of the schema, so a misspelt header would otherwise pass
    // unnoticed and its cells be lost.
    for (const std::string& column : csv.columns) {
        if (!table.Has(column))
            csv.Fail(1, fmt::format("the table {} has no column \"{}\"", table.name, column));
    }
    for (const Csv::Row& line : csv.rows)
        ReadLine(table, csv, line, today);
    NumberRows(table, csv);
}

/// Replaces the rows that take turns by one for each day or month, and gives the id that each new row was made from.
/// Whose turn it is depends on the date alone, so that a later build goes on where this one would have.
std::vector<int> SpreadCalendar(DesignTable& table, DateTime today)
{
    // The first date column, read in the first row, decides whether the whole table is a calendar.
    // Other tables stay as they are and give no origins.
    const auto date = std::ranges::find_if(table.columns, IsDate);
    const std::string period =
        date == table.columns.end() || table.rows.empty() ? "" : table.Text(table.rows[0], date->name);
    if (period != kDaily && period != kMonthly)
        return {};

    const bool daily = period == kDaily;
    // Sets the authored rows aside, since the new ones are copied from them into the emptied
    // table.
    const std::vector<DesignTable::Row> turns = std::exchange(table.rows, {});
    std::vector<int> origins;
    // Runs from January of last year to the end of the tenth year ahead: a build in 2025 covers
    // 2024 to 2035.
    for (DateTime day = DateTime::From(today.Year() - 1, 1, 1); day.Year() <= today.Year() + kCalendarYearsAhead;
         day = daily ? day.AddDays(1) : day.AddMonths(1)) {
        // Counts days or months from a fixed point, not from the start of the loop. With three
        // monthly rows January 2025 is 2025 * 12 + 1 = 24301, remainder 1, so the second row has
        // its turn.
        const std::int64_t turn = daily ? day.ticks / TimeSpan::kTicksPerDay : day.Year() * 12 + day.Month();
        DesignTable::Row& row = table.rows.emplace_back(turns[turn % std::ssize(turns)]);
        // Must be read before the next line overwrites the id.
        origins.push_back(table.Int(row, "id"));
        // The size already includes the new row, so ids run from 1 without gaps.
        row.cells[table.IndexOf("id")] = table.rows.size();
        row.cells[table.IndexOf(date->name)] = DayText(day);
    }
    return origins;
}

/// Gives each month of the login calendar a copy of the rewards of the line that it was made from.
void SpreadLoginRewards(DesignTable& rewards, const std::vector<int>& origins)
{
    constexpr const char* kOwner = "login_incentive_id";
    // Copies are made from this list because one reward can serve many months: with two calendar
    // lines, each line's rewards return every second month.
    const std::vector<DesignTable::Row> authored = std::exchange(rewards.rows, {});
    for (std::size_t month = 0; month < origins.size(); ++month) {
        for (const DesignTable::Row& reward : authored) {
            if (rewards.Int(reward, kOwner) != origins[month])
                continue;
            DesignTable::Row& row = rewards.rows.emplace_back(reward);
            row.cells[rewards.IndexOf("id")] = rewards.rows.size();
            // SpreadCalendar numbered its rows from 1, so origins[0] belongs to the row with id 1.
            row.cells[rewards.IndexOf(kOwner)] = month + 1;
        }
    }
}

Design EmptyDesign(const std::filesystem::path& folder)
{
    // The columns point into these rows, but only for the types of their fields.
    static SQL::DesignTables samples;
    Design design;
    const auto add = [&](std::string name, platform::sqlite::Columns columns) {
        design[name] = {name, folder / (name + ".csv"), std::move(columns), {}};
    };
    // Visits each sample in the tuple, taking the table's name from its type and the columns from
    // Map.
    std::apply([&](auto&... sample) { (add(std::string(sample.kTable), sample.Map()), ...); }, samples);
    return design;
}

} // namespace

bool DesignTable::Has(std::string_view column) const
{
    return std::ranges::find(columns, column, &Column::name) != columns.end();
}

std::size_t DesignTable::IndexOf(std::string_view column) const
{
    const auto found = std::ranges::find(columns, column, &Column::name);
    // Not a ContentError: ReadTable has already refused unknown columns from a file, so a miss
    // here comes from a name in code.
    if (found == columns.end())
        throw std::out_of_range(fmt::format("{} has no column {}", name, column));
    return found - columns.begin();
}

double DesignTable::Number(const Row& row, std::string_view column) const
{
    const auto& value = row.cells[IndexOf(column)].value;
    // Integers are stored as 64 bits but returned as double, which holds each 32-bit value exactly
    // for Int. Text reads as 0, like a null.
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*integer);
    return std::holds_alternative<double>(value) ? std::get<double>(value) : 0;
}

std::string DesignTable::Text(const Row& row, std::string_view column) const
{
    // A number gives the empty text too, not its digits.
    const auto* text = std::get_if<std::string>(&row.cells[IndexOf(column)].value);
    return text ? *text : std::string();
}

Design ReadDesign(const std::filesystem::path& folder, DateTime today)
{
    Design design = EmptyDesign(folder);
    for (const std::filesystem::path& file : FilesIn(folder, ".csv")) {
        const Csv csv = Csv::Read(file);
        const auto table = design.find(file.stem().string());
        if (table == design.end())
            csv.Fail(1, "there is no design table of this name");
        ReadTable(table->second, csv, today);
    }

    // Waits until all files are read, because spreading the login calendar also rewrites the
    // rewards, which have a table of their own.
    for (auto& [name, table] : design) {
        const std::vector<int> origins = SpreadCalendar(table, today);
        // The calendar's old ids are gone by now, and origins is the only link from its new rows
        // to the authored rewards. Without origins the rewards keep their authored rows.
        if (name == SQL::LoginIncentives::kTable && !origins.empty())
            SpreadLoginRewards(design.at(std::string(SQL::LoginIncentiveRewards::kTable)), origins);
    }
    return design;
}

} // namespace tools
