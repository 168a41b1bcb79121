/*
 * Finds a design bundle below the content folder, extracts its SQLite file to a private copy and
 * answers dated questions from that copy. Unpacking happens while the base connection is being
 * constructed, so the queries run against a file that was just written. Lookups that find no row
 * fall back to a default instead of failing.
 */
#include "backend/Design.h"

#include "engine/core/Files.h"
#include "engine/core/Strings.h"
#include "store/Turnover.h"

#include <zip.h>

namespace backend {
namespace {

namespace fs = std::filesystem;

/// The occasion whose features the client looks at.
constexpr int kActiveOccasion = 13;

std::optional<std::string> ReadDatabase(const fs::path& bundle)
{
    // The archive is only read, so it is released with zip_discard, which writes nothing back. It
    // is declared before the entry's handle and therefore outlives it.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(bundle.c_str(), ZIP_RDONLY, nullptr),
                                                                 zip_discard);
    zip_stat_t entry;
    if (!archive || zip_stat(archive.get(), "sqlite.bytes", ZIP_FL_NODIR | ZIP_FL_NOCASE, &entry) != 0)
        return std::nullopt;
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive.get(), entry.index, 0),
                                                                  zip_fclose);
    std::string bytes(entry.size, '\0');
    // A short read counts as failure, so a truncated database is not handed on.
    if (!file || zip_fread(file.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
        return std::nullopt;
    return bytes;
}

const fs::path& Unpack(const fs::path& content, const fs::path& copy)
{
    std::error_code unreadable;
    // With the error code, a content folder that cannot be opened gives an empty walk, and control
    // reaches the throw below.
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(content, unreadable)) {
        if (file.path().filename() != "design")
            continue;
        // A bundle that cannot be read or copied does not end the search; the next file named
        // "design" is tried.
        if (const auto database = ReadDatabase(file.path()); database && engine::ReplaceFile(copy, *database))
            return copy;
    }
    throw std::runtime_error("No usable design bundle below " + content.string());
}

} // namespace

Design::Design(const fs::path& content, const fs::path& copy)
    : Connection(Unpack(content, copy), platform::sqlite::OpenMode::ReadOnly)
{
}

int Design::BossOfTheDay(engine::DateTime now)
{
    constexpr int kDefaultBoss = 19;
    // The day turns at 10:00 UTC: at 09:00 on 5 May the row dated 4 May still applies, and from
    // 10:00 the one dated 5 May.
    const auto scheduled = QueryFirst<SQL::MultiplayerBossSchedule>(
        "SELECT * FROM multiplayer_boss_schedule WHERE date = ?;", {DayText(DesignDay(now))});
    return scheduled ? scheduled->ResourceId : kDefaultBoss;
}

bool Design::OccasionRuns(int occasionId, engine::DateTime now)
{
    const auto occasion = Find<SQL::Occasions>(occasionId);
    return occasion && OccasionRunsAt(occasion->Start, occasion->End, now);
}

int Design::OccasionFeature(int featureType, engine::DateTime now, int otherwise)
{
    if (!OccasionRuns(kActiveOccasion, now))
        return otherwise;
    // Should several rows match, the order by id makes the choice repeatable: the lowest id wins.
    const auto feature = QueryFirst<SQL::OccasionFeatures>(
        "SELECT * FROM occasion_features WHERE occasion_id = ? AND occasion_feature_type_id = ? ORDER BY id;",
        {kActiveOccasion, featureType});
    return feature ? feature->Param : otherwise;
}

} // namespace backend
