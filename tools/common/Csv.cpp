/*
 * Parses comma-separated text into a header and rows of equal width, and holds small helpers to
 * list and write files. Read passes a file's text to Parse, which eats it from the front: it skips
 * blank and # lines, takes one record at a time and makes the first one the header. A running line
 * count goes along with the text, so that a fault names the line where its record begins.
 */
#include "tools/common/Csv.h"

#include "engine/core/Files.h"
#include "engine/scene/Markup.h"

#include <fmt/core.h>

#include <algorithm>

namespace tools {
namespace {

/// Takes one record from the front of `text`, counting the lines that it spans.
std::vector<std::string> TakeRecord(const Csv& table, std::string_view& text, int& line)
{
    const int firstLine = line;
    std::vector<std::string> cells(1);
    bool quoted = false;
    while (!text.empty()) {
        const char c = text.front();
        text.remove_prefix(1);
        line += c == '\n';
        // Must come before the next branch, which would take the first of two quotes as the
        // closing one. The cell "a ""b""" reads as a "b".
        if (quoted && c == '"' && text.starts_with('"')) {
            cells.back() += c;
            text.remove_prefix(1);
        } else if (c == '"' && (quoted || cells.back().empty())) {
            // Reached by a closing quote or by one in a still empty cell. Elsewhere a quote is
            // plain text, so 5" stays 5".
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            cells.emplace_back();
        } else if (!quoted && c == '\n') {
            break;
        } else if (c != '\r') {
            cells.back() += c;
        }
    }
    if (quoted)
        table.Fail(firstLine, "a quote is never closed");
    return cells;
}

} // namespace

Csv Csv::Read(const std::filesystem::path& path)
{
    const auto text = engine::ReadFile(path);
    if (!text)
        throw engine::ContentError(path.string() + ": cannot be read");
    return Parse(*text, path.string());
}

Csv Csv::Parse(std::string_view text, std::string file)
{
    Csv table{std::move(file)};
    for (int line = 1; !text.empty();) {
        if (text.starts_with('#') || text.starts_with('\n') || text.starts_with("\r\n")) {
            // Without a final line break find gives npos, and the minimum then removes exactly the
            // rest. The text is not empty here, so size() - 1 cannot wrap.
            text.remove_prefix(std::min(text.find('\n'), text.size() - 1) + 1);
            ++line;
            continue;
        }
        // Braces evaluate from left to right, so the row stores the line before TakeRecord moves
        // it on.
        Row row{line, TakeRecord(table, text, line)};
        if (table.columns.empty()) {
            table.columns = std::move(row.cells);
            continue;
        }
        if (row.cells.size() > table.columns.size())
            table.Fail(row.line, "more cells than columns (a comma in a text needs quotes)");
        // Cell indexes a row by the header's position, so short rows must be filled up.
        row.cells.resize(table.columns.size());
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string Csv::Cell(const Row& row, std::string_view column) const
{
    const auto found = std::ranges::find(columns, column);
    return found == columns.end() ? "" : row.cells[found - columns.begin()];
}

void Csv::Fail(int line, std::string_view message) const
{
    throw engine::ContentError(fmt::format("{}:{}: {}", file, line, message));
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder, std::string_view extension)
{
    std::vector<std::filesystem::path> files;
    std::error_code noFolder;
    for (const auto& entry : std::filesystem::directory_iterator(folder, noFolder)) {
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the result repeatable.
    std::ranges::sort(files);
    return files;
}

void WriteIfChanged(const std::filesystem::path& path, std::string_view bytes)
{
    // A file that cannot be read compares unequal and is therefore written.
    if (engine::ReadFile(path) != bytes && !engine::ReplaceFile(path, bytes))
        throw engine::ContentError(path.string() + ": cannot be written");
}

} // namespace tools
