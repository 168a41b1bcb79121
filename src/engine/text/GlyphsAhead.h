#pragma once

#include "engine/text/Font.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace engine {

/// Makes on a worker, ahead of need, the glyphs of the characters that most texts are written with, at each size and
/// outline that something has been drawn with. A screen full of texts then finds most of its glyphs made when it
/// opens, and makes only the rest within its first frame. The worker ends when nothing is wanted, so that its faces and
/// stack take no memory while the game plays.
class GlyphsAhead {
public:
    /// Never destroyed: the worker may be making a glyph while the process ends.
    static GlyphsAhead& Get();

    /// The glyph, if the worker has made it. Once asked for, a glyph is never made ahead.
    std::optional<GlyphBitmap> Take(char32_t code, int pixels, bool outline);
    /// Whether the glyph is made and waiting to be taken.
    bool Holds(char32_t code, int pixels, bool outline);
    /// Whether a worker is making glyphs or about to.
    bool Working();
    /// Has the common characters made at this size and outline, the first time that it is asked. Once this thread has
    /// opened faces: a process that ends then waits for the worker before the font library's state goes.
    void Prepare(int pixels, bool outline);

private:
    GlyphsAhead();
    /// Makes what is wanted until nothing is, or the process ends.
    void Work();
    void MakeWanted();
    /// Waits while a worker closes its faces: the font library's shared state goes as the process ends.
    void StopAtExit();
    static std::uint64_t KeyOf(char32_t code, int pixels, bool outline);

    std::mutex mMutex;
    std::condition_variable mStopped;
    std::deque<std::uint64_t> mWanted;
    std::unordered_map<std::uint64_t, GlyphBitmap> mMade;
    std::unordered_set<std::uint64_t> mTaken;
    std::unordered_set<std::uint64_t> mPrepared;
    /// Whether a worker runs, which then makes all that is wanted.
    bool mWorking = false;
    /// Once the process ends, or in a forked child, or once a worker could not open its faces: no worker starts.
    bool mOrphaned = false;
    bool mStopsAtExit = false;
};

} // namespace engine
