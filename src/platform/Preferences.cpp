#include "platform/Preferences.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "platform/JsonFile.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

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

/// The one write of the file that may be under way on a thread of its own. Only its thread's result crosses threads.
class Writer {
public:
    Writer()
    {
        // Neither a fork's child nor the end of the process may find the file half written by a thread that is gone.
        pthread_atfork([] { TheWriter().Join(); }, nullptr, nullptr);
        std::atexit([] { TheWriter().Join(); });
    }

    /// Never destroyed, so that statics that save as they are destroyed find it.
    static Writer& TheWriter()
    {
        static auto* const writer = new Writer;
        return *writer;
    }

    /// Writes the bytes once the write under way has ended, and gives the new write's number.
    std::uint64_t Start(std::filesystem::path file, std::string bytes)
    {
        Collect();
        mRunning = std::make_unique<Write>();
        mRunning->number = ++mStarted;
        mRunning->file = std::move(file);
        mRunning->thread = std::thread([write = mRunning.get(), bytes = std::move(bytes)] {
            write->written = ReplaceFile(write->file, bytes);
            write->done.store(true, std::memory_order_release);
        });
        return mStarted;
    }

    /// The number of the last save begun, which holds every change made before it.
    std::uint64_t Last() const { return mStarted; }

    /// Whether that write and all before it have ended, well or not; one that has ended is collected.
    bool HasEnded(std::uint64_t save)
    {
        if (mRunning && mRunning->done.load(std::memory_order_acquire))
            Collect();
        return save <= mEnded;
    }

    /// Waits for the write under way, if there is one; a failed one leaves the changes to be saved again.
    void Collect()
    {
        if (!mRunning)
            return;
        Join();
        mEnded = mRunning->number;
        if (!mRunning->written) {
            Log::Error("Cannot write " + mRunning->file.string());
            TheStore().changed = true;
        }
        mRunning.reset();
    }

private:
    struct Write {
        std::thread thread;
        std::filesystem::path file;
        std::uint64_t number = 0;
        bool written = false;
        std::atomic<bool> done = false;
    };

    void Join()
    {
        if (mRunning && mRunning->thread.joinable())
            mRunning->thread.join();
    }

    std::unique_ptr<Write> mRunning;
    std::uint64_t mStarted = 0;
    std::uint64_t mEnded = 0;
};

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
    Writer::TheWriter().Collect();
    if (Store& store = TheStore(); store.changed)
        store.changed = !SaveHomeFile(kFileName, store.entries);
}

std::uint64_t SaveInBackground()
{
    Writer& writer = Writer::TheWriter();
    // A write that has failed leaves its changes to this one.
    writer.HasEnded(writer.Last());
    Store& store = TheStore();
    if (!store.changed)
        return writer.Last();
    store.changed = false;
    return writer.Start(HomeFile(kFileName), json::Dump(store.entries));
}

bool IsSaved(std::uint64_t save)
{
    return Writer::TheWriter().HasEnded(save);
}

void Reload()
{
    Writer::TheWriter().Collect();
    TheStore() = {};
}

} // namespace platform::Preferences
