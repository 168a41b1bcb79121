/*
 * Makes a uniquely named folder under the system's temporary directory when constructed and
 * deletes it with all its contents when destroyed.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tools {

/// A new, empty folder that is removed with this object.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X in place, so the name needs a writable buffer.
        std::string name = std::filesystem::temp_directory_path() / "pelorin-XXXXXX";
        if (!mkdtemp(name.data()))
            throw std::runtime_error("Cannot make a temporary folder");
        mPath = name;
    }
    // A copy's destructor would delete the folder under the original.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        // The error code keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }

    const std::filesystem::path& Path() const { return mPath; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

} // namespace tools
