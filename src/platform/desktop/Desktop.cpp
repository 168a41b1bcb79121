/*
 * Stands in for services on the desktop through files in the home folder: entries are appended to
 * an outbox, messages are taken from an inbox, and generated ids are kept between runs. Sheet
 * shows a cloned node tree and reaches its texts and buttons by name.
 */
#include "platform/desktop/Desktop.h"

#include "engine/assets/Resources.h"
#include "engine/core/Files.h"
#include "engine/core/Format.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "platform/Folders.h"
#include "platform/JsonFile.h"

#include <fstream>
#include <random>
#include <set>

namespace platform::desktop {

using namespace engine;
namespace fs = std::filesystem;

void Record(const std::string& name, const Json& entry)
{
    constexpr std::uintmax_t kMostBytes = 1 << 20;
    const fs::path file = Folders::InHome("outbox") / (name + ".jsonl");
    // For a missing file, file_size returns the largest value and sets the error, so the size test
    // alone would pass; the error test after it prevents the rename.
    if (std::error_code error; fs::file_size(file, error) > kMostBytes && !error)
        fs::rename(file, file.string() + ".old", error);
    std::ofstream(file, std::ios::app) << json::Dump(entry) << '\n';
}

std::vector<Json> TakeInbox(const std::string& name)
{
    std::error_code ignored;
    // Directory order is unspecified; the set sorts by path, so "10.json" is taken before
    // "2.json".
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Folders::Home() / "inbox" / name, ignored)) {
        if (entry.path().extension() == ".json")
            files.insert(entry.path());
    }

    std::vector<Json> messages;
    for (const fs::path& file : files) {
        if (auto message = json::Parse(ReadFile(file).value_or(""))) {
            messages.push_back(std::move(*message));
            // Removed as soon as it is parsed, so each message is delivered once, even if the
            // caller then fails to handle it.
            fs::remove(file, ignored);
        } else {
            Log::Warning("Cannot read the message " + SetAside(file).string());
        }
    }
    return messages;
}

std::string NewId()
{
    std::random_device source;
    // Only each x is replaced; the fixed 4 and a mark a random UUID of version 4.
    std::string id = "xxxxxxxx-xxxx-4xxx-axxx-xxxxxxxxxxxx";
    for (char& digit : id) {
        if (digit == 'x')
            digit = "0123456789abcdef"[source() % 16];
    }
    return id;
}

std::string KeptId(const std::string& name)
{
    // Not among the preferences: clearing those must not cost the player the account.
    constexpr const char* kFileName = "device.json";
    Json ids = LoadHomeFile(kFileName);
    if (json::String(ids, name).empty()) {
        ids[name] = NewId();
        // An id that could not be stored is withheld, since the next run would make a different
        // one.
        if (!SaveHomeFile(kFileName, ids))
            return {};
    }
    return json::String(ids, name);
}

bool Sheet::Open(const std::string& path)
{
    Close();
    if (const Ref<Node> original = Resources::Load<Node>(path)) {
        // Works on a clone, so changes to texts and buttons leave the loaded resource as it was.
        mRoot = original->Clone();
        mRoot->SetName(original->Name());
        mRoot->MakePersistent();
    }
    return IsOpen();
}

void Sheet::Close()
{
    if (mRoot)
        mRoot->Destroy();
}

// Call only while the sheet is open and has a Text of that name.
void Sheet::SetText(std::string_view child, std::string text) const
{
    mRoot->Find<Text>(child)->SetText(std::move(text));
}

void Sheet::OnClick(std::string_view child, std::function<void()> action) const
{
    mRoot->Find<Button>(child)->onClick.Add(mRoot.Get(), std::move(action));
}

} // namespace platform::desktop
