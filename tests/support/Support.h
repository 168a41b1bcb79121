#pragma once

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "tools/common/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using tools::TempFolder;

/// Collects the log. A logged exception or a failed lookup fails a test, except while one of these is alive.
class LogCapture {
public:
    LogCapture() { ++sActive; }
    ~LogCapture() { --sActive; }

    static bool IsActive() { return sActive > 0; }

    /// How many lines held this text.
    int Count(std::string_view text) const
    {
        const std::scoped_lock lock(mMutex);
        return static_cast<int>(
            std::ranges::count_if(mLines, [&](auto& line) { return engine::Contains(line, text); }));
    }

private:
    static inline std::atomic<int> sActive = 0;

    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
    engine::Log::Subscription mSubscription{[this](engine::Log::Severity, std::string_view line) {
        const std::scoped_lock lock(mMutex);
        mLines.emplace_back(line);
    }};
};
