/*
 * Checks which mappings are picked for transparent huge pages and how a background thread advises
 * them. The first tests feed Choose with smaps text built from Shown records, so its rules are
 * tried without real memory. The later ones map real Blocks, run AdviseNow or an Adviser, and read
 * the kernel's answer back from /proc/self/smaps through FlagsAt. Tests that expect the hg flag
 * skip on a kernel that refuses the advice. Waits for a pass watch the adviser's count against a
 * deadline of a minute, so an adviser that does not pass fails the test instead of blocking it.
 */
#include "platform/HugePages.h"

#include <gmock/gmock.h>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using namespace platform::huge_pages;
using namespace std::chrono_literals;

/// One mapping as smaps shows it, from its size, resident part and flags.
struct Shown {
    std::uintptr_t from;
    std::size_t kilobytes;
    std::string_view perms = "rw-p";
    std::string_view path = "";
    // Fully resident unless a test says otherwise. Defaults are evaluated in the order of
    // declaration, so this one must stay below `kilobytes`, and `inode` below `path`.
    std::size_t residentKilobytes = kilobytes;
    std::string_view flags = "rd wr mr mw me ac sd";
    std::size_t hugeKilobytes = 0;
    std::string_view inode = path.empty() || path.starts_with('[') ? "0" : "1835";
    std::uintptr_t offset = 0;
    std::size_t hugeOfFileKilobytes = 0;

    std::uintptr_t To() const { return from + kilobytes * 1024; }
    std::string Text() const
    {
        std::ostringstream text;
        // Addresses and offset are hexadecimal, as the kernel prints them; without the return to
        // std::dec, the sizes below would be hexadecimal too.
        text << std::hex << from << '-' << To() << ' ' << perms << ' ' << std::setw(8) << std::setfill('0') << offset
             << std::dec << " fe:00 " << inode;
        if (!path.empty())
            text << "                          " << path;
        text << "\nSize:           " << kilobytes
             << " kB\nKernelPageSize:        4 kB\nRss:            " << residentKilobytes
             << " kB\nAnonymous:      " << residentKilobytes << " kB\nAnonHugePages:  " << hugeKilobytes
             << " kB\nFilePmdMapped:  " << hugeOfFileKilobytes << " kB\nTHPeligible:    1\nVmFlags: " << flags << " \n";
        return text.str();
    }
};

std::string Smaps(const std::vector<Shown>& mappings)
{
    std::string text;
    for (const Shown& mapping : mappings)
        text += mapping.Text();
    return text;
}

constexpr std::uintptr_t kBase = 0x7f0000000000;
// Counted in kilobytes, the unit of smaps, so 4 * kMB is 4 MB.
constexpr std::size_t kMB = 1024;

