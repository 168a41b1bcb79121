#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace backend {

inline std::size_t JournalSize(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size();
}

/// The latest things that a server received, for tests to look at. It stays small however long the server runs and
/// whatever its peers send: the oldest entries go while there are too many, or while they add up to too many bytes,
/// as JournalSize counts them.
template <class Entry>
class Journal {
public:
    void Add(Entry entry)
    {
        mBytes += JournalSize(entry);
        mEntries.push_back(std::move(entry));
        while (mEntries.size() > kLength || mBytes > kBytes) {
            mBytes -= JournalSize(mEntries.front());
            mEntries.pop_front();
        }
    }

    std::vector<Entry> Take()
    {
        std::vector<Entry> entries(std::make_move_iterator(mEntries.begin()), std::make_move_iterator(mEntries.end()));
        mEntries.clear();
        mBytes = 0;
        return entries;
    }

private:
    static constexpr std::size_t kLength = 256;
    static constexpr std::size_t kBytes = 4 << 20;

    std::deque<Entry> mEntries;
    std::size_t mBytes = 0;
};

} // namespace backend
