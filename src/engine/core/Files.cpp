/*
 * Reads whole files and replaces them through a draft beside the target, which takes the target's
 * name only once its bytes have been synced. Failures come back as nullopt or false, and the
 * path's folder is made on the way.
 */
#include "engine/core/Files.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/stat.h>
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

bool MakePrivateFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    if (folder.empty() || std::filesystem::is_directory(folder, ignored))
        return true;
    // Works upwards until a folder exists or the path is empty: for "a/b/c" with only "a" there,
    // "b" is made before "c".
    if (!MakePrivateFolder(folder.parent_path()))
        return false;
    // Closed to others from the start; the owner then gets back whatever the umask took from it too.
    if (mkdir(folder.c_str(), S_IRWXU) == 0)
        return chmod(folder.c_str(), S_IRWXU) == 0;
    // Something else may have made the folder since the check above, which is as good; a plain
    // file of that name is not.
    return errno == EEXIST && std::filesystem::is_directory(folder, ignored);
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code ignored;
    if (!MakePrivateFolder(path.parent_path()))
        return false;

    // Beside the target, because a rename cannot cross file systems. mkstemp fills in the X's and
    // opens the file for its owner only.
    std::string draft = path.string() + ".XXXXXX";
    const int descriptor = mkstemp(draft.data());
    if (descriptor < 0)
        return false;
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(fdopen(descriptor, "wb"), &std::fclose);
    // The order matters: flush to the system, sync to disk, then rename, or a crash could leave
    // the new name on missing content. Empty content skips fwrite, which returns 0 for it.
    const bool replaced = file && (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file.get()) == 1) &&
                          std::fflush(file.get()) == 0 && fsync(descriptor) == 0 &&
                          std::rename(draft.c_str(), path.c_str()) == 0;
    if (!replaced)
        std::filesystem::remove(draft, ignored);
    return replaced;
}

} // namespace engine
