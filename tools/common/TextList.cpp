/*
 * Gathers the texts of many CSV tables into one list and gives each text a number. ReadTexts feeds
 * the tables one by one to a single TextReader, which remembers names and ids across them, and
 * Finish numbers what is left. The order of reading matters: it decides which of two equal names
 * holds and how the free ids fall.
 */
#include "tools/common/TextList.h"

#include "engine/core/Strings.h"
#include "tools/common/Csv.h"

#include <algorithm>
#include <set>

namespace tools {
namespace {

// Ids written in a table stay below this and Finish counts up from it, so the two ranges cannot
// clash.
constexpr int kFirstFreeId = 3000;

class TextReader {
public:
    void Read(const Csv& table, bool inCode)
    {
        for (const Csv::Row& row : table.rows) {
            const std::string name = table.Cell(row, "name");
            if (name.empty() || table.Cell(row, "en-US").empty())
                table.Fail(row.line, "a text needs a name and its English wording");
            // The map keeps the index, not a pointer, because mTexts moves its elements as it
            // grows. For a known name emplace changes nothing and returns the old place.
            const auto [place, isNew] = mPlaces.emplace(name, mTexts.size());
            if (isNew)
                mTexts.push_back({name, 0, inCode, Wording(table, row)});
            // Runs for a repeated name too: its wording is dropped, but its id is still checked,
            // and taken if the text has none yet.
            TakeId(table, row, mTexts[place->second]);
        }
    }

    std::vector<TextEntry> Finish()
    {
        // Without ids of their own, the first two texts get 3000 and 3001. The list is moved out,
        // so the reader is done after this.
        int next = kFirstFreeId;
        for (TextEntry& text : mTexts)
            text.id = text.id != 0 ? text.id : next++;
        return std::move(mTexts);
    }

private:
    static std::map<std::string, std::string> Wording(const Csv& table, const Csv::Row& row)
    {
        std::map<std::string, std::string> wording;
        for (const std::string& column : table.columns) {
            if (column != "name" && column != "id" && !table.Cell(row, column).empty())
                wording[column] = engine::ReplaceAll(table.Cell(row, column), "\\n", "\n");
        }
        return wording;
    }

    void TakeId(const Csv& table, const Csv::Row& row, TextEntry& text)
    {
        if (table.Cell(row, "id").empty())
            return;
        // What is no number becomes 0 and is turned down by the range check.
        const int id = engine::ParseNumber<int>(table.Cell(row, "id")).value_or(0);
        if (id <= 0 || id >= kFirstFreeId)
            table.Fail(row.line, "an id lies between 1 and 2999");
        // Repeating a text's own id is fine. Otherwise the text must still have none (0), and the
        // insertion must succeed, which it does not if another text holds the number.
        if (id != text.id && (text.id != 0 || !mIds.insert(id).second))
            table.Fail(row.line, "this id belongs to another text, or the text has another id");
        text.id = id;
    }

    std::vector<TextEntry> mTexts;
    std::map<std::string, std::size_t> mPlaces;
    std::set<int> mIds;
};

} // namespace

std::vector<TextEntry> ReadTexts(const std::filesystem::path& folder)
{
    TextReader reader;
    for (const auto& file : FilesIn(folder, ".csv"))
        reader.Read(Csv::Read(file), true);
    // Read second, so a name that is also in the main folder keeps its inCode mark and its wording
    // from there.
    for (const auto& file : FilesIn(folder / "tags", ".csv"))
        reader.Read(Csv::Read(file), false);
    return reader.Finish();
}

} // namespace tools
