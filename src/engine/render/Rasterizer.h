#pragma once

#include "engine/render/Backdrop.h"
#include "engine/render/Damage.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sdl.h"
#include "engine/render/Stretches.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

class PngReader;

/// Draws draw lists with an SDL renderer, and keeps the textures that they need for as long as their art is loaded.
/// Beyond a budget, the pages that have gone longest undrawn are let go, to be decoded again when they are next drawn:
/// the art of every boss met stays loaded, and a long game would otherwise keep all of it decoded.
class Rasterizer {
public:
    /// Pages drawn in this many of the last draws are kept whatever they take. Beyond that the budget alone decides, so
    /// that a long run of screens and bosses keeps no more decoded than it allows.
    static constexpr std::uint64_t kRecentDraws = 1;
    static constexpr std::size_t kDefaultPageBudget = std::size_t{96} << 20U;

    /// The renderer must outlive it. `pageBudget` is in bytes of decoded pages.
    explicit Rasterizer(SDL_Renderer& renderer, std::size_t pageBudget = kDefaultPageBudget);

    bool IsSoftware() const { return mSoftware; }
    /// What the decoded pages take.
    std::size_t PageBytes() const { return mPages.Bytes(); }
    /// How many stretched copies of rectangles the software renderer keeps.
    std::size_t StretchCount() const { return mStretches.Count(); }
    /// What the triangles kept for the batches of the last draws take.
    std::size_t ConvertedBytes() const;

    /// Draws into a part of the renderer's present target.
    void Draw(DrawList& list, const SDL_Rect& area);
    /// Draws, into the area that it alone draws into and that keeps what it drew last, only where the list differs
    /// from the last one that it drew there; false when nothing did. `format` is that of the picture drawn into.
    bool DrawChanges(DrawList& list, const SDL_Rect& area, Uint32 format);
    /// What the last draw left in its area is no longer there.
    void ForgetDrawn() { mDamage.Forget(); }
    /// Draws into a texture of this size, which is good until the next call.
    SDL_Texture& DrawOffscreen(DrawList& list, int width, int height);
    SurfacePtr DrawToSurface(DrawList& list, int width, int height);

private:
    /// Textures by the art that they were made from, with the draw that last used each.
    template <class Art>
    class Cache {
    public:
        template <class Make>
        SDL_Texture* Get(const std::shared_ptr<const Art>& art, std::uint64_t draw, Make make)
        {
            // Found, as nearly always, the art's count of holders is left alone: it lies elsewhere in memory.
            auto entry = mEntries.find(art.get());
            if (entry == mEntries.end()) {
                entry = mEntries.try_emplace(art.get(), Entry{art, nullptr, 0, draw}).first;
                entry->second.texture = make();
                entry->second.bytes = BytesOf(entry->second.texture.get());
                mBytes += entry->second.bytes;
            }
            entry->second.lastDraw = draw;
            return entry->second.texture.get();
        }

        /// The texture of the art, if it has one.
        SDL_Texture* Find(const Art* art) const
        {
            const auto entry = mEntries.find(art);
            return entry == mEntries.end() ? nullptr : entry->second.texture.get();
        }

        void DropUnloaded()
        {
            for (auto entry = mEntries.begin(); entry != mEntries.end();)
                entry = entry->second.art.expired() ? Erase(entry) : std::next(entry);
        }

        /// Lets the least recently drawn textures go until they take no more than `budget`, but keeps those drawn
        /// since the draw `oldestKept`.
        void Trim(std::size_t budget, std::uint64_t oldestKept)
        {
            if (mBytes <= budget)
                return;
            std::vector<typename Map::iterator> idle;
            for (auto entry = mEntries.begin(); entry != mEntries.end(); ++entry) {
                if (entry->second.lastDraw < oldestKept)
                    idle.push_back(entry);
            }
            std::ranges::sort(idle, {}, [](const auto& entry) { return entry->second.lastDraw; });
            for (auto entry = idle.begin(); entry != idle.end() && mBytes > budget; ++entry)
                Erase(*entry);
        }

        std::size_t Bytes() const { return mBytes; }

    private:
        struct Entry {
            std::weak_ptr<const Art> art;
            TexturePtr texture;
            std::size_t bytes;
            std::uint64_t lastDraw;
        };
        using Map = std::unordered_map<const Art*, Entry>;

        typename Map::iterator Erase(typename Map::iterator entry)
        {
            mBytes -= entry->second.bytes;
            return mEntries.erase(entry);
        }

        Map mEntries;
        std::size_t mBytes = 0;
    };

    /// Lets pages go until `bytes` more fit within the budget, but not those drawn lately.
    void MakeRoom(std::size_t bytes);

