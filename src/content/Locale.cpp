/*
 * Gives the texts and resource paths of one language from an SQLite database that comes out of
 * that language's content bundle. Loading closes the current database, opens the new one and then
 * tells the listeners; a non-empty active locale marks that this has succeeded. Texts are looked
 * up in a cache first and then in the database, while resource paths are queried anew on each
 * call. Init must run before the shared instance is used, and it also connects the text widgets to
 * the lookup by tag.
 */
#include "content/Locale.h"

#include "app/LogManager.h"
#include "content/BundledDatabase.h"
#include "content/design/SQL.h"
#include "engine/widgets/Text.h"
#include "platform/Folders.h"

REGISTER_COMPONENT(Localizer);

namespace {

using platform::sqlite::Connection;
using platform::sqlite::Parameter;

constexpr const char* kDefaultLocale = "en-US";

/// The text that a query finds for a key, which is kept from then on. Misses are not kept.
template <class Key>
const std::string* Lookup(std::unordered_map<Key, std::string>& cache, Connection* database, std::string_view sql,
                          const Key& key)
{
    // The pointer leads into the cache and holds until DoLoad clears it; adding entries to an
    // unordered_map does not move the existing ones.
    if (const std::string* cached = FindValue(cache, key))
        return cached;
    // Without an open database the lookup is a miss, not an error.
    const auto row = database ? database->QueryFirst<SQL::LocaleStrings>(sql, {key}) : std::nullopt;
    return row ? &(cache[key] = row->String) : nullptr;
}

std::string MissingText(std::string name)
{
    Log::Warning(Format("Failed to lookup localized string: {0}", name));
    Log::Missing("text", name);
    return name;
}

std::optional<std::string> ResourcePath(Connection* database, std::string_view sql, const Parameter& key,
                                        const FormatArg& name)
{
    if (const auto row = database ? database->QueryFirst<SQL::LocaleResources>(sql, {key}) : std::nullopt)
        return row->Path;
    Log::Warning(Format("Failed to lookup localized resource: {0}", name));
    return std::nullopt;
}

} // namespace

void Locale::Init()
{
    static Lazy<Locale> instance;
    self = instance.Get();
    // While the language changes there is none to look in: the screen that covers the change waits for the next.
    Text::SetLocalizer([](const std::string& name) {
        return self->IsActive() ? std::optional(self->GetStringByTag(name)) : std::nullopt;
    });
}

std::string Locale::BundleName(std::string_view locale)
{
    return "locale_" + ToLower(ReplaceAll(locale, "-", "_"));
}

bool Locale::IsEnglish() const
{
    // With no language open the answer is yes, as English is also the fallback.
    return !IsActive() || mActiveLocale == kDefaultLocale;
}

void Locale::Load(const std::string& locale)
{
    // A failed DoLoad has already closed the previous language, so English is opened in its place.
    // An exception from this second attempt goes to the caller.
    try {
        DoLoad(locale);
    } catch (const std::runtime_error&) {
        LogManager::WarningFormat(LogTypes::Locale, "Failed to load locale {0}, defaulting to en-US", locale);
        DoLoad(kDefaultLocale);
    }
}

void Locale::DoLoad(const std::string& locale)
{
    const std::filesystem::path path = platform::Folders::TemporaryCache() / "locale.sqlite";
    Log::Info(Format("Locale.Load {0}", path.string()));
    // Ids and tags are the same keys in different languages, so texts kept from the previous one
    // would hide the new ones.
    mCachedStrings.clear();
    mCachedStringsByTag.clear();
    // All languages use the same file path, so the old connection is let go before the file is
    // opened for the new one.
    Close();

    const std::string bundle = BundleName(locale);
    Log::Info(Format("Copying locale database from {0} bundle", bundle));
    // The asset path keeps the case that the bundle name loses: "en-US" gives "Locale_en_US" here
    // but "locale_en_us" there.
    const std::string asset = Format("Bundles/Databases/Locale_{0}/sqlite.bytes", ReplaceAll(locale, "-", "_"));
    mConnection = OpenBundledDatabase(bundle, asset, path);
    // Set after the database has opened, so that a throw above leaves no language active.
    // Listeners come last and can already look up the new texts.
    mActiveLocale = locale;
    sOnLocaleLoaded.Raise(locale);
}

void Locale::Close()
{
    mConnection = nullptr;
    mActiveLocale.clear();
}

void Locale::Reopen()
{
    // Load needs a copy: it takes a reference, and Close would empty mActiveLocale, and with it
    // the name, before the bundle is chosen.
    if (IsActive())
        Load(std::string(mActiveLocale));
}

std::string Locale::GetStringFromList(LocaleIds::kStrings id, std::span<const FormatArg> args)
{
    const int number = ToUnderlying(id);
    const std::string* text =
        Lookup(mCachedStrings, mConnection.get(), "SELECT * FROM strings WHERE id = ? LIMIT 1;", number);
    if (text)
        return args.empty() ? *text : FormatList(*text, args);

    // An id without a name is shown as its number, so 42 becomes "42".
    const std::string_view name = LocaleIds::NameOf(id);
    return MissingText(name.empty() ? std::to_string(number) : std::string(name));
}

std::string Locale::GetStringByTag(const std::string& tag)
{
    const std::optional<std::string> text = GetByTagOrNull(tag);
    return text ? *text : MissingText(tag);
}

std::optional<std::string> Locale::GetByTagOrNull(const std::string& tag)
{
    const std::string* text =
        Lookup(mCachedStringsByTag, mConnection.get(), "SELECT * FROM strings WHERE tag = ? LIMIT 1;", tag);
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<std::string> Locale::GetResourcePath(LocaleIds::kResources id)
{
    return ResourcePath(mConnection.get(), "SELECT * FROM resources WHERE id = ? LIMIT 1;", ToUnderlying(id), id);
}

std::optional<std::string> Locale::GetResourcePathByTag(const std::string& tag)
{
    return ResourcePath(mConnection.get(), "SELECT * FROM resources WHERE tag = ? LIMIT 1;", tag, tag);
}

void Localizer::OnCreate()
{
    const std::string path = GetNode().Path();
    const Ref<Text> label = GetNode().Get<Text>();
    if (mTag.empty())
        Log::Error(Format("No tag specified to localize for game object {0}", path));
    else if (!Locale::self)
        Log::Error(Format("Locale not initialized, unable to localize game object {0}", path));
    else if (!label)
        Log::Error(Format("No text to localize on game object {0}", path));
    else
        label->SetText(Locale::self->GetStringByTag(mTag));
    // Runs after a failed check too. The text is set once, so a later change of language does not
    // reach the label through this component.
    Destroy();
}
