#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Sdl.h"

#include <unordered_map>

namespace engine {

/// Draws draw lists with an SDL renderer, and keeps the textures that they need for as long as their art is loaded.
class Rasterizer {
public:
    /// The renderer must outlive it.
    explicit Rasterizer(SDL_Renderer& renderer);

    bool IsSoftware() const { return mSoftware; }

    /// Draws into a part of the renderer's present target.
    void Draw(DrawList& list, const SDL_Rect& area);
    /// Draws into a texture of this size, which is good until the next call.
    SDL_Texture& DrawOffscreen(DrawList& list, int width, int height);
    SurfacePtr DrawToSurface(DrawList& list, int width, int height);

private:
    /// Textures by the art that they were made from.
    template <class Art>
    class Cache {
    public:
        template <class Make>
        SDL_Texture* Get(const std::shared_ptr<const Art>& art, Make make)
        {
            const auto [entry, isNew] = mEntries.try_emplace(art.get(), Entry{art, nullptr});
            if (isNew)
                entry->second.texture = make();
            return entry->second.texture.get();
        }

        void DropUnloaded()
        {
            std::erase_if(mEntries, [](const auto& entry) { return entry.second.art.expired(); });
        }

    private:
        struct Entry {
            std::weak_ptr<const Art> art;
            TexturePtr texture;
        };

        std::unordered_map<const Art*, Entry> mEntries;
    };

    SDL_Texture* TextureOf(const Brush& brush);
    TexturePtr Create(SDL_TextureAccess access, int width, int height);
    TexturePtr Upload(const SDL_Surface& surface);
    TexturePtr Decode(const Texture& page);
    TexturePtr MakeGrey(const SpritePtr& sprite);
    SurfacePtr Read(SDL_Texture& target, int width, int height);
    void UploadGlyphs(GlyphAtlas& glyphs);
    void DrawBatch(const DrawList::Batch& batch, const SDL_Rect& area);

    SDL_Renderer* mRenderer;
    bool mSoftware = false;
    Cache<Texture> mPages;
    Cache<Sprite> mGreySprites;
    TexturePtr mGlyphs;
    TexturePtr mOffscreen;
    std::vector<SDL_Vertex> mVertices;
    std::vector<int> mIndices;
};

} // namespace engine
