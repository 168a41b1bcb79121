#include "engine/core/Strings.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "platform/services/WordFilter.h"

#include <algorithm>

namespace platform {
namespace {

using namespace engine;

/// Carries the word lists. A word is matched whole; with a "*" before or after it, also as that end of a longer word.
class WordFilterManager final : public Component {
public:
    struct Source {
        std::string name;
        std::vector<std::string> words;

        void Bind(Fields& f)
        {
            f("name", name);
            f("words", words);
        }
    };

    static inline Ref<WordFilterManager> current;

    std::vector<Source> sources;
    std::string mask = "*";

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
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x80 || std::isalnum(code) || byte == '@' || byte == '$';
}

bool StartsCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

/// Lower case, with the signs that are commonly written for letters turned back into them.
std::string Plain(std::string_view word)
{
    constexpr std::string_view kSigns = "013457@$";
    constexpr std::string_view kLetters = "oieastas";
    std::string plain = ToLower(word);
    if (std::ranges::none_of(plain, [](char c) { return c >= 'a' && c <= 'z'; }))
        return plain;
    for (char& letter : plain) {
        if (const auto sign = kSigns.find(letter); sign != std::string_view::npos)
            letter = kLetters[sign];
    }
    return plain;
}

bool Matches(std::string_view word, std::string_view pattern)
{
    const bool openStart = pattern.starts_with('*');
    pattern.remove_prefix(openStart);
    const bool openEnd = pattern.ends_with('*');
    pattern.remove_suffix(openEnd);
    if (openStart)
        return openEnd ? Contains(word, pattern) : word.ends_with(pattern);
    return openEnd ? word.starts_with(pattern) : word == pattern;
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
        std::string result;
        for (auto start = text.begin(); start != text.end();) {
            const auto end = std::find_if_not(start, text.end(), IsWordByte);
            const std::string_view word(start, end == start ? end + 1 : end);
            result += IsOffensive(word, sources) ? Masked(word) : std::string(word);
            start += std::ssize(word);
        }
        return result;
    }

private:
    static bool IsOffensive(std::string_view word, const std::vector<std::string>& wanted)
    {
        const std::string plain = Plain(word);
        return std::ranges::any_of(WordFilterManager::current->sources, [&](const auto& source) {
            return (wanted.empty() || std::ranges::count(wanted, source.name) > 0) &&
                   std::ranges::any_of(source.words, [&](const auto& pattern) { return Matches(plain, pattern); });
        });
    }

    static std::string Masked(std::string_view word)
    {
        std::string masked;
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
