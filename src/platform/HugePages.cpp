#include "platform/HugePages.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace platform::huge_pages {
namespace {

#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25; // Linux 6.1 on; older kernels refuse it as an unknown advice.
#endif

/// A guard page below a range is a thread's stack's; an arena's reserve that ends where the next arena begins is
/// larger than this unless that arena is nearly full.
constexpr std::size_t kLargestGuard = std::size_t{64} << 10;

/// One mapping of smaps: its heading line and the fields that choosing needs.
struct Mapping {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    std::string_view perms;
    std::uintptr_t offset = 0;
    std::string_view device;
    std::string_view inode;
    std::string_view path;
    std::size_t resident = 0;
    std::size_t huge = 0;
    std::size_t hugeOfFile = 0;
    std::string_view flags;

    std::size_t Size() const { return to - from; }
    bool HasFlag(std::string_view flag) const
    {
        for (std::size_t at = flags.find(flag); at != std::string_view::npos; at = flags.find(flag, at + 1)) {
            const bool starts = at == 0 || flags[at - 1] == ' ';
            const bool ends = at + flag.size() == flags.size() || flags[at + flag.size()] == ' ';
            if (starts && ends)
                return true;
        }
        return false;
    }
};

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// Splits off the next word of `text`.
std::string_view NextWord(std::string_view& text)
{
    text = Trimmed(text);
    const std::string_view word = text.substr(0, text.find(' '));
    text.remove_prefix(word.size());
    return word;
}

template <class T>
bool ParsedAs(std::string_view text, T& value, int base = 10)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc{} && end == text.data() + text.size();
}

/// Reads "from-to perms offset device inode path", the line that opens each mapping.
bool ReadHeading(std::string_view line, Mapping& mapping)
{
    const std::string_view range = NextWord(line);
    const auto dash = range.find('-');
    if (dash == std::string_view::npos || !ParsedAs(range.substr(0, dash), mapping.from, 16) ||
        !ParsedAs(range.substr(dash + 1), mapping.to, 16) || mapping.to < mapping.from)
        return false;
    mapping.perms = NextWord(line);
    const bool offset = ParsedAs(NextWord(line), mapping.offset, 16);
    mapping.device = NextWord(line);
    mapping.inode = NextWord(line);
    mapping.path = Trimmed(line);
    return offset && !mapping.perms.empty() && !mapping.inode.empty();
}

/// Reads a "Name: value" field of the mapping, such as "Rss: 8 kB" or "VmFlags: rd wr mr".
void ReadField(std::string_view line, Mapping& mapping)
{
    const auto colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trimmed(line.substr(colon + 1));
    const auto kilobytes = [&] {
        std::size_t count = 0;
        return ParsedAs(value.substr(0, value.find(' ')), count) ? count << 10 : 0;
    };
    if (name == "Rss")
        mapping.resident = kilobytes();
    else if (name == "AnonHugePages")
        mapping.huge = kilobytes();
    else if (name == "FilePmdMapped")
        mapping.hugeOfFile = kilobytes();
    else if (name == "VmFlags")
        mapping.flags = value;
}

std::vector<Mapping> ReadMappings(std::string_view smaps)
{
    std::vector<Mapping> mappings;
    while (!smaps.empty()) {
        const auto end = smaps.find('\n');
        const std::string_view line = smaps.substr(0, end);
        smaps.remove_prefix(end == std::string_view::npos ? smaps.size() : end + 1);
        // A heading begins with its range in lower-case hexadecimal; a field with its capitalised name.
        if (Mapping heading; !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                             !std::isupper(static_cast<unsigned char>(line[0])) && ReadHeading(line, heading)) {
            mappings.push_back(heading);
            continue;
        }
        if (!mappings.empty())
            ReadField(line, mappings.back());
    }
    return mappings;
}

bool IsGuard(const Mapping& below, const Mapping& mapping)
{
    return below.to == mapping.from && below.perms.starts_with("---") && below.Size() <= kLargestGuard;
}

bool IsWorthHugePages(const Mapping& mapping, const Mapping* below)
{
    const bool anonymous = mapping.inode == "0" && mapping.path.empty();
    if (mapping.perms != "rw-p" || !(anonymous || mapping.path == "[heap]"))
        return false;
    if (mapping.Size() < kHugePage || mapping.resident * 2 < mapping.Size())
        return false;
    if (mapping.HasFlag("nh") || mapping.HasFlag("gd") || (below && IsGuard(*below, mapping)))
        return false;
    return true;
}

bool IsCodeOf(const Mapping& mapping, const Mapping& file)
{
    return mapping.perms == "r-xp" && mapping.inode != "0" && mapping.inode == file.inode &&
           mapping.device == file.device && mapping.path == file.path;
}

