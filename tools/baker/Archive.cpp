/*
 * Packs named byte strings into a zip in a temporary folder and returns the file's bytes. The
 * map's sorted order and one fixed timestamp keep the result the same from run to run.
 */
#include "tools/baker/Archive.h"

#include "engine/core/Files.h"
#include "tools/common/TempFolder.h"

#include <zip.h>

namespace tools {

std::string Zip(const Files& files)
{
    constexpr zip_uint16_t kFirstDosDate = 1 << 5 | 1;
    const TempFolder folder;
    const auto path = folder / "bundle.zip";
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(path.c_str(), ZIP_CREATE, nullptr), &zip_discard);
    if (!archive)
        throw std::runtime_error("Cannot write " + path.string());

    for (const auto& [name, bytes] : files) {
        // The zero leaves ownership with the caller; libzip reads the bytes during zip_close, so
        // they must live until then.
        zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error(name + ": " + zip_strerror(archive.get()));
        const bool isCompressed = name.ends_with(".png") || name.ends_with(".ogg");
        zip_set_file_compression(archive.get(), index, isCompressed ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 isCompressed ? 0 : 3);
        zip_file_set_dostime(archive.get(), index, 0, kFirstDosDate, 0);
    }
    if (zip_close(archive.get()) != 0)
        throw std::runtime_error(zip_strerror(archive.get()));
    // A successful zip_close has already freed the archive, so the deleter must not run; after a
    // failed one it still must.
    static_cast<void>(archive.release());
    return engine::ReadFile(path).value();
}

} // namespace tools
