/*
 * Converts between ticks, calendar dates, Unix seconds and text. The date library does the
 * calendar arithmetic in days from 1970, and kUnixEpoch shifts between that and ticks from year 1.
 * Dates are built through FromUnixSeconds and the addition of a TimeSpan, which stops at the ends
 * of the calendar.
 */
#include "engine/core/DateTime.h"

#include "engine/core/Math.h"

#include <date/date.h>
#include <fmt/core.h>

#include <algorithm>
#include <sstream>

namespace engine {
namespace {

// The 1969 years before 1970 have 1969 * 365 = 718'685 days and 477 leap days.
constexpr int kDaysToUnixEpoch = 719'162;
constexpr DateTime kUnixEpoch{kDaysToUnixEpoch * TimeSpan::kTicksPerDay};

date::year_month_day Calendar(DateTime time)
{
    return date::sys_days(date::days(time.ticks / TimeSpan::kTicksPerDay - kDaysToUnixEpoch));
}

bool Skip(std::istream& in, char expected)
{
    // Peeking again after the end would mark the stream as failed, so good() is asked first; a
    // text may end before any optional part.
    return in.good() && in.peek() == expected && in.ignore();
}

/// Reads "HH:mm[:ss[.fff]]". The library's own "%T" computes with an unset number when the seconds are missing.
TimeSpan ReadClock(std::istream& in)
{
    std::chrono::minutes minutes{};
    double seconds = 0;
    in >> date::parse("%R", minutes);
    // Seconds up to but not including 61 leave room for a leap second. "12:30:15.5" gives 750 * 60
    // + 15.5 = 45015.5 seconds.
    if (Skip(in, ':') && in >> seconds && (seconds < 0 || seconds >= 61))
        in.setstate(std::ios::failbit);
    return TimeSpan::FromSeconds(static_cast<double>(minutes.count()) * 60 + seconds);
}

} // namespace

TimeSpan TimeSpan::FromSeconds(double seconds)
{
    return {std::clamp(ToLong(std::round(seconds * kTicksPerSecond)), -DateTime::kMaxTicks, DateTime::kMaxTicks)};
}

std::string TimeSpan::ToString() const
{
    // The parts are taken from the positive length, since each would otherwise carry its own
    // minus: -90 seconds reads "-00:01:30".
    if (ticks < 0)
        return "-" + (-*this).ToString();
    const std::string days = Days() > 0 ? fmt::format("{}.", Days()) : "";
    return fmt::format("{}{:02}:{:02}:{:02}", days, Hours(), Minutes(), Seconds());
}

DateTime DateTime::From(int year, int month, int day, int hour, int minute, int second)
{
    const date::sys_days days = date::year(year) / month / day;
    return FromUnixSeconds(days.time_since_epoch().count() * 86400.0 + hour * 3600.0 + minute * 60.0 + second);
}

DateTime DateTime::FromUnixSeconds(double seconds)
{
    // The bounds lie outside the calendar but keep the ticks within 64 bits; the additions below
    // cut the result to the calendar. Whole seconds and fraction go separately, as a double cannot
    // hold today's tick counts exactly.
    const double whole = std::floor(std::clamp(seconds, -1e11, 3e11));
    return (kUnixEpoch + TimeSpan{ToLong(whole) * TimeSpan::kTicksPerSecond}).AddSeconds(seconds - whole);
}

std::optional<DateTime> DateTime::Parse(std::string_view text)
{
    std::istringstream in{std::string(text)};
    date::sys_days day;
    in >> date::parse("%4Y-%m-%d", day);
    DateTime time = FromUnixSeconds(day.time_since_epoch().count() * 86400.0);
    if (Skip(in, ' ') || Skip(in, 'T'))
        time = time + ReadClock(in);
    // An offset is taken off to reach UTC: 12:00+02:00 is 10:00. Any failure so far stays in the
    // stream and is tested once at the end, together with leftover text.
    if (Skip(in, '+'))
        time = time - ReadClock(in);
    else if (Skip(in, '-'))
        time = time + ReadClock(in);
    else
        Skip(in, 'Z');
    const bool isWhole = !in.fail() && in.rdbuf()->in_avail() <= 0;
    return isWhole ? std::optional(time) : std::nullopt;
}

std::optional<DateTime> DateTime::ParseDate(std::string_view text)
{
    return text.size() == 10 ? Parse(text) : std::nullopt;
}

int DateTime::DaysInMonth(int year, int month)
{
    return static_cast<int>(unsigned((date::year(year) / month / date::last).day()));
}

int DateTime::Year() const
{
    return int(Calendar(*this).year());
}

int DateTime::Month() const
{
    return static_cast<int>(unsigned(Calendar(*this).month()));
}

int DateTime::Day() const
{
    return static_cast<int>(unsigned(Calendar(*this).day()));
}

std::int64_t DateTime::UnixSeconds() const
{
    // Each side is divided by itself so that moments before 1970 round down: half a second before
    // it gives -1, where dividing the difference would give 0.
    return ticks / TimeSpan::kTicksPerSecond - kUnixEpoch.ticks / TimeSpan::kTicksPerSecond;
}

DateTime DateTime::AddMonths(int months) const
{
    // Months are counted from year 0 with January as 0. For 2024-01-31 plus one month the index is
    // 24289, which gives year 2024 and month 2, and the day is cut from 31 to 29.
    const int index = Year() * 12 + Month() - 1 + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    return From(year, month, std::min(Day(), DaysInMonth(year, month))) + TimeOfDay();
}

std::string DateTime::ToString(std::string_view pattern) const
{
    static constexpr std::pair<std::string_view, std::string_view> kStandard[] = {{"s", "yyyy-MM-ddTHH:mm:ss"},
                                                                                  {"u", "yyyy-MM-dd HH:mm:ssZ"},
                                                                                  {"d", "MM/dd/yyyy"},
                                                                                  {"t", "HH:mm"},
                                                                                  {"T", "HH:mm:ss"},
                                                                                  {"g", "MM/dd/yyyy HH:mm"},
                                                                                  {"G", "MM/dd/yyyy HH:mm:ss"}};
    if (const auto standard =
            std::ranges::find(kStandard, pattern, &std::pair<std::string_view, std::string_view>::first);
        standard != std::end(kStandard))
        pattern = standard->second;

    const int milliseconds = static_cast<int>(ticks % TimeSpan::kTicksPerSecond / 10'000);
    const std::pair<std::string_view, int> parts[] = {{"yyyy", Year()},     {"MM", Month()},  {"dd", Day()},
                                                      {"HH", Hour()},       {"mm", Minute()}, {"ss", Second()},
                                                      {"fff", milliseconds}};
    std::string text(pattern);
    for (const auto& [name, value] : parts) {
        // Only the first place of each name is filled in, padded with zeros to the name's length:
        // month 5 becomes "05". Names are matched anywhere, also inside other words of the
        // pattern.
        if (const auto at = text.find(name); at != std::string::npos)
            text.replace(at, name.size(), fmt::format("{:0{}}", value, name.size()));
    }
    return text;
}

DateTime DateTime::operator+(TimeSpan span) const
{
    std::int64_t sum = 0;
    // On overflow the sum is unusable, so the sign of the span tells which end of the calendar was
    // passed.
    if (__builtin_add_overflow(ticks, span.ticks, &sum))
        sum = span.ticks < 0 ? 0 : kMaxTicks;
    return {std::clamp<std::int64_t>(sum, 0, kMaxTicks)};
}

} // namespace engine
