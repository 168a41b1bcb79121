/*
 * Masks unwanted words in a text, using word lists held by a scene component. The text is cut into
 * runs of word bytes; each run is folded to plain letters and looked up in the patterns built for
 * the requested lists, and a match is replaced by the mask, once per character. The filter object
 * holds no state: lists, mask and built patterns live in the component that made itself current,
 * and until there is one, text passes through unchanged.
 */
#include "engine/core/Strings.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "platform/services/WordFilter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

namespace platform {
namespace {

using namespace engine;

/// A named list of words. A word is matched whole; with a "*" before or after it, also as that end of a longer word.
struct WordList {
    std::string name;
    std::vector<std::string> words;

    void Bind(Fields& f)
    {
        f("name", name);
        f("words", words);
    }
};

/// The patterns of the lists that a filter asks for, by how they match, so that a word is looked up among the whole
/// ones rather than compared with each.
class Patterns {
public:
    Patterns(const std::vector<WordList>& sources, const std::vector<std::string>& wanted)
    {
        for (const auto& source : sources) {
            // An empty choice takes in every list; a wanted name that no list bears adds nothing.
            if (!wanted.empty() && std::ranges::count(wanted, source.name) == 0)
                continue;
            for (std::string_view pattern : source.words) {
                // Each flag doubles as the number of characters to drop, 0 or 1. "*foo*" goes to
                // mInside as "foo", "*foo" to mEnds, "foo*" to mStarts and "foo" to mWhole.
                // Entries stay as spelled while Match gets folded text, so they need lower case
                // and letters in place of signs: the text "b4d" is found by the entry "bad", not
                // by "b4d".
                const bool openStart = pattern.starts_with('*');
                pattern.remove_prefix(openStart);
                const bool openEnd = pattern.ends_with('*');
                pattern.remove_suffix(openEnd);
                if (!openStart && !openEnd)
                    mWhole.emplace(pattern);
                else
                    (openStart ? openEnd ? mInside : mEnds : mStarts).emplace_back(pattern);
            }
        }
    }

    bool Match(const std::string& plain) const
    {
        const std::string_view word = plain;
        return mWhole.contains(plain) ||
               std::ranges::any_of(mStarts, [&](const auto& start) { return word.starts_with(start); }) ||
               std::ranges::any_of(mEnds, [&](const auto& end) { return word.ends_with(end); }) ||
               std::ranges::any_of(mInside, [&](const auto& part) { return Contains(word, part); });
    }

private:
    std::unordered_set<std::string> mWhole;
    std::vector<std::string> mStarts;
    std::vector<std::string> mEnds;
    std::vector<std::string> mInside;
};

/// Carries the word lists.
class WordFilterManager final : public Component {
public:
    using Source = WordList;

    static inline Ref<WordFilterManager> current;

    std::vector<Source> sources;
    std::string mask = "*";
    /// The patterns of each choice of lists, sorted once: a chat screen filters every line that it shows.
    std::map<std::vector<std::string>, std::unique_ptr<const Patterns>> patterns;

    void Bind(Fields& f) override
    {
        f("source", sources);
        f("mask", mask);
    }

protected:
    void OnCreate() override { current = this; }
};

REGISTER_COMPONENT(WordFilterManager);

bool IsWordByte(char byte)
{
    // std::isalnum is undefined for negative values, hence the cast. Bytes from 0x80 up belong to
    // words so that a UTF-8 letter is not split.
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x80 || std::isalnum(code) || byte == '@' || byte == '$';
}

bool StartsCharacter(char byte)
{
    // UTF-8 continuation bytes have the form 10xxxxxx: "é" is C3 A9 and counts once.
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

/// Lower case, with the signs that are commonly written for letters turned back into them.
std::string Plain(std::string_view word)
{
    constexpr std::string_view kSigns = "013457@$";
    constexpr std::string_view kLetters = "oieastas";
    std::string plain = ToLower(word);
    // A word without a letter from a to z keeps its signs, so "2013" stays a number, while "B4$3"
    // becomes "base".
    if (std::ranges::none_of(plain, [](char c) { return c >= 'a' && c <= 'z'; }))
        return plain;
    for (char& letter : plain) {
        if (const auto sign = kSigns.find(letter); sign != std::string_view::npos)
            letter = kLetters[sign];
    }
    return plain;
}

class DesktopWordFilter final : public WordFilter {
public:
    bool IsReady() const override { return static_cast<bool>(WordFilterManager::current); }

    bool Contains(const std::string& text, const std::vector<std::string>& sources) const override
    {
        return ReplaceAll(text, sources) != text;
    }

    std::string ReplaceAll(const std::string& text, const std::vector<std::string>& sources) const override
    {
        if (!IsReady())
            return text;
        const Patterns& patterns = PatternsOf(sources);
        std::string result;
        result.reserve(text.size());
        for (auto start = text.begin(); start != text.end();) {
            const auto end = std::find_if_not(start, text.end(), IsWordByte);
            // A byte outside words is taken alone; with an empty view the loop would never
            // advance.
            const std::string_view word(start, end == start ? end + 1 : end);
            if (patterns.Match(Plain(word)))
                result += Masked(word);
            else
                result += word;
            start += std::ssize(word);
        }
        return result;
    }

private:
    static const Patterns& PatternsOf(const std::vector<std::string>& wanted)
    {
        WordFilterManager& manager = *WordFilterManager::current;
        // The key keeps the order of the names, so {a, b} and {b, a} get separate entries. An
        // entry reflects the sources as they stood at its first use.
        auto& sorted = manager.patterns[wanted];
        if (!sorted)
            sorted = std::make_unique<const Patterns>(manager.sources, wanted);
        return *sorted;
    }

    static std::string Masked(std::string_view word)
    {
        std::string masked;
        // Counted in characters, not bytes: a five-letter word with one two-byte letter has six
        // bytes and gets five masks.
        for (auto left = std::ranges::count_if(word, StartsCharacter); left > 0; --left)
            masked += WordFilterManager::current->mask;
        return masked;
    }
};

} // namespace

std::unique_ptr<WordFilter> WordFilter::MakeDesktop()
{
    return std::make_unique<DesktopWordFilter>();
}

} // namespace platform
