/*
 * Loads and saves whole JSON objects as files of the home folder, with HomeFile giving the path
 * for both directions.
 */
#include "platform/JsonFile.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "platform/Folders.h"

namespace platform {

using namespace engine;

std::filesystem::path HomeFile(const std::string& name)
{
    return Folders::Home() / name;
}

Json LoadHomeFile(const std::string& name)
{
    const std::filesystem::path file = HomeFile(name);
    // A lookup that fails counts as no file instead of throwing.
    if (std::error_code ignored; !std::filesystem::exists(file, ignored))
        return Json::object();
    if (auto content = json::Parse(ReadFile(file).value_or("")); content && content->is_object())
        return std::move(*content);
    // The call that sets the file aside sits inside the log message, so dropping the message would
    // leave the bad file in place for the next save to replace.
    Log::Error("Cannot read " + file.string() + "; it is kept as " + SetAside(file).string());
    return Json::object();
}

bool SaveHomeFile(const std::string& name, const Json& object)
{
    const std::filesystem::path file = HomeFile(name);
    const bool saved = ReplaceFile(file, json::Dump(object));
    if (!saved)
        Log::Error("Cannot write " + file.string());
    return saved;
}

} // namespace platform
