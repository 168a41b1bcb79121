/*
 * Builds named filters from JSON definitions and screens text with them. The TextFilters
 * constructor passes each asset to LoadFilter, which creates a class by the definition's type,
 * lets it load its data and stores it under its name for GetFilter. BadWordFilter leaves the
 * matching to the platform's word filter and keeps one of its sources in step with the active
 * locale. FontFilter decides by itself, from single UTF-16 units and ranges of them.
 */
#include "ui/text/TextFilters.h"

#include "app/LogManager.h"
#include "content/Locale.h"
#include "engine/core/Json.h"
#include "platform/services/WordFilter.h"

#include <utf8.h>

namespace Quorvane::Text {
namespace {

constexpr LogTypes kLog = LogTypes::TextFilters;
constexpr const char* kWordListsTemplate = "TextFilters/Prefabs/ChatFilter";
constexpr const char* kLocaleSource = "__LOCALE__";

// The registered names need this prefix, because LoadFilter puts it before the type that a
// definition gives.
const Registry<ITextFilter>::Entry<BadWordFilter> kBadWordFilterEntry("Quorvane.Text.BadWordFilter");
const Registry<ITextFilter>::Entry<FontFilter> kFontFilterEntry("Quorvane.Text.FontFilter");

/// The first unit of a character's UTF-16 form. A number beyond Unicode counts as its last character.
char16_t FirstUnit(char32_t character)
{
    constexpr char32_t kFirstPair = 0x10000;
    constexpr char32_t kLastCharacter = 0x10FFFF;
    constexpr char32_t kLeadSurrogate = 0xD800;
    if (character < kFirstPair)
        return static_cast<char16_t>(character);
    // U+1F600 less 0x10000 is 0xF600, which shifted by 10 bits is 0x3D, so the unit is 0xD83D. The
    // 1024 characters that share a lead unit are therefore allowed or refused together. The clamp
    // keeps the result at 0xDBFF or below.
    return static_cast<char16_t>(kLeadSurrogate + ((std::min(character, kLastCharacter) - kFirstPair) >> 10U));
}

char16_t UnitOf(const Json& codePoint)
{
    return FirstUnit(static_cast<char32_t>(json::AsInt(codePoint)));
}

/// Sees to it that the scene has a node of this name that hosts the word lists.
bool HostWordLists(const std::string& name)
{
    if (Node::FindInScene(name))
        return true;
    const Ref<Node> original = Resources::Load<Node>(kWordListsTemplate);
    if (!original)
        return false;
    const Ref<Node> host = original->Clone();
    // The clone takes the name that was looked up above, so a later call with that name can find
    // it and make no second host.
    host->SetName(name);
    host->MakePersistent();
    return true;
}

} // namespace

void BadWordFilter::Load(const Json& source)
{
    const std::string name = json::String(source, "name", "UnnamedBadWordFilter");
    if (!HostWordLists(name)) {
        LogManager::ErrorFormat(kLog, "Failed to load prefab for BadWordFilter '{0}': {1}", name, kWordListsTemplate);
        // Leaving here keeps mSources empty, so IsReady stays false and Filter answers with its
        // placeholder.
        return;
    }

    for (const Json& entry : json::Array(json::Member(source, "data"), "sources")) {
        mSources.push_back(json::AsString(entry).value_or(""));
        // The position is kept because the marker's text is overwritten by the first locale and
        // could not be found again. Only the first marker counts.
        if (!mLocaleIndex && mSources.back() == kLocaleSource)
            mLocaleIndex = mSources.size() - 1;
    }

    Locale::sOnLocaleLoaded.Add(this, &BadWordFilter::OnLocaleLoaded);
    // The subscription reports locales loaded from now on, so one that is already active has to be
    // applied by hand.
    if (Locale::self && Locale::self->IsActive())
        OnLocaleLoaded(Locale::self->ActiveLocale());
    LogManager::InfoFormat(kLog, "Loaded BadWordFilter '{0}'", name);
}

void BadWordFilter::OnLocaleLoaded(const std::string& locale)
{
    // "en-US" becomes "en". A name shorter than two characters is taken whole.
    if (mLocaleIndex)
        mSources[*mLocaleIndex] = locale.substr(0, 2);
}

bool BadWordFilter::IsReady() const
{
    return !mSources.empty() && platform::WordFilter::Get().IsReady();
}

std::string BadWordFilter::Filter(const std::string& input) const
{
    if (IsReady())
        return platform::WordFilter::Get().ReplaceAll(input, mSources);
    LogManager::Error(kLog, "BadWordFilter not ready");
    return "---";
}

bool BadWordFilter::Contains(const std::string& input) const
{
    if (platform::WordFilter::Get().IsReady())
        return platform::WordFilter::Get().Contains(input, mSources);
    LogManager::Error(kLog, "WordFilterManager not ready");
    return true;
}

void FontFilter::Load(const Json& source)
{
    mValidCharacters.clear();
    mValidRanges.clear();
    for (const Json& entry : json::Array(source, "data")) {
        // An entry such as [32, 126] is a range with both ends allowed; a plain number allows one
        // character.
        if (entry.is_array())
            mValidRanges.push_back({UnitOf(json::At(entry, 0)), UnitOf(json::At(entry, 1))});
        else
            mValidCharacters.insert(UnitOf(entry));
    }
    LogManager::InfoFormat(kLog, "Loaded FontFilter '{0}' with {1} valid chars", json::String(source, "name"),
                           mValidCharacters.size());
}

bool FontFilter::CheckChar(char32_t input) const
{
    const char16_t unit = FirstUnit(input);
    if (mValidCharacters.contains(unit))
        return true;
    for (const Range& range : mValidRanges) {
        // This early exit relies on ascending ranges, and Load keeps the order of the definition.
        // With 32 to 126 and 160 to 255, unit 130 passes the first range and is refused at the
        // second.
        if (range.mLow > unit)
            return false;
        if (range.mHigh >= unit)
            return true;
    }
    return false;
}

std::string FontFilter::Filter(std::string_view input) const
{
    // utf8to32 throws on malformed input, so bad sequences are first replaced by U+FFFD, which
    // then has to pass CheckChar like the rest. Working on whole characters keeps a surrogate pair
    // from being split.
    std::u32string characters = utf8::utf8to32(utf8::replace_invalid(input));
    std::erase_if(characters, [this](char32_t character) { return !CheckChar(character); });
    return utf8::utf32to8(characters);
}

TextFilters::TextFilters()
{
    for (const std::shared_ptr<TextAsset>& definition : Resources::LoadAll<TextAsset>("TextFilters"))
        LoadFilter(definition->bytes);
}

void TextFilters::LoadFilter(std::string_view file)
{
    const Json definition = json::Parse(file).value_or(Json());
    const std::string name = json::String(definition, "name");
    const std::string type = json::String(definition, "type");

    // Only an unknown type gives no filter: a registered class is always made, so there is no second error for a class
    // that yields no object.
    std::shared_ptr<ITextFilter> filter = Registry<ITextFilter>::Create(Format("Quorvane.Text.{0}", type));
    if (!filter) {
        LogManager::ErrorFormat(kLog, "Unknown TextFilter type '{0}' for filter '{1}' (wrapper is null)", type, name);
        return;
    }
    filter->Load(definition);
    // When two definitions share a name, the later one replaces the earlier. A pointer from
    // GetFilter does not keep a replaced filter alive.
    mFilters[name] = std::move(filter);
}

ITextFilter& TextFilters::Find(const std::string& name) const
{
    const std::shared_ptr<ITextFilter>* filter = FindValue(mFilters, name);
    if (!filter)
        throw std::runtime_error(Format("TextFilter '{0}' not found", name));
    return **filter;
}

} // namespace Quorvane::Text
