/*
 * Splits, trims, joins, replaces and compares text. CompareText turns both texts into lists of
 * weights: AddWeights sorts each character into a group, and Latin letters are broken down into
 * base letter, accent and case. The lists are then compared level by level, so an accent counts
 * only when the base letters agree throughout, and case only when the accents do too. The other
 * functions work on bytes.
 */
#include "engine/core/Strings.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

constexpr std::string_view kSpace = " \t\r\n";

char Lower(char c)
{
    // Leaves bytes from 0x80 up alone, so UTF-8 sequences stay whole and only ASCII letters are
    // folded.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One letter as the collation weighs it: its base letter, its accent (0 for none) and whether it is a capital.
struct Weight {
    std::uint32_t primary = 0;
    std::uint32_t secondary = 0;
    std::uint32_t tertiary = 0;
};

// The order here is the sort order of the groups.
enum class Group : std::uint32_t { Space = 1, Mark, Digit, Latin, Other };

constexpr std::uint32_t Primary(Group group, std::uint32_t value)
{
    // The group fills the top byte and so outweighs the value: digit 7 gives 0x03000007. Code
    // points end at 0x10FFFF and fit below it.
    return static_cast<std::uint32_t>(group) << 24 | value;
}

// The base letters of U+00C0 to U+017F in their own case: '?' stands for a letter that is spelt with two (or, for the
// thorn, is a letter of its own) and '*' for a sign.
constexpr std::string_view kLatinBases = "AAAAAA?CEEEEIIIIDNOOOOO*OUUUUY??aaaaaa?ceeeeiiiidnooooo*ouuuuy?y"
                                         "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIi"
                                         "Ii??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRrSsSsSs"
                                         "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

static_assert(kLatinBases.size() == 0x180 - 0xC0);
constexpr char32_t kFirstLatinBase = 0xC0;
constexpr std::uint32_t kThorn = 26;

bool IsAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char32_t c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0x2000 && c <= 0x200F) || c == 0x3000;
}

bool IsMark(char32_t c)
{
    return (c < 0x80 && !IsAsciiLetter(c) && !IsDigit(c)) || (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 ||
           (c >= 0x2010 && c <= 0x2BFF) || (c >= 0x3001 && c <= 0x303F) || c >= 0x1F000;
}

// An accent weighs the same on a capital as on a small letter.
char32_t SmallLatin(char32_t c)
{
    // U+00C9 gives U+00E9. In the rest of the table a small letter follows its capital, except for
    // U+0178, whose small form is U+00FF.
    if (c < 0xE0)
        return c + 0x20;
    return c == 0x178 ? 0xFF : c + 1;
}

void AddLatin(std::vector<Weight>& weights, char base, char32_t letter)
{
    const auto lower = static_cast<unsigned char>(Lower(base));
    const bool capital = base != static_cast<char>(lower);
    const char32_t accent = letter < 0x80 ? 0 : capital ? SmallLatin(letter) : letter;
    weights.push_back({Primary(Group::Latin, static_cast<std::uint32_t>(lower - 'a')), accent, capital});
}

// Letters spelt with two, and the thorn, which follows z.
bool AddSpecialLatin(std::vector<Weight>& weights, char32_t c)
{
    const std::pair<char32_t, std::string_view> pairs[] = {{0xC6, "AE"},  {0xE6, "ae"},  {0xDF, "ss"}, {0x132, "IJ"},
                                                           {0x133, "ij"}, {0x152, "OE"}, {0x153, "oe"}};
    for (const auto& [letter, spelling] : pairs) {
        if (letter == c) {
            // Both letters carry the sign as their accent, so "ae" comes before "æ" but has the
            // same base letters.
            for (char base : spelling)
                AddLatin(weights, base, c);
            return true;
        }
    }
    if (c != 0xDE && c != 0xFE)
        return false;
    weights.push_back({Primary(Group::Latin, kThorn), 0, c == 0xDE});
    return true;
}

// Greek and Cyrillic capitals weigh as their small letters; "ё" is "е" with an accent.
Weight OtherLetter(char32_t c)
{
    if ((c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F))
        return {Primary(Group::Other, c + 0x20), 0, 1};
    if (c == 0x401 || c == 0x451)
        return {Primary(Group::Other, 0x435), 0x451, c == 0x401};
    // These capitals lie 0x50 below their small letters: U+0404 weighs as U+0454.
    if (c >= 0x400 && c <= 0x40F)
        return {Primary(Group::Other, c + 0x50), 0, 1};
    return {Primary(Group::Other, c), 0, 0};
}

void AddWeights(std::vector<Weight>& weights, char32_t c)
{
    if (IsAsciiLetter(c))
        return AddLatin(weights, static_cast<char>(c), c);
    if (IsDigit(c))
        return weights.push_back({Primary(Group::Digit, c - '0')});
    if (IsSpace(c))
        return weights.push_back({Primary(Group::Space, c)});
    // IsMark would also take ASCII spaces, so this test has to follow IsSpace.
    if (IsMark(c))
        return weights.push_back({Primary(Group::Mark, c)});
    if (c < kFirstLatinBase || c >= kFirstLatinBase + kLatinBases.size())
        return weights.push_back(OtherLetter(c));
    // The '*' signs were taken as marks above and the '?' letters are handled by AddSpecialLatin,
    // so only real base letters are read from the table.
    if (!AddSpecialLatin(weights, c))
        AddLatin(weights, kLatinBases[c - kFirstLatinBase], c);
}

std::vector<Weight> Weights(std::string_view text)
{
    std::vector<Weight> weights;
    // No character gives more weights than it has bytes, so this is room enough.
    weights.reserve(text.size());
    // Broken UTF-8 is replaced first, as utf8to32 throws on it.
    for (char32_t c : utf8::utf8to32(utf8::replace_invalid(text)))
        AddWeights(weights, c);
    return weights;
}

} // namespace

