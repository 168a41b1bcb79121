#pragma once

#include "app/Prelude.h"
#include "content/LocaleIds.h"

#include <unordered_map>

namespace platform::sqlite {
class Connection;
}

/// The texts of the player's language, by id or by tag. A missing text gives its id's name or its tag, after a warning.
class Locale : public Tracked {
public:
    static inline Ref<Locale> self;
    /// Raised with the locale's code once its database is open.
    static inline Event<const std::string&> sOnLocaleLoaded;

    /// Creates `self`, once.
    static void Init();
    /// The bundle that holds a locale's database: "locale_en_us" for "en-US".
    static std::string BundleName(std::string_view locale);

    /// Opens the locale's database from its bundle, or failing that the English one.
    void Load(const std::string& locale);
    void Close();
    void Reopen();

    /// Empty while no database is open.
    const std::string& ActiveLocale() const { return mActiveLocale; }
    bool IsActive() const { return !mActiveLocale.empty(); }
    bool IsEnglish() const;

    /// With arguments the text is used as their format; without, it keeps its placeholders.
    template <class... Args>
    std::string GetString(LocaleIds::kStrings id, const Args&... args)
    {
        return GetStringFromList(id, std::array<FormatArg, sizeof...(Args)>{FormatArg(args)...});
    }

    /// The same for arguments that are only known at run time.
    std::string GetStringFromList(LocaleIds::kStrings id, std::span<const FormatArg> args);

    std::string GetStringByTag(const std::string& tag);

    /// None, without a warning, when the tag is missing.
    template <class First, class... Rest>
    std::optional<std::string> GetStringByTag(const std::string& tag, const First& first, const Rest&... rest)
    {
        const std::optional<std::string> text = GetByTagOrNull(tag);
        return text ? std::optional(Format(*text, first, rest...)) : std::nullopt;
    }

    std::optional<std::string> GetByTagOrNull(const std::string& tag);

    std::optional<std::string> GetResourcePath(LocaleIds::kResources id);
    std::optional<std::string> GetResourcePathByTag(const std::string& tag);

private:
    void DoLoad(const std::string& locale);

    std::shared_ptr<platform::sqlite::Connection> mConnection;
    std::string mActiveLocale;
    std::unordered_map<int, std::string> mCachedStrings;
    std::unordered_map<std::string, std::string> mCachedStringsByTag;
};

/// Gives the label on its node the text of a tag, and then removes itself.
class Localizer : public Component {
public:
    std::string mTag;

    void Bind(Fields& f) override { f("mTag", mTag); }

protected:
    void OnCreate() override;
};
