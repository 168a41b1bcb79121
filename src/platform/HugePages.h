#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

namespace platform {

/// Backs the game's busiest memory with huge pages, where the kernel offers them, so that a frame that finds its data
/// cold after the renderer has streamed megabytes through the machine takes fewer page walks to reach it.
namespace huge_pages {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

/// A range of the process's memory, and what is still to be asked of the kernel for it.
struct Range {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    /// Not advised yet: the kernel backs its new pages with small ones.
    bool advise = false;
    /// Holds at least a huge page's worth of small pages.
    bool collapse = false;

    std::size_t Size() const { return to - from; }
    bool operator==(const Range&) const = default;
};

/// The ranges of a memory map in the form of /proc/PID/smaps that are worth huge pages: the heap and the private
/// anonymous read-write mappings of at least a huge page that are mostly resident (a sparse one would be filled up).
/// Stacks (the main one, and a thread's above its guard page), file and shared mappings, and ranges that were asked
/// to keep small pages are left alone.
///
/// With the address of some `code`, also the whole huge pages of the code of the file that holds it, where the file's
/// pages line up with huge pages in memory, as they do in a program linked to be loaded at huge page boundaries:
/// a frame runs through many functions, each page of which takes a walk to find once the renderer has run.
std::vector<Range> Choose(std::string_view smaps, std::uintptr_t code = 0);

/// What one pass asked of the kernel and what it granted.
struct Advice {
    std::size_t ranges = 0;
    std::size_t advised = 0;   ///< Bytes now marked for huge pages.
    std::size_t collapsed = 0; ///< Bytes whose small pages were gathered into huge ones.
};

/// Advises the chosen ranges of this process for huge pages and collapses those that hold small ones, and logs what
/// it did. Where the kernel has no huge pages, or cannot collapse, it asks for nothing more and fails nothing.
Advice AdviseNow();

/// Runs AdviseNow on a thread of its own, a moment after it is asked, so that the frame that asks never waits for the
/// kernel to copy pages. Requests that come while it waits are served by that pass, and those that come while it runs
/// by one more. With a period, it advises again that long after each pass: the heap grows into mappings of its own,
/// and large blocks come and go, which the kernel backs with small pages until they are advised.
///
/// A fork waits for a pass under way and holds the thread at rest across it. The child has no such thread: its
/// adviser forgets it, and starts one of its own if it is asked again.
class Adviser {
public:
    /// What a pass does.
    using Pass = std::function<void()>;

    explicit Adviser(
        std::chrono::milliseconds settle, std::optional<std::chrono::milliseconds> period = {},
        Pass pass = [] { AdviseNow(); });
    Adviser(const Adviser&) = delete;
    Adviser& operator=(const Adviser&) = delete;
    /// Waits for a pass that has begun.
    ~Adviser();

    void Request();
    /// Passes completed so far.
    int Passes() const;

private:
    struct Worker;

    void Serve(std::stop_token stop, Worker& worker);

    static void BeforeFork();
    static void AfterForkInParent();
    static void AfterForkInChild();

    const std::chrono::milliseconds mSettle;
    const std::optional<std::chrono::milliseconds> mPeriod;
    const Pass mPass;
    std::atomic<int> mPasses = 0;
    /// Replaced in a fork's child, where its thread does not exist.
    std::unique_ptr<Worker> mWorker;
};

} // namespace huge_pages
} // namespace platform