std::string ToLower(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), Lower);
    return result;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, {}, Lower, Lower);
}

std::string_view Trim(std::string_view text)
{
    // In text of spaces only the search gives npos: the minimum then removes everything, and npos
    // + 1 below wraps to 0.
    text.remove_prefix(std::min(text.find_first_not_of(kSpace), text.size()));
    return text.substr(0, text.find_last_not_of(kSpace) + 1);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    // An empty "from" would match at 0 without end, so the text is then returned unchanged.
    // Inserted text is not searched again.
    for (auto at = text.find(from); at != std::string_view::npos && !from.empty(); at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    // "a,,b" gives "a", "" and "b", and empty text gives one empty piece.
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.emplace_back(text);
    return pieces;
}

std::vector<std::string> SplitWords(std::string_view text)
{
    std::vector<std::string> words;
    // After Trim the text begins with a word, so that word's length is what to skip; runs of
    // spaces give no empty words.
    for (text = Trim(text); !text.empty(); text = Trim(text.substr(words.back().size())))
        words.emplace_back(text.substr(0, text.find_first_of(kSpace)));
    return words;
}

std::pair<std::string_view, std::string_view> SplitOnce(std::string_view text, char separator)
{
    const auto at = text.find(separator);
    if (at == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

std::string Join(std::span<const std::string> pieces, std::string_view separator)
{
    std::string result;
    // The first piece is told by its address, not its value, so repeated pieces still get
    // separators.
    for (const std::string& piece : pieces)
        result.append(&piece == pieces.data() ? "" : separator).append(piece);
    return result;
}

bool NaturalLess(std::string_view a, std::string_view b)
{
    // Runs of digits compare by number, so "file9" comes before "file10". The copies supply the
    // closing zero that the C call needs.
    return strverscmp(std::string(a).c_str(), std::string(b).c_str()) < 0;
}

std::strong_ordering CompareText(std::string_view a, std::string_view b)
{
    const std::vector<Weight> left = Weights(a);
    const std::vector<Weight> right = Weights(b);
    // "résumé" comes before "resumes" because the base letters decide first; "a" comes before "A"
    // only on the last level.
    for (auto level : {&Weight::primary, &Weight::secondary, &Weight::tertiary}) {
        const auto order = std::lexicographical_compare_three_way(
            left.begin(), left.end(), right.begin(), right.end(),
            [level](const Weight& x, const Weight& y) { return x.*level <=> y.*level; });
        if (std::is_neq(order))
            return order;
    }
    // Different texts can weigh the same, such as two different broken bytes. Their bytes then
    // decide, so only identical texts are equal.
    return a <=> b;
}

} // namespace engine
