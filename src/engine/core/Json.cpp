/*
 * Parses JSON without throwing and reads values from it leniently. Find is the base of the lookups
 * by key: Member turns its null pointer into a shared JSON null, and the readers by key pass that
 * member to the matching As function, which converts it or gives the fallback. Lookups return
 * references into the document they were given, or to static values, so the document must outlive
 * them and stay unchanged while they are used.
 */
#include "engine/core/Json.h"

#include "engine/core/Math.h"
#include "engine/core/Strings.h"

namespace engine::json {
namespace {

constexpr int kDeepestNesting = 64;

const Json& Null()
{
    // Static, because Member and At return it by reference.
    static const Json null;
    return null;
}

std::optional<double> Number(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string())
        return ParseNumber<double>(value.get_ref<const std::string&>());
    return std::nullopt;
}

template <class Int>
Int Integer(const Json& value, Int fallback)
{
    // Integers that fit stay away from doubles, which would cost them their last digits.
    if (value.is_number_unsigned() && std::in_range<Int>(value.get<std::uint64_t>()))
        return value.get<Int>();
    // The exact type is asked for, since is_number_integer also holds for unsigned numbers, and
    // one above the signed range would wrap: 18446744073709551615 would read as -1.
    if (value.type() == Json::value_t::number_integer && std::in_range<Int>(value.get<std::int64_t>()))
        return value.get<Int>();
    if (value.is_string()) {
        if (const auto exact = ParseNumber<Int>(value.get_ref<const std::string&>()))
            return *exact;
    }
    // Left over are fractions, truth values and numbers out of range, which are cut to the nearest
    // limit: 3000000000 read as an int gives 2147483647.
    const auto number = Number(value);
    return number ? SaturateTo<Int>(*number) : fallback;
}

} // namespace

std::optional<Json> Parse(std::string_view text)
{
    bool tooDeep = false;
    // Returning false only makes the parser discard that part and go on, so the flag is what
    // refuses the whole text.
    const auto watchDepth = [&](int depth, Json::parse_event_t, Json&) {
        tooDeep |= depth > kDeepestNesting;
        return !tooDeep;
    };
    // The last argument turns exceptions off; a syntax error then yields a discarded value.
    Json value = Json::parse(text, watchDepth, false);
    if (tooDeep || value.is_discarded())
        return std::nullopt;
    return std::optional<Json>(std::in_place, std::move(value));
}

std::string Dump(const Json& value)
{
    // The default handler would throw on invalid UTF-8. An indent of -1 puts everything on one
    // line.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json* Find(const Json& object, std::string_view key)
{
    // On anything but an object, find returns end(), so no check of the type is needed.
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const Json& Member(const Json& object, std::string_view key)
{
    const Json* member = Find(object, key);
    return member ? *member : Null();
}

const Json& At(const Json& list, std::size_t index)
{
    // A plain number or text has size 1, so without the first check index 0 would pass and get_ref
    // would throw.
    if (!list.is_structured() || index >= list.size())
        return Null();
    return list.is_array()
               ? list[index]
               : std::next(list.get_ref<const Json::object_t&>().begin(), static_cast<std::ptrdiff_t>(index))->second;
}

const Json& Array(const Json& object, std::string_view key)
{
    // Static, so that the reference outlives the call; a loop over the result simply does nothing.
    static const Json empty = Json::array();
    const Json& member = Member(object, key);
    return member.is_array() ? member : empty;
}

const Json& Object(const Json& object, std::string_view key)
{
    static const Json empty = Json::object();
    const Json& member = Member(object, key);
    return member.is_object() ? member : empty;
}

int AsInt(const Json& value, int fallback)
{
    return Integer(value, fallback);
}

std::int64_t AsLong(const Json& value, std::int64_t fallback)
{
    return Integer(value, fallback);
}

std::uint64_t AsULong(const Json& value, std::uint64_t fallback)
{
    return Integer(value, fallback);
}

double AsDouble(const Json& value, double fallback)
{
    return Number(value).value_or(fallback);
}

bool AsBool(const Json& value, bool fallback)
{
    // Any number but zero is true, also when written as text: "0" gives false and "2" true.
    const auto number = Number(value);
    return number ? *number != 0 : fallback;
}

std::optional<std::string> AsString(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    // Truth values, null, arrays and objects give none, so String returns its fallback for them.
    return value.is_number() ? std::optional(value.dump()) : std::nullopt;
}

int Int(const Json& object, std::string_view key, int fallback)
{
    return AsInt(Member(object, key), fallback);
}

std::int64_t Long(const Json& object, std::string_view key, std::int64_t fallback)
{
    return AsLong(Member(object, key), fallback);
}

std::uint64_t ULong(const Json& object, std::string_view key, std::uint64_t fallback)
{
    return AsULong(Member(object, key), fallback);
}

double Double(const Json& object, std::string_view key, double fallback)
{
    return AsDouble(Member(object, key), fallback);
}

bool Bool(const Json& object, std::string_view key, bool fallback)
{
    return AsBool(Member(object, key), fallback);
}

std::string String(const Json& object, std::string_view key, std::string_view fallback)
{
    return AsString(Member(object, key)).value_or(std::string(fallback));
}

} // namespace engine::json