TEST(HugePages, AreChosenForTheHeapAndLargeMostlyResidentAnonymousMemoryOnly)
{
    const Shown heap{.from = 0x55d0c5a00000, .kilobytes = 40 * kMB, .path = "[heap]"};
    // Three quarters resident is enough, while the sparse mapping below, with 20 of its 64 MB, is
    // left out.
    const Shown surface{.from = kBase, .kilobytes = 4 * kMB, .residentKilobytes = 3 * kMB};
    const Shown arena{.from = kBase + 0x4000000, .kilobytes = 6 * kMB};
    // 6 MB in use and 58 MB without access make 64 MB, so the next arena begins at kBase +
    // 0x8000000.
    const Shown arenaReserve{.from = arena.To(), .kilobytes = 58 * kMB, .perms = "---p", .residentKilobytes = 0};
    // An arena that begins where the last one's reserve ends, which is no guard page.
    const Shown nextArena{.from = arenaReserve.To(), .kilobytes = 3 * kMB};
    // One 4 kB page without access directly below the next 8 MB marks those as a thread's stack,
    // which the expected list leaves out.
    const Shown guard{.from = kBase + 0x10000000, .kilobytes = 4, .perms = "---p", .residentKilobytes = 0};
    const Shown threadStack{.from = guard.To(), .kilobytes = 8 * kMB};
    const Shown advised{.from = kBase + 0x20000000, .kilobytes = 16 * kMB, .flags = "rd wr mr mw me ac sd hg"};
    // With 7 of its 8 MB huge already, it is still listed, but with neither step left to do.
    const Shown allHuge{
        .from = kBase + 0x30000000, .kilobytes = 8 * kMB, .flags = "rd wr mr mw me ac sd hg", .hugeKilobytes = 7 * kMB};
    const std::vector<Shown> leftAlone{
        {.from = kBase + 0x40000000, .kilobytes = 2 * kMB - 4},                             // under a huge page
        {.from = kBase + 0x41000000, .kilobytes = 64 * kMB, .residentKilobytes = 20 * kMB}, // sparse
        {.from = kBase + 0x46000000, .kilobytes = 8 * kMB, .perms = "rw-s", .path = "/memfd:pictures (deleted)"},
        {.from = kBase + 0x47000000, .kilobytes = 8 * kMB, .path = "/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1"},
        {.from = kBase + 0x48000000, .kilobytes = 8 * kMB, .perms = "r--p"},
        {.from = kBase + 0x49000000, .kilobytes = 8 * kMB, .perms = "rwxp"},
        {.from = kBase + 0x4a000000, .kilobytes = 8 * kMB, .flags = "rd wr mr mw me ac sd nh"},
        {.from = 0x7ffc00000000, .kilobytes = 8 * kMB, .path = "[stack]", .flags = "rd wr mr mw me gd ac"},
        {.from = 0x7ffd00000000, .kilobytes = 8 * kMB, .flags = "rd wr mr mw me gd ac"}, // grows down
    };
    std::vector<Shown> all{heap, surface, arena, arenaReserve, nextArena, guard, threadStack, advised, allHuge};
    all.insert(all.end(), leftAlone.begin(), leftAlone.end());

    const auto range = [](const Shown& shown, bool advise, bool collapse) {
        return Range{.from = shown.from, .to = shown.To(), .advise = advise, .collapse = collapse};
    };
    // The order counts: ranges must come in the order of the text. The one that carries hg already
    // needs no advice, only collapsing.
    EXPECT_THAT(Choose(Smaps(all)), testing::ElementsAre(range(heap, true, true), range(surface, true, true),
                                                         range(arena, true, true), range(nextArena, true, true),
                                                         range(advised, false, true), range(allHuge, false, false)));
}

TEST(HugePages, AreChosenForTheWholeHugePagesOfTheCodeThatHoldsTheAdviserWhereItsFileLinesUpWithThem)
{
    constexpr std::uintptr_t kProgram = 0x55d0c5000000;
    constexpr std::string_view kCode = "r-xp";
    constexpr std::string_view kFlags = "rd ex mr mw me";
    const Shown header{.from = kProgram, .kilobytes = 2308, .perms = "r--p", .path = "/opt/pelorin/bin/pelorin"};
    // 6284 kB are three huge pages of 2 MB, 6144 kB in all, and 140 kB over. Address and file
    // offset are both multiples of 2 MB, so the file's pages line up with huge pages in memory.
    const Shown code{.from = kProgram + 0x400000,
                     .kilobytes = 6284,
                     .perms = kCode,
                     .path = header.path,
                     .flags = kFlags,
                     .offset = 0x400000};
    const Shown library{.from = kBase,
                        .kilobytes = 8 * kMB,
                        .perms = kCode,
                        .path = "/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0",
                        .flags = kFlags,
                        .inode = "2077"};
    const auto inCode = [&code](std::uintptr_t offset) { return code.from + offset; };
    const auto chosen = [](std::uintptr_t from, std::uintptr_t to, bool advise, bool collapse) {
        return Range{.from = from, .to = to, .advise = advise, .collapse = collapse};
    };
    const Range whole = chosen(code.from, code.from + 3 * kHugePage, true, true);
    EXPECT_THAT(Choose(Smaps({header, code, library}), inCode(0x123456)), testing::ElementsAre(whole));
    // Code anywhere in the file's code, also in the part that lies beyond its last whole huge page.
    EXPECT_THAT(Choose(Smaps({header, code, library}), inCode(6284 * 1024 - 1)), testing::ElementsAre(whole));
    // The library's code is its own.
    EXPECT_THAT(Choose(Smaps({header, code, library}), kBase + 0x1000),
                testing::ElementsAre(chosen(kBase, kBase + 4 * kHugePage, true, true)));
    // An address outside the listed mappings picks no code: neither zero nor the page just below
    // the header.
    EXPECT_THAT(Choose(Smaps({header, code, library}), 0), testing::IsEmpty());
    EXPECT_THAT(Choose(Smaps({header, code, library}), kProgram - 0x1000), testing::IsEmpty());

    // Once advised, the advised part is a mapping of its own; collapsed, nothing more is asked for it.
    Shown advised = code;
    // Splits the code into 6144 kB advised and 140 kB beyond, whose offset becomes 0x400000 +
    // 0x600000 = 0xa00000. The address asked for lies in that small rest, yet the advised
    // neighbour is expected, so the mappings of one file must be considered together.
    advised.kilobytes = 6 * kMB;
    advised.flags = "rd ex mr mw me hg";
    Shown beyond = code;
    beyond.from = advised.To();
    beyond.kilobytes = code.kilobytes - advised.kilobytes;
    beyond.offset = code.offset + advised.kilobytes * 1024;
    EXPECT_THAT(Choose(Smaps({header, advised, beyond}), beyond.from + 8),
                testing::ElementsAre(chosen(advised.from, advised.To(), false, true)));
    // For code, huge pages show in the file's count; the anonymous count stays 0 here.
    advised.hugeOfFileKilobytes = 6 * kMB;
    EXPECT_THAT(Choose(Smaps({header, advised, beyond}), advised.from),
                testing::ElementsAre(chosen(advised.from, advised.To(), false, false)));

    // Code whose file's pages do not line up with huge pages in memory cannot have them, nor code under one.
    Shown notLinedUp = code;
    // This offset lies 0x41000 past a multiple of 2 MB, while the address is itself a multiple.
    notLinedUp.offset = 0x241000;
    EXPECT_THAT(Choose(Smaps({header, notLinedUp}), inCode(0x123456)), testing::IsEmpty());
    Shown small = code;
    // Address and offset agree here, but the code runs from 0x441000 to 0x603000 past kProgram. It
    // starts after the boundary at 0x400000 and ends 0x3000 past the one at 0x600000, so it holds
    // no whole huge page.
    small.from = kProgram + 0x441000;
    small.offset = 0x441000;
    small.kilobytes = 1800;
    EXPECT_THAT(Choose(Smaps({header, small}), small.from), testing::IsEmpty());
    Shown keptSmall = code;
    keptSmall.flags = "rd ex mr mw me nh";
    EXPECT_THAT(Choose(Smaps({header, keptSmall}), inCode(0x123456)), testing::IsEmpty());
}

