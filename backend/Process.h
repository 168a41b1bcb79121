#pragma once

#include <filesystem>
#include <sys/types.h>

namespace backend {

/// A child process, which is killed with this object if it still runs.
class Process {
public:
    /// Runs the program with PELORIN_HOME set to `home`, appending its output to `log`. Throws std::system_error.
    Process(const std::filesystem::path& program, const std::filesystem::path& home, const std::filesystem::path& log);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t Id() const { return mId; }
    bool HasEnded();

private:
    pid_t mId = 0;
    bool mHasEnded = false;
};

} // namespace backend