    SDL_Texture* TextureOf(const Brush& brush);
    TexturePtr Create(SDL_TextureAccess access, int width, int height);
    TexturePtr Upload(const SDL_Surface& surface);
    TexturePtr Decode(const Texture& page);
    TexturePtr DecodeBytes(const Texture& page);
    bool ReadInto(SDL_Texture& texture, PngReader& png) const;
    TexturePtr MakeGrey(const SpritePtr& sprite);
    SurfacePtr Read(SDL_Texture& target, int width, int height);
    void UploadGlyphs(GlyphAtlas& glyphs);
    /// Lets go of what is no longer drawn, and counts the draw.
    void BeginDraw();
    /// A batch's triangles as SDL is given them, in the area's pixels.
    struct Converted {
        /// Where the triangles of one of the batch's shapes were made from and made into. A shape's triangles are made
        /// of its own corners alone, so that they come out the same wherever the shape is in its batch. Its places
        /// are counted in 32 bits: a draw reads the shapes of every batch that changed, which then take fewer lines.
        struct MadeShape {
            /// The DrawList::Shape.
            struct Source {
                std::uint32_t firstVertex;
                std::uint32_t firstIndex;
                std::uint32_t indexCount;
            };
            Source source;
            std::uint32_t corners;
            /// The corners added past the batch's own where triangles were cut in halves.
            std::uint32_t firstMidpoint;
            std::uint32_t midpointCount;
            /// Its triangles in `indices`.
            std::uint32_t firstMade;
            std::uint32_t madeCount;
            /// What SDL copies of them, in `copies`.
            std::uint32_t firstCopy;
            std::uint32_t copyCount;
            std::uint64_t key;
            /// Tells shapes apart by what stays when a shape only moves or changes its colours.
            std::uint64_t form;

            /// One of the batch's shapes, yet to be made, whose corners, triangles and copies are to begin there.
            static MadeShape Of(const DrawList::Shape& shape, std::size_t corners, std::size_t firstMidpoint,
                                std::size_t firstMade, std::size_t firstCopy, std::uint64_t key, std::uint64_t form);
        };

        /// What telling whether a batch is as it was reads first, side by side.
        SDL_Texture* texture = nullptr;
        /// The draw that it was last asked for in.
        std::uint64_t draw = 0;
        SDL_Rect area{};
        SDL_Point texels{};
        /// Whether it is drawn with kept stretches, and what SDL copies of all of its triangles then.
        bool stretched = false;
        /// What the triangles were made from, so that a batch that a draw leaves as it was is not made again.
        std::vector<DrawList::Vertex> madeFrom;
        std::vector<int> madeFromIndices;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        std::vector<Stretches::Copy> copies;
        /// Where the triangles made of each of the batch's own begin in `indices`, and then its end.
        std::vector<std::uint32_t> triangleStarts;
        /// In the order of the batch's shapes; none where the batch was made as a whole.
        std::vector<MadeShape> shapes;

        /// Whether the triangles were made for drawing with this texture, at its size, into this area. Those made of
        /// the same corners for it are the same.
        bool IsFor(SDL_Texture* texture, glm::ivec2 texels, bool stretched, const SDL_Rect& area) const;
        /// Whether they were made from the very corners and triangles of the batch.
        bool IsMadeFrom(const DrawList::Batch& batch) const;
        /// Whether a shape made for the last draw had the very corners and triangles of one of the batch now.
        bool IsMadeFrom(const MadeShape& before, const DrawList::Batch& batch, const MadeShape& now) const;
        /// Whether a shape made for the last draw, moved by whole pixels, gives the triangles of one now whose
        /// corners are `placed`, unless the shape's sides that are not rounded have grown too long. It must be the
        /// shape but for its places and colours, and the corners of equal colours then those of equal colours now.
        bool IsMovedInto(const MadeShape& before, const DrawList::Batch& batch, const MadeShape& now,
                         std::span<const SDL_Vertex> placed) const;
        bool HasShiftedIndices(const MadeShape& before, const DrawList::Batch& batch, const MadeShape& now) const;
    };

