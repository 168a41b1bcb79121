/*
 * Tests the engine's core one service at a time, from events, guarded callbacks and the log to
 * formatting, dates, decimals and JSON. In the event and guard tests, Listener objects write
 * letters into a shared string, which shows who was called and in what order. Allocation counts
 * are optional values, compared just when there is one. The value tests are largely tables of
 * input and expected text, chosen at the edges of a type's range or where rounding matters.
 */
#include "engine/core/Event.h"
#include "engine/core/Format.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Strings.h"
#include "tests/support/Allocations.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace engine;

namespace {

struct Listener : Tracked {
    Listener(std::string& heard, char letter) : heard(heard), letter(letter) {}
    void Hear() { heard += letter; }

    std::string& heard;
    char letter;
};

// The values 0 and 5 have names and 2 has none, so Format can be seen to write Fruit{2} as its
// number.
enum class Fruit { Apple, Pear = 5 };

} // namespace

// The first Raise calls a's lambda, which removes b, adds late and destroys doomed. The pass goes
// on to a's Hear and gives "a": b and doomed are skipped, and late waits for the next Raise.
TEST(Event, SkipsListenersThatWereRemovedOrDiedDuringTheDispatch)
{
    std::string heard;
    Listener a(heard, 'a');
    Listener b(heard, 'b');
    Listener late(heard, 'l');
    auto doomed = std::make_unique<Listener>(heard, 'd');
    Event<> event;
    event.Add(&a, [&] {
        event.Remove(&b, &Listener::Hear);
        event.Add(&late, &Listener::Hear);
        doomed.reset();
    });
    event.Add(&b, &Listener::Hear);
    event.Add(doomed.get(), &Listener::Hear);
    event.Add(&a, &Listener::Hear);

    event.Raise();
    EXPECT_EQ(heard, "a");
    event.RemoveAll(&a);
    event.Raise();
    EXPECT_EQ(heard, "al");
}

