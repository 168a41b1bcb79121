#pragma once

#include "engine/text/Font.h"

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
    /// Has the common characters made at this size and outline, the first time that it is asked.
    void Prepare(int pixels, bool outline);

private:
    GlyphsAhead();
    /// Makes what is wanted until nothing is.
    void Work();
    static std::uint64_t KeyOf(char32_t code, int pixels, bool outline);

    std::mutex mMutex;
    std::deque<std::uint64_t> mWanted;
    std::unordered_map<std::uint64_t, GlyphBitmap> mMade;
    std::unordered_set<std::uint64_t> mTaken;
    std::unordered_set<std::uint64_t> mPrepared;
    /// Whether a worker runs, which then makes all that is wanted.
    bool mWorking = false;
    /// In a forked child, which has no worker.
    bool mOrphaned = false;
};

} // namespace engine
