#pragma once

#include <cstddef>
#include <optional>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELORIN_SEES_ALLOCATIONS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

/// Counts the heap allocations that this thread makes while it is alive. Only a build with a sanitizer sees them:
/// elsewhere Count() is empty, and a test skips what it would check.
class AllocationCount {
public:
    AllocationCount()
    {
#ifdef PELORIN_SEES_ALLOCATIONS
        sInstalled = Installed();
        sCounted = 0;
        ++sCounting;
#endif
    }
    ~AllocationCount()
    {
#ifdef PELORIN_SEES_ALLOCATIONS
        --sCounting;
#endif
    }
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    std::optional<std::size_t> Count() const
    {
#ifdef PELORIN_SEES_ALLOCATIONS
        if (sInstalled)
            return sCounted;
#endif
        return std::nullopt;
    }

private:
#ifdef PELORIN_SEES_ALLOCATIONS
    /// The sanitizer keeps its hooks for good, so they are installed once and count only while a count is alive.
    static bool Installed()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnAllocation, &OnFree) != 0;
        return installed;
    }

    static void OnAllocation(const volatile void* /*block*/, std::size_t /*size*/)
    {
        if (sCounting > 0)
            ++sCounted;
    }

    /// The sanitizer takes a pair of hooks or none.
    static void OnFree(const volatile void* /*block*/) {}

    static inline thread_local int sCounting = 0;
    static inline thread_local std::size_t sCounted = 0;
    static inline bool sInstalled = false;
#endif
};
