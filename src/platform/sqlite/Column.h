#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::sqlite {

enum class Nullability { NotNull, Nullable };
inline constexpr Nullability kNullable = Nullability::Nullable;

/// Ties one field of a row object to the column of that name. A null reads as 0, as an empty text or, into an
/// optional text, as no text. The column "id" is its table's key.
struct Column {
    using Field = std::variant<int*, std::int64_t*, float*, double*, std::string*, std::optional<std::string>*>;

    template <class T>
    Column(std::string_view columnName, T& member, Nullability nullability = Nullability::NotNull)
        : name(columnName), field(&member),
          nullable(nullability == kNullable || std::same_as<T, std::optional<std::string>>)
    {
    }

    std::string_view name;
    Field field;
    bool nullable;
};

using Columns = std::vector<Column>;

/// A class that declares which table it mirrors and which field holds which column:
///
///     struct Pets {
///         static constexpr std::string_view kTable = "pets";
///         int Id = 0;
///         std::string Name;
///         Columns Map() { return {{"id", Id}, {"name", Name}}; }
///     };
template <class T>
concept Row = std::default_initializable<T> && requires(T row)
{
    {
        T::kTable
        } -> std::convertible_to<std::string_view>;
    {
        row.Map()
        } -> std::same_as<Columns>;
};

} // namespace platform::sqlite
