#pragma once

#include <deque>
#include <vector>

namespace backend {

/// The latest things that a server received, for tests to look at. It stays small however long the server runs.
template <class Entry>
class Journal {
public:
    void Add(Entry entry)
    {
        if (mEntries.size() == kLength)
            mEntries.pop_front();
        mEntries.push_back(std::move(entry));
    }

    std::vector<Entry> Take()
    {
        std::vector<Entry> entries(mEntries.begin(), mEntries.end());
        mEntries.clear();
        return entries;
    }

private:
    static constexpr std::size_t kLength = 256;

    std::deque<Entry> mEntries;
};

} // namespace backend
