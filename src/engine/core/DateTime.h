#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A signed length of time in ticks of 100 ns.
struct TimeSpan {
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    std::int64_t ticks = 0;

    /// Lengths beyond the calendar's ten thousand years are cut to that, so that sums cannot overflow.
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMinutes(double minutes) { return FromSeconds(minutes * 60); }
    static TimeSpan FromHours(double hours) { return FromSeconds(hours * 3600); }
    static TimeSpan FromDays(double days) { return FromSeconds(days * 86400); }

    int Days() const { return static_cast<int>(ticks / kTicksPerDay); }
    int Hours() const { return static_cast<int>(ticks / kTicksPerHour % 24); }
    int Minutes() const { return static_cast<int>(ticks / kTicksPerMinute % 60); }
    int Seconds() const { return static_cast<int>(ticks / kTicksPerSecond % 60); }

    double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
    double TotalMilliseconds() const { return TotalSeconds() * 1000; }
    double TotalMinutes() const { return TotalSeconds() / 60; }
    double TotalHours() const { return TotalSeconds() / 3600; }

    /// "[-][d.]hh:mm:ss"
    std::string ToString() const;

    TimeSpan operator-() const { return {-ticks}; }
    TimeSpan operator+(TimeSpan other) const { return {ticks + other.ticks}; }
    TimeSpan operator-(TimeSpan other) const { return {ticks - other.ticks}; }
    // NOLINTNEXTLINE(modernize-use-nullptr): the check mistakes the comparisons rewritten to this operator for pointers
    auto operator<=>(const TimeSpan&) const = default;
};

/// A moment in ticks of 100 ns from the start of year 1. The default value is that start: the "empty date".
struct DateTime {
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

    std::int64_t ticks = 0;

    static DateTime From(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static DateTime FromUnixSeconds(double seconds);
    static constexpr DateTime Max() { return {kMaxTicks}; }

    /// Reads "yyyy-MM-dd", optionally followed by " " or "T", "HH:mm[:ss[.fff]]" and "Z" or an offset, into UTC.
    static std::optional<DateTime> Parse(std::string_view text);
    /// Reads "yyyy-MM-dd" and nothing else.
    static std::optional<DateTime> ParseDate(std::string_view text);
    static int DaysInMonth(int year, int month);

    int Year() const;
    int Month() const;
    int Day() const;
    /// 0 is Sunday.
    int DayOfWeek() const { return static_cast<int>((ticks / TimeSpan::kTicksPerDay + 1) % 7); }
    int Hour() const { return TimeOfDay().Hours(); }
    int Minute() const { return TimeOfDay().Minutes(); }
    int Second() const { return TimeOfDay().Seconds(); }
    TimeSpan TimeOfDay() const { return {ticks % TimeSpan::kTicksPerDay}; }
    DateTime Date() const { return *this - TimeOfDay(); }
    std::int64_t UnixSeconds() const;

    DateTime AddSeconds(double seconds) const { return *this + TimeSpan::FromSeconds(seconds); }
    DateTime AddMinutes(double minutes) const { return *this + TimeSpan::FromMinutes(minutes); }
    DateTime AddHours(double hours) const { return *this + TimeSpan::FromHours(hours); }
    DateTime AddDays(double days) const { return *this + TimeSpan::FromDays(days); }
    DateTime AddMonths(int months) const;

    /// The pattern knows yyyy, MM, dd, HH, mm, ss and fff. Alone, "s" and "u" are the two sortable forms, and "d",
    /// "t", "T", "g" and "G" the short date, short time, long time and the two general forms.
    std::string ToString(std::string_view pattern = "yyyy-MM-dd HH:mm:ss") const;

    // The forms of one fixed culture, whatever the device's language, so that texts and records read alike everywhere.
    /// "MM/dd/yyyy"
    std::string ToShortDateString() const { return ToString("d"); }
    /// "HH:mm"
    std::string ToShortTimeString() const { return ToString("t"); }
    /// "HH:mm:ss"
    std::string ToLongTimeString() const { return ToString("T"); }
    /// The short date, a blank and the long time.
    std::string ToGeneralString() const { return ToString("G"); }

    /// Stops at the ends of the calendar.
    DateTime operator+(TimeSpan span) const;
    DateTime operator-(TimeSpan span) const { return *this + -span; }
    TimeSpan operator-(DateTime other) const { return {ticks - other.ticks}; }
    // NOLINTNEXTLINE(modernize-use-nullptr): a false alarm on the 0 that `a > b` is rewritten to compare with
    auto operator<=>(const DateTime&) const = default;
};

} // namespace engine
