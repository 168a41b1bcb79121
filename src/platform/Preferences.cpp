#include "platform/Preferences.h"

#include "engine/core/Json.h"
#include "platform/JsonFile.h"

namespace platform::Preferences {
namespace {

using namespace engine;

constexpr const char* kFileName = "preferences.json";

struct Store {
    Json entries = LoadHomeFile(kFileName);
    bool changed = false;
};

Store& TheStore()
{
    static Store store;
    return store;
}

const Json& Entry(const std::string& key)
{
    return json::Member(TheStore().entries, key);
}

void Set(const std::string& key, Json value)
{
    if (Entry(key) == value)
        return;
    TheStore().entries[key] = std::move(value);
    TheStore().changed = true;
}

} // namespace

int GetInt(const std::string& key, int fallback)
{
    return Entry(key).is_number() ? json::AsInt(Entry(key)) : fallback;
}

std::string GetString(const std::string& key, const std::string& fallback)
{
    return Entry(key).is_string() ? Entry(key).get<std::string>() : fallback;
}

bool HasKey(const std::string& key)
{
    return !Entry(key).is_null();
}

void SetInt(const std::string& key, int value)
{
    Set(key, value);
}

void SetString(const std::string& key, const std::string& value)
{
    Set(key, value);
}

void DeleteKey(const std::string& key)
{
    TheStore().changed |= TheStore().entries.erase(key) > 0;
}

void DeleteAll()
{
    TheStore() = {.entries = Json::object(), .changed = true};
}

void Save()
{
    if (Store& store = TheStore(); store.changed)
        store.changed = !SaveHomeFile(kFileName, store.entries);
}

void Reload()
{
    TheStore() = {};
}

} // namespace platform::Preferences