TEST(HugePages, ChooseNothingFromWhatIsNoMemoryMap)
{
    // The last two have 6 MB resident, enough to be chosen, but one ends below its start and the
    // other's first line stops after the permissions.
    for (const std::string_view text : {"", "\n\n", "Rss: 4 kB\n", "zz-10 rw-p 0 00:00 0\n",
                                        "7f0000600000-7f0000000000 rw-p 00000000 00:00 0\nRss: 6144 kB\n",
                                        "7f0000000000-7f0000600000 rw-p\nRss: 6144 kB\n"})
        EXPECT_THAT(Choose(text), testing::IsEmpty()) << text;
}

std::string OwnSmaps()
{
    std::ifstream smaps("/proc/self/smaps");
    std::ostringstream text;
    text << smaps.rdbuf();
    return text.str();
}

/// The whole huge pages of this program's code that the adviser chooses.
std::vector<Range> OwnCode()
{
    // One text serves both calls to Choose; with two readings, memory mapped in between could pass
    // for code.
    const std::string smaps = OwnSmaps();
    const std::vector<Range> memory = Choose(smaps);
    std::vector<Range> code;
    // The address of AdviseNow leads to the code it is linked into. Ranges that were chosen
    // without an address as well are dropped, which leaves the code alone.
    for (const Range& range : Choose(smaps, reinterpret_cast<std::uintptr_t>(&AdviseNow)))
        if (std::ranges::find(memory, range) == memory.end())
            code.push_back(range);
    return code;
}

TEST(HugePages, ThisProgramIsLinkedSoThatItsCodeCanHaveThem)
{
    const std::vector<Range> code = OwnCode();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_THAT(code, testing::Not(testing::IsEmpty()));
    for (const Range& range : code)
        EXPECT_EQ(range.from % kHugePage, 0u);
}

/// The flags that smaps shows for the mapping that begins at `from`.
std::string FlagsAt(const void* from)
{
    // The flags are returned with a space on either side, so that a test can look for " hg " as a
    // whole word.
    std::ifstream smaps("/proc/self/smaps");
    std::ostringstream start;
    // The dash ends the number, so only a mapping that starts exactly at `from` matches; an
    // address further inside one is not found.
    start << std::hex << reinterpret_cast<std::uintptr_t>(from) << '-';
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        // A mapping's first line has a space before its first colon, as in "7f00-7f10 rw-p
        // 00000000 fe:00"; a field such as "Rss: 4 kB" has the colon first.
        if (line.find(' ') != std::string::npos && line.find(':') > line.find(' '))
            inside = line.starts_with(start.str());
        else if (inside && line.starts_with("VmFlags:"))
            return line.substr(8) + " ";
    }
    return "(no such mapping)";
}

