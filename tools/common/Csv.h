#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

/// A table with a header line. Cells may be quoted ("" is a quote); blank lines and lines that start with # are
/// skipped. Faults are thrown as engine::ContentError, with file and line.
struct Csv {
    struct Row {
        int line = 0;
        /// As many as there are columns: missing ones at the end are empty.
        std::vector<std::string> cells;
    };

    std::string file;
    std::vector<std::string> columns;
    std::vector<Row> rows;

    static Csv Read(const std::filesystem::path& path);
    static Csv Parse(std::string_view text, std::string file);

    /// Empty when the table has no such column.
    std::string Cell(const Row& row, std::string_view column) const;
    [[noreturn]] void Fail(int line, std::string_view message) const;
};

/// The files with this extension directly in a folder, sorted; none when there is no such folder.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder, std::string_view extension);

/// Leaves a file that already has these bytes untouched, so that nothing is rebuilt for it.
void WriteIfChanged(const std::filesystem::path& path, std::string_view bytes);

} // namespace tools