TEST(Event, SurvivesAThrowingListenerAndItsOwnDestruction)
{
    const LogCapture log;
    int calls = 0;
    auto event = std::make_unique<Event<int>>();
    event->Add([](int) { throw std::runtime_error("boom"); });
    // Destroys the event from inside its own Raise. The listener after it must still get the 3, so
    // the pass can't depend on the Event object staying alive.
    event->Add([&](int) { event.reset(); });
    event->Add([&](int amount) { calls += amount; });
    event->Raise(3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(log.Count("boom"), 1);
}

TEST(Event, CallsAFewListenersWithoutTakingMemoryAndAListenerAddedMeanwhileNextTime)
{
    for (const int count : {1, 8, 9, 30}) {
        SCOPED_TRACE(count);
        std::vector<int> heard;
        // Holds three raises of count numbers and one -1, for instance 25 for a count of 8, so
        // push_back does not allocate while allocations are being counted.
        heard.reserve(3 * count + 1);
        Event<> event;
        for (int i = 0; i < count; ++i)
            event.Add([&heard, i] { heard.push_back(i); });
        std::optional<std::size_t> allocations;
        {
            const AllocationCount counting;
            event.Raise();
            allocations = counting.Count();
        }
        if (allocations && count <= 8)
            EXPECT_EQ(*allocations, 0U);

        // The second Raise runs this and adds a listener, which is first called in the third and
        // gives the single -1. The third Raise adds another one that is not called, since no
        // fourth follows.
        event.Add([&] { event.Add([&heard] { heard.push_back(-1); }); });
        event.Raise();
        event.Raise();
        std::vector<int> expected;
        for (int raise = 0; raise < 3; ++raise) {
            for (int i = 0; i < count; ++i)
                expected.push_back(i);
        }
        expected.push_back(-1);
        EXPECT_EQ(heard, expected);
    }
}

TEST(Guard, DropsAReplyWhoseOwnerDiedAndHoldsOneThatIsShared)
{
    std::string heard;
    auto owner = std::make_unique<Listener>(heard, 'o');
    const Ref<Listener> ref = owner.get();
    const std::function<void()> reply = Guard(owner.get(), &Listener::Hear);
    reply();
    owner.reset();
    reply();
    EXPECT_EQ(heard, "o");
    EXPECT_THROW(ref->Hear(), EmptyRefError);

    struct Shared : std::enable_shared_from_this<Shared> {
        std::string word = "still readable after the last owner let go";
    };
    auto shared = std::make_shared<Shared>();
    // The callback lets go of the last outside owner and then reads through a raw pointer. That
    // works because Guard holds a shared object for the length of the call; raw is captured
    // beforehand, as shared is empty by then.
    Guard(shared.get(), [&, raw = shared.get()] {
        shared.reset();
        heard = raw->word;
    })();
    EXPECT_TRUE(heard.starts_with("still"));
}

namespace logging {

// Outside the unnamed namespace, so that a stack trace can name them.
[[gnu::noinline]] void WriteWarning()
{
    Log::Warning("traced");
}

[[gnu::noinline]] void WriteMissing()
{
    Log::Missing("sprite", "traced");
}

[[gnu::noinline]] void WriteException()
{
    try {
        throw std::runtime_error("traced");
    } catch (...) {
        Log::CurrentException();
    }
}

[[gnu::noinline]] void CallFromHere(void (*write)())
{
    write();
}

} // namespace logging

TEST(Log, TracesALineForASubscriberThatWantsItFromTheCallerOn)
{
    const LogCapture log;
    const std::pair<void (*)(), std::string_view> writers[] = {{&logging::WriteWarning, "logging::WriteWarning()"},
                                                               {&logging::WriteMissing, "logging::WriteMissing()"},
                                                               {&logging::WriteException, "logging::WriteException()"}};
    for (const auto& [write, caller] : writers) {
        std::vector<std::string> traces;
        // Taking a third parameter, the stack trace, is what makes a subscriber one that wants
        // traces.
        const Log::Subscription listening([&](Log::Severity, std::string_view line, std::string_view stackTrace) {
            if (Contains(line, "traced"))
                traces.emplace_back(stackTrace);
        });
        logging::CallFromHere(write);
        ASSERT_EQ(traces.size(), 1u);
        SCOPED_TRACE(traces[0]);
        const std::vector<std::string> frames = Split(traces[0], '\n');
        // The writer, CallFromHere, TestBody and the empty text after the last newline make at
        // least four.
        ASSERT_GE(frames.size(), 4u);
        EXPECT_EQ(frames[0], caller);
        EXPECT_EQ(frames[1], "logging::CallFromHere(void (*)())");
        EXPECT_TRUE(frames[2].starts_with("Log_TracesALineForASubscriberThatWantsItFromTheCallerOn_Test::TestBody"));
        EXPECT_EQ(frames.back(), "");
        EXPECT_TRUE(std::ranges::none_of(frames, &Log::NamesLogCall));
    }
}

TEST(Log, TakesNoTraceAndNoMemoryForSubscribersThatHearOnlyTheLine)
{
    std::string heard;
    // Room for the longest line, "cheap again" with 11 characters, so that assigning to heard does
    // not allocate by itself.
    heard.reserve(16);
    const Log::Subscription plain([&](Log::Severity, std::string_view line) { heard = line; });
    {
        const AllocationCount counting;
        Log::Info("cheap");
        if (const auto allocations = counting.Count())
            EXPECT_EQ(*allocations, 0u);
    }
    EXPECT_EQ(heard, "cheap");

    std::optional<std::string> trace;
    {
        const Log::Subscription traced(
            [&](Log::Severity, std::string_view, std::string_view stackTrace) { trace = stackTrace; });
        Log::Info("traced");
    }
    EXPECT_THAT(trace, testing::Optional(testing::HasSubstr("Log_TakesNoTrace")));
    const AllocationCount counting;
    Log::Info("cheap again");
    if (const auto allocations = counting.Count())
        EXPECT_EQ(*allocations, 0u);
}

TEST(Format, FillsPlaceholders)
{
    // Surplus arguments are ignored, and doubled braces come out single. A placeholder with no
    // argument, an unknown name or an unclosed brace stays as text. Halves round away from zero by
    // the decimal digits, so 2.675 gives 2.68 and -2.5 gives -3. A result that rounds to zero
    // loses its minus, as -0.04 gives 0.0.
    const std::pair<std::string, const char*> cases[] = {
        {Format("{1} {0} {1}", "a", 2, "surplus"), "2 a 2"},
        {Format("{0:0.00} {1:0.0} {2:0} {3:0}", 2.675, 0.25f, 2.5, -2.5), "2.68 0.3 3 -3"},
        {Format("{0:0.00} {1:0.0} {2:0.00} {3:0}", 999.999, -0.04, 0.005, 0.4), "1000.00 0.0 0.01 0"},
        {Format("{0} {1} {2} {3}", 0.1 + 0.2, 0.1f, 1e15, 16777216.0f), "0.3 0.1 1E+15 1.677722E+07"},
        {Format("{0} {1} {2}", 0.0001, 0.00001, 0.0), "0.0001 1E-05 0"},
        {Format("{0:D2}:{1:00} {2: 00} {3:00.00}", 7, 123, 5, 3.14159), "07:123  05 03.14"},
        {Format("{0:G3} {1:G3} {2:F1} {3:N0} {4:0.##}", 12.345, 12345.0, 1.25, 1234567, 1.5),
         "12.3 1.23E+04 1.3 1,234,567 1.5"},
        {Format("{0} {1}", INT64_MIN, UINT64_MAX), "-9223372036854775808 18446744073709551615"},
        {Format("{0} {1:0.0} {2}", NAN, INFINITY, true), "NaN Infinity True"},
        {Format("{0} {1} [{2,3}|{2,-3}]", Fruit::Pear, Fruit{2}, 1), "Pear 2 [  1|1  ]"},
        {Format("{{0}} {1} {x} {0", "{0}"), "{0} {1} {x} {0"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

// Accents and case decide between texts whose letters are the same: "Éa", "eb" and "Ézz" are
// ordered by their second letter. Digits go character by character, so "10" comes before "9".
TEST(Strings, CollateByLetterThenAccentThenCase)
{
    // Each text sorts before the next; shuffled, they come back in this order.
    const std::vector<std::string> ordered = {"",    " z",  "-z", "0",  "10", "9",   "a",  "A",   "à", "À",
                                              "ab",  "Ab",  "åb", "æ",  "Æb", "Éa",  "eb", "Ézz", "ł", "œuf",
                                              "Ola", "Öla", "s",  "SS", "ß",  "sta", "zz", "þ",   "Þ", "α",
                                              "Ω",   "а",   "Б",  "е",  "ё",  "Ё",   "ж",  "中"};
    // Starts in reverse, because a stable sort leaves texts that compare equal in that wrong order
    // and so exposes a missing distinction.
    std::vector<std::string> sorted(ordered.rbegin(), ordered.rend());
    std::ranges::stable_sort(sorted, TextLess);
    EXPECT_EQ(sorted, ordered);
    EXPECT_EQ(CompareText("Élan", "Élan"), std::strong_ordering::equal);
    EXPECT_EQ(CompareText("a\xff", "a\xfe"), std::strong_ordering::greater) << "broken bytes still order";
    EXPECT_EQ(CompareText("ae", "æ"), std::strong_ordering::less);
}

TEST(DateTime, CountsTicksFromYearOne)
{
    // A tick is 100 nanoseconds: 719,162 days from year 1 to 1970, times 86,400 seconds, times
    // 10,000,000.
    EXPECT_EQ(DateTime::From(1970, 1, 1).ticks, 621'355'968'000'000'000);
    EXPECT_EQ(DateTime().ToString("s"), "0001-01-01T00:00:00");
    // A day that February lacks is cut to its last one, here the 29th.
    EXPECT_EQ(DateTime::From(2024, 1, 31, 10).AddMonths(1).ToString(), "2024-02-29 10:00:00");
    EXPECT_EQ(DateTime::From(2024, 3, 3).DayOfWeek(), 0);
    EXPECT_EQ((DateTime::From(2024, 1, 1) - DateTime::From(2024, 1, 2, 1, 2, 3)).ToString(), "-1.01:02:03");
    EXPECT_EQ(DateTime::Max().AddSeconds(1e300), DateTime::Max());
    EXPECT_EQ(DateTime::Parse("2024-05-06T07:08:09+02:00"), DateTime::From(2024, 5, 6, 5, 8, 9));
    EXPECT_EQ(DateTime::ParseDate("2024-05-06"), DateTime::From(2024, 5, 6));
    EXPECT_EQ(DateTime::Parse("2024-05-06 07:08"), DateTime::From(2024, 5, 6, 7, 8));
    EXPECT_EQ(DateTime::Parse("2024-05-06 07:08:09.5Z"), DateTime::From(2024, 5, 6, 7, 8, 9).AddSeconds(0.5));
    for (const char* bad : {"", "2023-02-29", "2024-05-06 x", "tomorrow"})
        EXPECT_FALSE(DateTime::Parse(bad)) << bad;
}

TEST(DateTime, WritesTheShortAndLongFormsOfOneCulture)
{
    const DateTime time = DateTime::From(2026, 3, 7, 9, 5, 4).AddSeconds(0.75);
    EXPECT_EQ(time.ToShortDateString(), "03/07/2026");
    EXPECT_EQ(time.ToShortTimeString(), "09:05");
    EXPECT_EQ(time.ToLongTimeString(), "09:05:04");
    EXPECT_EQ(time.ToGeneralString(), "03/07/2026 09:05:04");
    EXPECT_EQ(Format("{0:d} {0:t} {0:g}", DateTime::From(2026, 12, 31, 23, 59)), "12/31/2026 23:59 12/31/2026 23:59");
    // A pattern that merely holds one of the letters is still a pattern.
    EXPECT_EQ(time.ToString("dd.MM"), "07.03");
}

TEST(Decimal, KeepsTheDecimalsItWasWrittenWith)
{
    // The number of decimals survives, so "1.50" does not shrink to "1.5". The digits may fill a
    // signed 64-bit integer: the seventh entry is its lowest value with a point before the last
    // digit.
    const std::pair<const char*, const char*> written[] = {
        {"4.99", "4.99"},
        {"1.50", "1.50"},
        {"-0.050", "-0.050"},
        {"7", "7"},
        {"0.000000000000000001", "0.000000000000000001"},
        {"9223372036854775807", "9223372036854775807"},
        {"-922337203685477580.8", "-922337203685477580.8"},
        {"-0.00", "0.00"},
    };
    for (const auto& [text, shown] : written) {
        const auto number = Decimal::Parse(text);
        ASSERT_TRUE(number) << text;
        EXPECT_EQ(number->ToString(), shown);
        EXPECT_EQ(Format("{0}", *number), shown);
    }
    for (const char* bad : {"", "-", ".5", "5.", "1.2.3", "1e3", "+1", " 1", "9223372036854775808", "1,5"})
        EXPECT_FALSE(Decimal::Parse(bad)) << bad;

    EXPECT_EQ(Decimal(150, 2), Decimal(15, 1));
    EXPECT_LT(Decimal(-1, 18), Decimal(0));
    // Giving both sides the same number of decimals would take the left one past 64 bits, so the
    // comparison has to manage without that overflow.
    EXPECT_GT(Decimal(INT64_MAX, 0), Decimal(INT64_MAX, 1));
    EXPECT_EQ(Decimal::Parse("0.1")->ToDouble(), 0.1);
    EXPECT_EQ(Decimal::Parse("19.99")->ToFloat(), 19.99f);
    EXPECT_EQ(Format("{0:0.0} USD", Decimal(499, 2)), "5.0 USD");
}

TEST(Numbers, SaturateAndKeepToTheirRanges)
{
    EXPECT_EQ(ToInt(NAN), 0);
    EXPECT_EQ(ToInt(-1e20), INT32_MIN);
    EXPECT_EQ(ToLong(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(Random::Range(4, 4), 4);
    std::set<int> drawn;
    // The upper bound is left out, so 4 must not turn up in the 200 draws.
    for (int i = 0; i < 200; ++i)
        drawn.insert(Random::Range(1, 4));
    EXPECT_EQ(drawn, (std::set{1, 2, 3}));
}

TEST(Json, ReadsWhatItCanAndFallsBack)
{
    const Json record = json::Parse(R"({"z":9007199254740993,"a":"12","huge":1e30,"list":[1]})").value();
    EXPECT_EQ(record.begin().key(), "z");
    // This is 2^53 + 1, which a double cannot hold, so the integer must be read without passing
    // through one.
    EXPECT_EQ(json::Long(record, "z"), 9007199254740993);
    EXPECT_EQ(json::Int(record, "a"), 12);
    EXPECT_EQ(json::Int(record, "huge"), INT32_MAX);
    EXPECT_EQ(json::Int(record, "list", -1), -1);
    EXPECT_EQ(json::Int(json::Member(record, "list"), "x", -1), -1);
    EXPECT_FALSE(json::Parse("{"));
    // The brackets balance, so the text is refused for its depth of 5000 alone.
    EXPECT_FALSE(json::Parse(std::string(5000, '[') + std::string(5000, ']')));
}