/// Resident anonymous memory of its own mapping, which the kernel cannot merge with a neighbour.
class Block {
public:
    explicit Block(std::size_t bytes, int advice = 0) : mBytes(bytes)
    {
        mStart = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(mStart, MAP_FAILED);
        if (advice != 0)
            madvise(mStart, bytes, advice);
        // Touching every page makes the block resident. The advice has to come before, since the
        // kernel may already use a huge page at the first touch.
        std::fill_n(static_cast<char*>(mStart), bytes, char{1});
        // A read-only page on each side tells this mapping from its neighbours, and is not taken for a stack's guard.
        mprotect(mStart, 4096, PROT_READ);
        mprotect(static_cast<char*>(mStart) + bytes - 4096, 4096, PROT_READ);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    // Covers the whole block, including the two pages whose changed protection split it into three
    // mappings.
    ~Block() { munmap(mStart, mBytes); }

    // Start of the writable middle, which is bytes - 8192 long, and so the exact address that
    // FlagsAt needs.
    char* Inner() const { return static_cast<char*>(mStart) + 4096; }

private:
    void* mStart = nullptr;
    std::size_t mBytes = 0;
};

/// Whether this kernel takes advice for huge pages at all.
bool KernelHasHugePages()
{
    const Block probe(4 * kHugePage);
    return madvise(probe.Inner(), kHugePage, MADV_HUGEPAGE) == 0;
}

TEST(HugePages, AreAdvisedWhereChosenAndNotWhereSmallOnesWereAskedFor)
{
    if (!KernelHasHugePages())
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    const Block chosen(12 * kHugePage);
    const Block keptSmall(12 * kHugePage, MADV_NOHUGEPAGE);
    // Shows that the flag found later comes from AdviseNow and was not there from the start.
    ASSERT_THAT(FlagsAt(chosen.Inner()), testing::Not(testing::HasSubstr(" hg ")));

    const Advice advice = AdviseNow();
    EXPECT_THAT(FlagsAt(chosen.Inner()), testing::HasSubstr(" hg "));
    EXPECT_THAT(FlagsAt(keptSmall.Inner()),
                testing::AllOf(testing::HasSubstr(" nh "), testing::Not(testing::HasSubstr(" hg "))));
    // In bytes: 12 huge pages less the two read-only pages are 25165824 - 8192 = 25157632. It is a
    // lower bound, since the pass covers the rest of the process too.
    EXPECT_GE(advice.advised, 12 * kHugePage - 2 * 4096);
    EXPECT_LE(advice.collapsed, advice.advised);

    // So is this program's code, and advised once, a range is not advised again.
    const std::vector<Range> code = OwnCode();
    ASSERT_THAT(code, testing::Not(testing::IsEmpty()));
    for (const Range& range : code)
        EXPECT_THAT(FlagsAt(reinterpret_cast<const void*>(range.from)), testing::HasSubstr(" hg "));
    // A range that is advised may still be listed, so its mark is checked and not its absence.
    for (const Range& range : Choose(OwnSmaps())) {
        if (range.from == reinterpret_cast<std::uintptr_t>(chosen.Inner()))
            EXPECT_FALSE(range.advise);
    }
}

TEST(HugePages, AreAdvisedOnTheAdvisersThreadAfterItWaitedForTheScreenToSettle)
{
    if (!KernelHasHugePages())
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    const Block block(12 * kHugePage);
    // With no time to settle and no period, one request leads to exactly one pass.
    Adviser adviser(0ms);
    adviser.Request();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (adviser.Passes() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(adviser.Passes(), 1);
    EXPECT_THAT(FlagsAt(block.Inner()), testing::HasSubstr(" hg "));
}

/// Waits until `done` holds, for a minute at most.
template <class Done>
bool WaitUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return done();
}

TEST(HugePages, AnAdviserPassesOnlyOnceTheScreenHadTimeToSettle)
{
    constexpr auto settle = 300ms;
    std::atomic<std::chrono::steady_clock::time_point> began;
    // Taken before the adviser exists, so a slow machine can only lengthen the measured time and
    // cannot make the test fail.
    const auto asked = std::chrono::steady_clock::now();
    Adviser adviser(settle, {}, [&began] { began = std::chrono::steady_clock::now(); });
    adviser.Request();
    ASSERT_TRUE(WaitUntil([&adviser] { return adviser.Passes() == 1; }));
    EXPECT_GE(began.load() - asked, settle);
}

/// Set by a fork before the advisers' own handler runs: the handlers that a fork runs first were registered last.
std::atomic<bool> gForking = false;

/// The exit status of a child, or -1 if it has not ended within a minute, when it is killed.
int ExitOf(pid_t child)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // WNOHANG gives 0 while the child runs, which leaves the loop free to watch the clock; a
    // blocking wait would hang along with the child.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HugePages, AForkWaitsForAPassUnderWayAndItsChildLetsTheAdviserGoWithoutItsThread)
{
    // An earlier run of this test in the same process leaves it true, and the pass would then not
    // wait for the fork.
    gForking = false;
    std::atomic<bool> began = false;
    std::atomic<bool> ended = false;
    // The hook holds the pass open until a fork has begun. The test waits for `began` and forks,
    // the handler sets gForking, and only then can the pass go on to `ended`, so the fork is
    // certain to meet a pass under way.
    std::optional<Adviser> adviser(std::in_place, 0ms, std::nullopt, [&began, &ended] {
        began = true;
        while (!gForking)
            std::this_thread::yield();
        // Long enough that a fork which did not wait for the pass would copy it half done.
        std::this_thread::sleep_for(200ms);
        ended = true;
    });
    // A fork handler cannot be taken back, so the static keeps a repeated test from adding another
    // one.
    static const int registered = pthread_atfork([] { gForking = true; }, nullptr, nullptr);
    (void)registered;
    adviser->Request();
    ASSERT_TRUE(WaitUntil([&began] { return began.load(); }));

    const pid_t child = fork();
    if (child == 0) {
        // The child sees memory as it was at the fork, so a false `ended` means that the pass was
        // copied before it was over.
        if (!ended)
            _exit(1);
        // Asked again, the child's adviser serves it on a thread of its own.
        adviser->Request();
        // The copied count is already 1, so 2 means one more pass. gForking is still true in the
        // child, so the hook does not wait there.
        if (!WaitUntil([&adviser] { return adviser->Passes() == 2; }))
            _exit(2);
        // _exit runs no destructors, so the adviser is let go explicitly; if that hangs, ExitOf
        // gives -1.
        adviser.reset();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    EXPECT_EQ(ExitOf(child), 0) << "1: the fork copied a pass under way; 2: the child's adviser never passed; "
                                   "-1: the child hung as it let its adviser go";
    // The parent's adviser goes on as before.
    EXPECT_EQ(adviser->Passes(), 1);
    // The child counted its second pass in its own memory, so the parent reaches 2 only through
    // this request.
    adviser->Request();
    EXPECT_TRUE(WaitUntil([&adviser] { return adviser->Passes() == 2; }));
}

TEST(HugePages, AnAdviserWithAPeriodAdvisesWhatWasMappedSinceItsLastPass)
{
    if (!KernelHasHugePages())
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    Adviser adviser(0ms, 10ms);
    adviser.Request();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (adviser.Passes() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    const Block later(12 * kHugePage);
    // Counted once the block is whole: the pass after the next begins only then.
    const int passes = adviser.Passes();
    // If the count was 5, the sixth pass may have read the memory map before the block was there;
    // the seventh cannot have.
    while (adviser.Passes() < passes + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_GE(adviser.Passes(), passes + 2);
    EXPECT_THAT(FlagsAt(later.Inner()), testing::HasSubstr(" hg "));
}

TEST(HugePages, AnAdviserThatIsLetGoWhileItWaitsAdvisesNothingMore)
{
    const auto start = std::chrono::steady_clock::now();
    const Block block(12 * kHugePage);
    {
        // With an hour to settle, the request is still waiting when the scope ends, and the
        // destructor has to cut that wait short.
        Adviser adviser(1h);
        adviser.Request();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    EXPECT_THAT(FlagsAt(block.Inner()), testing::Not(testing::HasSubstr(" hg ")));

    // Let go between passes.
    std::optional<Adviser> periodic(std::in_place, 0ms, 1h);
    periodic->Request();
    while (periodic->Passes() == 0 && std::chrono::steady_clock::now() < start + 60s)
        std::this_thread::yield();
    ASSERT_EQ(periodic->Passes(), 1);
    // The first pass is over and the next is an hour away, so this interrupts the wait of the
    // period, not the one for settling.
    periodic.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
}

} // namespace
