#pragma once

#include <tsl/ordered_map.h>

namespace engine {

/// A map that is walked in insertion order. Walking gives const values: write through `operator[]` or `it.value()`.
template <class Key, class Value>
using OrderedMap = tsl::ordered_map<Key, Value>;

/// The value under a key of any map, or null.
template <class Map, class Key>
auto* FindValue(Map& map, const Key& key)
{
    auto found = map.find(key);
    if constexpr (requires { found.value(); })
        return found == map.end() ? nullptr : &found.value();
    else
        return found == map.end() ? nullptr : &found->second;
}

} // namespace engine