/// The whole huge pages of a mapping of code, if its file's pages line up with them.
std::optional<Range> CodeWorthHugePages(const Mapping& mapping)
{
    const std::uintptr_t from = (mapping.from + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = mapping.to & ~(kHugePage - 1);
    if (to <= from || (mapping.from - mapping.offset) % kHugePage != 0 || mapping.HasFlag("nh"))
        return std::nullopt;
    return Range{.from = from, .to = to, .advise = !mapping.HasFlag("hg"), .collapse = mapping.hugeOfFile < to - from};
}

std::string ReadWhole(const char* path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

double Megabytes(std::size_t bytes)
{
    return static_cast<double>(bytes) / double(1 << 20);
}

bool Advise(const Range& range, int advice)
{
    return madvise(reinterpret_cast<void*>(range.from), range.Size(), advice) == 0;
}

} // namespace

std::vector<Range> Choose(std::string_view smaps, std::uintptr_t code)
{
    const std::vector<Mapping> mappings = ReadMappings(smaps);
    std::vector<Range> chosen;
    // Advice given to a part of a mapping splits it, so the code of the file may lie in several.
    const auto holder = std::ranges::find_if(
        mappings, [code](const Mapping& mapping) { return mapping.from <= code && code < mapping.to; });
    for (const Mapping& mapping : mappings) {
        if (holder == mappings.end() || !IsCodeOf(mapping, *holder))
            continue;
        if (const std::optional<Range> range = CodeWorthHugePages(mapping))
            chosen.push_back(*range);
    }
    for (std::size_t index = 0; index < mappings.size(); ++index) {
        const Mapping& mapping = mappings[index];
        if (!IsWorthHugePages(mapping, index > 0 ? &mappings[index - 1] : nullptr))
            continue;
        chosen.push_back({.from = mapping.from,
                          .to = mapping.to,
                          .advise = !mapping.HasFlag("hg"),
                          .collapse = mapping.resident >= mapping.huge + kHugePage});
    }
    return chosen;
}

Advice AdviseNow()
{
    const auto start = std::chrono::steady_clock::now();
    Advice advice;
    for (const Range& range : Choose(ReadWhole("/proc/self/smaps"), reinterpret_cast<std::uintptr_t>(&AdviseNow))) {
        if (range.advise && !Advise(range, MADV_HUGEPAGE))
            continue; // No huge pages in this kernel, or the range went away since it was read.
        ++advice.ranges;
        advice.advised += range.Size();
        // A kernel that cannot collapse refuses at once; a page that is busy for a moment is tried once more.
        if (range.collapse && (Advise(range, kCollapse) || (errno == EAGAIN && Advise(range, kCollapse))))
            advice.collapsed += range.Size();
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    engine::Log::Info(
        engine::Format("Huge pages: {0} ranges of {1:0.0} MB advised, {2:0.0} MB collapsed, in {3:0.0} ms",
                       advice.ranges, Megabytes(advice.advised), Megabytes(advice.collapsed), took.count()));
    return advice;
}

/// The thread that serves an adviser's requests, and what it shares with the others.
struct Adviser::Worker {
    std::mutex mutex;
    /// Wakes the thread for a request or its stop, and a fork when a pass ends.
    std::condition_variable_any wake;
    bool requested = false;
    /// A pass is under way, without the lock.
    bool advising = false;
    /// A worker left behind in a fork's child, where its thread does not exist, is never destroyed: joining that
    /// thread would wait for ever. Kept in a list, so that it is not taken for a leak.
    Worker* orphanedBefore = nullptr;
    std::jthread thread;
};

namespace {

/// Every adviser of the process, for a fork to find.
struct Advisers {
    std::mutex mutex;
    std::vector<Adviser*> all;
};

Advisers& TheAdvisers()
{
    // Never destroyed, so that a fork while statics are destroyed finds it.
    static auto* const advisers = new Advisers;
    return *advisers;
}

} // namespace

Adviser::Adviser(std::chrono::milliseconds settle, std::optional<std::chrono::milliseconds> period, Pass pass)
    : mSettle(settle), mPeriod(period), mPass(std::move(pass)), mWorker(std::make_unique<Worker>())
{
    static const int registered = pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild);
    (void)registered;
    const std::scoped_lock lock(TheAdvisers().mutex);
    TheAdvisers().all.push_back(this);
}

Adviser::~Adviser()
{
    // Held while the thread ends, so that a fork meanwhile waits for it as for any other pass.
    const std::scoped_lock lock(TheAdvisers().mutex);
    std::erase(TheAdvisers().all, this);
    // The thread's stop request wakes it from either wait.
    mWorker.reset();
}

void Adviser::Request()
{
    Worker& worker = *mWorker;
    const std::scoped_lock lock(worker.mutex);
    worker.requested = true;
    if (!worker.thread.joinable())
        worker.thread = std::jthread([this, &worker](std::stop_token stop) { Serve(stop, worker); });
    worker.wake.notify_all();
}

int Adviser::Passes() const
{
    return mPasses;
}

void Adviser::Serve(std::stop_token stop, Worker& worker)
{
    std::unique_lock lock(worker.mutex);
    const auto requested = [&worker] { return worker.requested; };
    while (worker.wake.wait(lock, stop, requested)) {
        // What the game builds just after asking, such as a screen's pictures, is advised with it.
        worker.wake.wait_for(lock, stop, mSettle, [] { return false; });
        if (stop.stop_requested())
            return;
        worker.requested = false;
        worker.advising = true;
        lock.unlock();
        mPass();
        lock.lock();
        worker.advising = false;
        ++mPasses;
        worker.wake.notify_all();
        if (mPeriod && !worker.wake.wait_for(lock, stop, *mPeriod, requested))
            worker.requested = !stop.stop_requested();
    }
}

// Each worker's lock is held across the fork, so that none begins a pass; one under way is waited for.
void Adviser::BeforeFork()
{
    TheAdvisers().mutex.lock();
    for (Adviser* adviser : TheAdvisers().all) {
        Worker& worker = *adviser->mWorker;
        std::unique_lock lock(worker.mutex);
        worker.wake.wait(lock, [&worker] { return !worker.advising; });
        (void)lock.release();
    }
}

void Adviser::AfterForkInParent()
{
    for (Adviser* adviser : TheAdvisers().all)
        adviser->mWorker->mutex.unlock();
    TheAdvisers().mutex.unlock();
}

void Adviser::AfterForkInChild()
{
    static Worker* orphaned = nullptr;
    for (Adviser* adviser : TheAdvisers().all) {
        adviser->mWorker->orphanedBefore = orphaned;
        orphaned = adviser->mWorker.release();
        adviser->mWorker = std::make_unique<Worker>();
    }
    TheAdvisers().mutex.unlock();
}

} // namespace platform::huge_pages
