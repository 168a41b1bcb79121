#pragma once

#include <algorithm>

/// The last entry of an authored list that passes the test, or null. Later entries override earlier ones.
template <class List, class Test>
auto* FindLast(List& list, Test test)
{
    const auto found = std::find_if(list.rbegin(), list.rend(), test);
    return found == list.rend() ? nullptr : &*found;
}

/// The same in a list of pointers, whose empty entries are skipped; the test is given the object.
template <class List, class Test>
typename List::value_type FindLastObject(const List& list, Test test)
{
    const auto* entry = FindLast(list, [&](const auto& object) { return object && test(*object); });
    return entry ? *entry : nullptr;
}
