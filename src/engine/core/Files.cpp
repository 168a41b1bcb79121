#include "engine/core/Files.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace engine {

std::optional<std::string> ReadFile(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    std::string bytes(size, '\0');
    if (!std::ifstream(path, std::ios::binary).read(bytes.data(), std::ssize(bytes)))
        return std::nullopt;
    return bytes;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);

    std::string draft = path.string() + ".XXXXXX";
    const int descriptor = mkstemp(draft.data());
    if (descriptor < 0)
        return false;
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(fdopen(descriptor, "wb"), &std::fclose);
    const bool replaced = file && (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file.get()) == 1) &&
                          std::fflush(file.get()) == 0 && fsync(descriptor) == 0 &&
                          std::rename(draft.c_str(), path.c_str()) == 0;
    if (!replaced)
        std::filesystem::remove(draft, ignored);
    return replaced;
}

} // namespace engine