    /// Draws what the batches from `first` to `end` draw into `clip`, or all of it without one; over the background
    /// when they start at the first.
    void DrawBatches(const DrawList& list, const SDL_Rect& area, const SDL_Rect* clip, std::size_t first = 0,
                     std::size_t end = std::numeric_limits<std::size_t>::max());
    /// Brings the picture of the list's backdrop up to date, and tells how many batches it holds.
    std::size_t DrawBackdrop(const DrawList& list, const SDL_Rect& area, Uint32 format);
    /// The batch of this place in the list, converted once for every part of the draw; none if its art is missing.
    const Converted* Convert(const DrawList::Batch& batch, std::size_t index, const SDL_Rect& area);
    /// Draws the triangles of the batch's that are given, with what SDL copies of them.
    void DrawBatch(const DrawList::Batch& batch, const Converted& converted, std::span<const int> indices,
                   std::span<const Stretches::Copy> copies, const SDL_Rect* clip);
    /// What a batch is converted into before it takes the place of what was converted for the last draw.
    struct Spare {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        std::vector<std::uint32_t> triangleStarts;
        std::vector<Converted::MadeShape> shapes;
        std::vector<Stretches::Copy> copies;
    };
    void MakeWhole(const DrawList::Batch& batch, Converted& converted) const;
    /// Shape by shape, taking the triangles of those made for the last draw that are as they were, and what they were
    /// made from; false, with the batch to be made whole, where a shape's triangles are not made of its own corners.
    bool MakeByShapes(const DrawList::Batch& batch, Converted& converted);
    /// The same where the batch's shapes have the places and sizes that they had, and where each of them comes out
    /// as large as it did: it takes the place of what was made of it then, and one that is as it was stays. False,
    /// with some of the shapes made, where they do not, or where a shape is not made of its own corners.
    bool RemakeInPlace(const DrawList::Batch& batch, Converted& converted);
    /// A shape that has moved by whole pixels or changed its colours alike, with its corners `placed` now.
    static void MoveInPlace(Converted& converted, const Converted::MadeShape& before,
                            std::span<const SDL_Vertex> placed);
    /// What MakeShape made of a shape on its own, with its corners in their places, put in the place of `before`.
    static void PutInPlace(const Spare& made, Converted& converted, const Converted::MadeShape& before);
    /// Copies of triangles that have moved by whole pixels, in the colours of their corners now.
    static void MoveCopies(std::span<const SDL_Vertex> vertices, std::span<const int> indices, SDL_FPoint offset,
                           std::span<Stretches::Copy> copies);
    /// Finds the shapes made for the last draw by their keys and by their forms.
    void IndexShapes(const Converted& converted);
    const Converted::MadeShape* FindShape(const DrawList::Batch& batch, const Converted& converted,
                                          const Converted::MadeShape& now) const;
    /// One made for the last draw whose triangles, moved by whole pixels and in the colours of the shape's now, are
    /// those that the shape's corners, placed in `made`, make.
    const Converted::MadeShape* FindMoved(const DrawList::Batch& batch, const Converted& converted,
                                          const Converted::MadeShape& now, const Spare& made) const;
    static void CopyShape(const Converted& converted, const Converted::MadeShape& before,
                          const Converted::MadeShape& now, Spare& made);
    /// The triangles of a shape made before, and its corners added where they were cut in halves.
    static void CopyTriangles(const Converted& converted, const Converted::MadeShape& before,
                              const Converted::MadeShape& now, Spare& made);
    /// As CopyShape, with the corners placed in `made` and the copies moved to them.
    static void MoveShape(const Converted& converted, const Converted::MadeShape& before,
                          const Converted::MadeShape& now, Spare& made);
    /// Makes the triangles of corners placed in `made`.
    static void MakeShape(const DrawList::Batch& batch, const Converted& converted, const Converted::MadeShape& now,
                          Spare& made);

    SDL_Renderer* mRenderer;
    std::size_t mPageBudget;
    std::uint64_t mDraws = 0;
    bool mSoftware = false;
    Cache<Texture> mPages;
    Cache<Sprite> mGreySprites;
    Stretches mStretches;
    Damage mDamage;
    Backdrop mBackdrop;
    /// The first batches of the list that DrawChanges drew last, in the format of its picture, and where they changed.
    TexturePtr mBackdropPicture;
    Damage mBackdropDamage;
    TexturePtr mGlyphs;
    /// Stands for what the glyph texture holds, so that what was drawn of its glyphs is drawn again when it changes.
    std::shared_ptr<const Texture> mGlyphsDrawn;
    /// Stands for the glyph texture itself, whose stretches go when it is made anew, and those of a part of it when a
    /// glyph is put there.
    std::shared_ptr<const Texture> mGlyphPage;
    TexturePtr mOffscreen;
    /// For each batch of the list; kept for their memory. Growing the list moves their triangles rather than copying
    /// them, so that they stay where they were put.
    std::vector<Converted> mConverted;
    static_assert(std::is_nothrow_move_constructible_v<Converted>);
    std::vector<int> mPartIndices;
    std::vector<Stretches::Copy> mPartCopies;
    Spare mSpare;
    /// Where the corners of each shape of the batch being converted end.
    std::vector<std::size_t> mShapeEnds;
    /// The shapes made for the last draw of the batch being converted, by key, each one past its place; 0 is none.
    std::vector<std::uint32_t> mShapeTable;
    /// The same by form.
    std::vector<std::uint32_t> mFormTable;
};

} // namespace engine
