#pragma once

#include "engine/assets/Asset.h"
#include "engine/render/Sdl.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <tsl/ordered_map.h>
#include <vector>

namespace engine {

/// For each blended copy of a rectangle at another size, SDL's software renderer stretches the rectangle into a picture
/// of its own, which it maps, clears and lets go anew every time. These are such stretches, made once for a rectangle
/// that keeps its size from one draw to the next, or is drawn twice at it in one, and then copied at their size, which
/// draws the same pixels.
class Stretches {
public:
    /// A stretch is kept for this many draws that do not use it: what animates, as particles and numbers that grow
    /// and shrink do, and what shakes at the screen's edge come back to the same sizes. Until then it gives way to no
    /// new one: what a fight draws over a second takes more than the budget, and a stretch let go for another would
    /// be made anew a few draws later, when what animates comes back to it.
    static constexpr std::uint64_t kKeptDraws = 30;
    /// Bytes of stretches that are made only where they fit; a rectangle that does not is drawn as SDL draws it. The
    /// stretches that a cut copy needs are made whatever they take, and then those that have gone longest undrawn are
    /// let go before their time until the rest fit again.
    static constexpr std::size_t kDefaultBudget = std::size_t{12} << 20U;

    explicit Stretches(SDL_Renderer& renderer, std::size_t budget = kDefaultBudget)
        : mRenderer(&renderer), mBudget(budget)
    {
    }

    /// A rectangle of a texture that SDL copies at another size in place of two triangles, as SDL makes it.
    struct Copy {
        /// Where the second triangle begins among the indices drawn.
        std::size_t second;
        SDL_Rect source;
        /// In whole pixels.
        SDL_Rect target;
        /// As SDL is given it.
        SDL_FRect place;
        /// The colour of the second triangle's first corner, which tints the texture from then on.
        SDL_Color color;
        /// Where its entry lay among the kept ones when it was last drawn: a copy that is kept from one draw to the
        /// next mostly finds it there again, with no look-up.
        mutable std::size_t entry = kNowhere;
    };
    static constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();

    /// Adds the copies that SDL makes of the triangles, with their places past `offset`. Triangles that share no
    /// corner with those before them are paired alike wherever they are drawn, so that the copies of a few of them
    /// serve wherever they go.
    static void FindCopies(std::span<const SDL_Vertex> vertices, std::span<const int> indices, glm::ivec2 texels,
                           std::size_t offset, std::vector<Copy>& copies);

    /// Draws textured triangles as SDL_RenderGeometry does on a software renderer, with the stretches of earlier draws.
    /// SDL stretches a copy that its clip rectangle cuts from another place, so such a copy is always drawn from a
    /// stretch, which comes out as the whole copy would.
    void Draw(SDL_Texture& page, const std::shared_ptr<const Texture>& art, std::span<const SDL_Vertex> vertices,
              std::span<const int> indices, std::uint64_t draw, const SDL_Rect* clip);
    /// The same with the copies that FindCopies found in them.
    void Draw(SDL_Texture& page, const std::shared_ptr<const Texture>& art, std::span<const SDL_Vertex> vertices,
              std::span<const int> indices, std::span<const Copy> copies, std::uint64_t draw, const SDL_Rect* clip);
    /// Lets go of the stretches that no draw of the last kKeptDraws before `draw` used, of those of unloaded art, and
    /// of those drawn longest ago beyond the budget.
    void Trim(std::uint64_t draw);

    /// Lets go of the stretches made from texels of the art that lie in the area, which is drawn anew.
    void LetGoOf(const Texture& art, const SDL_Rect& area);

    /// How many stretches are kept.
    std::size_t Count() const;
    /// What the kept stretches take.
    std::size_t Bytes() const { return mBytes; }

private:
    struct Key {
        const Texture* art;
        SDL_Rect source;
        int width;
        int height;

        bool operator==(const Key& other) const;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    /// How a stretch is blended and tinted, as it was last set on it.
    struct Look {
        SDL_BlendMode blendMode;
        SDL_Color color;
    };
    struct Entry {
        std::weak_ptr<const Texture> art;
        TexturePtr stretch;
        std::uint64_t lastDraw = 0;
        /// None until the stretch is first drawn.
        std::optional<Look> look;

        /// Blends and tints the stretch so, telling SDL only what differs from what it was told last.
        void Show(SDL_BlendMode blendMode, const SDL_Color& color);
    };
    /// Side by side, so that a draw's look-ups and a trim's walk find them in few places of memory: a draw copies
    /// hundreds of rectangles, and memory that SDL has streamed through since the last draw holds none of them.
    using Entries = tsl::ordered_map<Key, Entry, KeyHash, std::equal_to<Key>, std::allocator<std::pair<Key, Entry>>,
                                     std::vector<std::pair<Key, Entry>>>;

    /// The entry for the copy, with a kept stretch, or one made now if it is `needed`, or if the last draw or this one
    /// asked for it before and it fits in the budget; none without a stretch. Tells the copy where its entry is.
    Entry* Find(SDL_Texture& page, const std::shared_ptr<const Texture>& art, const Copy& copy, std::uint64_t draw,
                bool needed);
    TexturePtr Make(SDL_Texture& page, const SDL_Rect& source, int width, int height);
    /// Lets go of the entry, and tells which one takes its place.
    Entries::iterator Erase(Entries::const_iterator entry);
    /// Lets go of the entries for which `letGo` is true, given each one's key and entry.
    template <class LetGo>
    void EraseIf(LetGo letGo);
    /// Lets the stretches that have gone longest undrawn go until they fit in the budget, but not those of the last
    /// draw before `draw`.
    void KeepToBudget(std::uint64_t draw);
    /// Whether a stretch of the page at the target's size fits in the budget beside those kept.
    bool Fits(SDL_Texture& page, const SDL_Rect& target) const;
    /// The entries with stretches that no draw since `draw` has used, those drawn longest ago first.
    std::vector<Entries::const_iterator> DrawnBefore(std::uint64_t draw) const;

    SDL_Renderer* mRenderer;
    std::size_t mBudget;
    std::size_t mBytes = 0;
    Entries mEntries;
    /// Kept for its memory.
    std::vector<Copy> mCopies;
};

} // namespace engine
