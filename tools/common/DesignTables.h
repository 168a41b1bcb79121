#pragma once

#include "engine/core/DateTime.h"
#include "platform/sqlite/Connection.h"

#include <map>

namespace tools {

/// One design table as its file gives it (assets/design/README.md), with lists, ranges and dates worked out.
struct DesignTable {
    struct Row {
        int line = 0;
        /// One for each column. The id is always there.
        platform::sqlite::Parameters cells;
    };

    std::string name;
    std::string file;
    platform::sqlite::Columns columns;
    std::vector<Row> rows;

    bool Has(std::string_view column) const;
    std::size_t IndexOf(std::string_view column) const;
    /// A null reads as 0, or as the empty text.
    double Number(const Row& row, std::string_view column) const;
    int Int(const Row& row, std::string_view column) const { return static_cast<int>(Number(row, column)); }
    std::string Text(const Row& row, std::string_view column) const;
};

/// Every table of the schema by name, also those without a file.
using Design = std::map<std::string, DesignTable, std::less<>>;

/// Faults are thrown as engine::ContentError, with file and line.
Design ReadDesign(const std::filesystem::path& folder, engine::DateTime today);

} // namespace tools
