#include "engine/text/GlyphsAhead.h"

#include "engine/core/Log.h"
#include "engine/text/FontFaces.h"

#include <pthread.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace engine {
namespace {

/// Digits first: numbers change and reach new sizes more often than words.
constexpr std::u32string_view kCommon =
    U"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.,:;!?'\"-+/%()#&*<>=_";

} // namespace

GlyphsAhead& GlyphsAhead::Get()
{
    static GlyphsAhead* const ahead = new GlyphsAhead;
    return *ahead;
}

GlyphsAhead::GlyphsAhead()
{
    // A fork copies the lock but not the worker, so the lock is held across it and the child makes its own glyphs.
    pthread_atfork([] { Get().mMutex.lock(); }, [] { Get().mMutex.unlock(); },
                   [] {
                       Get().mOrphaned = true;
                       Get().mWorking = false;
                       Get().mMutex.unlock();
                   });
}

std::uint64_t GlyphsAhead::KeyOf(char32_t code, int pixels, bool outline)
{
    return std::uint64_t{code} << 32u | static_cast<std::uint32_t>(pixels) << 1u | (outline ? 1u : 0u);
}

std::optional<GlyphBitmap> GlyphsAhead::Take(char32_t code, int pixels, bool outline)
{
    const std::uint64_t key = KeyOf(code, pixels, outline);
    const std::scoped_lock lock(mMutex);
    mTaken.insert(key);
    const auto made = mMade.find(key);
    if (made == mMade.end())
        return std::nullopt;
    GlyphBitmap bitmap = std::move(made->second);
    mMade.erase(made);
    return bitmap;
}

bool GlyphsAhead::Holds(char32_t code, int pixels, bool outline)
{
    const std::scoped_lock lock(mMutex);
    return mMade.contains(KeyOf(code, pixels, outline));
}

bool GlyphsAhead::Working()
{
    const std::scoped_lock lock(mMutex);
    return mWorking;
}

void GlyphsAhead::Prepare(int pixels, bool outline)
{
    const std::scoped_lock lock(mMutex);
    if (mOrphaned || !mPrepared.insert(KeyOf(0, pixels, outline)).second)
        return;
    for (const char32_t code : kCommon)
        mWanted.push_back(KeyOf(code, pixels, outline));
    // Registered after the font library's own handlers, which the callers' faces have set up, so it runs before them.
    if (!std::exchange(mStopsAtExit, true))
        std::atexit([] { Get().StopAtExit(); });
    if (!std::exchange(mWorking, true))
        std::thread([this] { Work(); }).detach();
}

void GlyphsAhead::StopAtExit()
{
    std::unique_lock lock(mMutex);
    mOrphaned = true;
    mStopped.wait(lock, [this] { return !mWorking; });
}

void GlyphsAhead::Work()
{
    bool opened = true;
    try {
        MakeWanted();
    } catch (const std::exception& error) {
        // The main thread then makes every glyph itself.
        Log::Warning(std::string("Glyphs are not made ahead: ") + error.what());
        opened = false;
    }
    // The faces are closed by now, and a new worker can start.
    const std::scoped_lock lock(mMutex);
    mWorking = false;
    mOrphaned = mOrphaned || !opened;
    mStopped.notify_all();
}

void GlyphsAhead::MakeWanted()
{
    FontFaces faces;
    std::unique_lock lock(mMutex);
    while (!mWanted.empty() && !mOrphaned) {
        const std::uint64_t key = mWanted.front();
        mWanted.pop_front();
        if (mTaken.contains(key))
            continue;
        lock.unlock();
        GlyphBitmap bitmap = faces.Rasterize(static_cast<char32_t>(key >> 32u),
                                             static_cast<int>(key & 0xffffffffu) >> 1, (key & 1u) != 0);
        lock.lock();
        if (!mTaken.contains(key))
            mMade.emplace(key, std::move(bitmap));
    }
}

} // namespace engine
