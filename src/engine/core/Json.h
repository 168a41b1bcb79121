#pragma once

#include "engine/core/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Readers for JSON from outside. None throws: what is missing or has the wrong type gives the fallback.
/// Numbers are also read from texts and truth values, and are cut to the range of their type.
namespace engine::json {

/// None for a text that is not JSON, or that is nested absurdly deep.
std::optional<Json> Parse(std::string_view text);
/// Invalid UTF-8 is replaced.
std::string Dump(const Json& value);

/// The member of an object; null when there is no such member, or no object.
const Json* Find(const Json& object, std::string_view key);
inline bool Has(const Json& object, std::string_view key)
{
    return Find(object, key) != nullptr;
}
/// The member, or the JSON null, so that lookups can be chained.
const Json& Member(const Json& object, std::string_view key);
/// The element of an array, or the value of an object's member, at a position; else the JSON null.
const Json& At(const Json& list, std::size_t index);
/// The member when it is of that kind, else an empty one.
const Json& Array(const Json& object, std::string_view key);
const Json& Object(const Json& object, std::string_view key);

int AsInt(const Json& value, int fallback = 0);
std::int64_t AsLong(const Json& value, std::int64_t fallback = 0);
std::uint64_t AsULong(const Json& value, std::uint64_t fallback = 0);
double AsDouble(const Json& value, double fallback = 0);
bool AsBool(const Json& value, bool fallback = false);
/// A text as it is, a number as its digits.
std::optional<std::string> AsString(const Json& value);

int Int(const Json& object, std::string_view key, int fallback = 0);
std::int64_t Long(const Json& object, std::string_view key, std::int64_t fallback = 0);
std::uint64_t ULong(const Json& object, std::string_view key, std::uint64_t fallback = 0);
double Double(const Json& object, std::string_view key, double fallback = 0);
bool Bool(const Json& object, std::string_view key, bool fallback = false);
std::string String(const Json& object, std::string_view key, std::string_view fallback = {});

} // namespace engine::json
