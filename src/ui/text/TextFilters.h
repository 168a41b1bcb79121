#pragma once

#include "app/Prelude.h"

#include <map>
#include <set>
#include <stdexcept>

namespace Quorvane::Text {

class ITextFilter {
public:
    virtual ~ITextFilter() = default;
    /// Reads the filter's whole definition: its "name", "type" and "data".
    virtual void Load(const Json& source) = 0;
};

class TextFilter : public ITextFilter, public Tracked {};

/// Finds and masks offensive words, from word sources of which one may follow the player's language.
class BadWordFilter : public TextFilter {
public:
    void Load(const Json& source) override;

    bool IsReady() const;
    /// "---" while the filter is not ready.
    std::string Filter(const std::string& input) const;
    /// A text that cannot be screened counts as offensive.
    bool Contains(const std::string& input) const;
    void OnLocaleLoaded(const std::string& locale);

private:
    std::vector<std::string> mSources;
    std::optional<std::size_t> mLocaleIndex;
};

/// Knows which characters a font can draw. One beyond U+FFFF is judged by the first unit of its UTF-16 form.
class FontFilter : public TextFilter {
public:
    void Load(const Json& source) override;

    bool CheckChar(char32_t input) const;
    /// 0 for a character that is not allowed.
    char32_t Filter(char32_t input) const { return CheckChar(input) ? input : 0; }
    /// The allowed characters of a UTF-8 text.
    std::string Filter(std::string_view input) const;

private:
    struct Range {
        char16_t mLow;
        char16_t mHigh;
    };

    std::set<char16_t> mValidCharacters;
    /// In ascending order.
    std::vector<Range> mValidRanges;
};

/// The filters defined in the resource folder "TextFilters", by name. They live for the whole run.
class TextFilters : public Tracked {
public:
    static constexpr const char* kChatFilter = "ChatFilter";
    static constexpr const char* kFontFilter = "TerminalDosis-WithFallbacks";

    static inline Lazy<TextFilters> self;

    TextFilters();

    /// Throws when no filter has the name, or when it is not a T.
    template <class T>
    T* GetFilter(const std::string& name) const
    {
        T* filter = dynamic_cast<T*>(&Find(name));
        if (!filter)
            throw std::runtime_error(Format("TextFilter '{0}' not expected type", name));
        return filter;
    }

    /// Registers the filter of one JSON definition.
    void LoadFilter(std::string_view file);

private:
    ITextFilter& Find(const std::string& name) const;

    std::map<std::string, std::shared_ptr<ITextFilter>> mFilters;
};

} // namespace Quorvane::Text

using Quorvane::Text::BadWordFilter;
using Quorvane::Text::FontFilter;
using Quorvane::Text::TextFilters;
