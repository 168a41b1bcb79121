#pragma once

#include "engine/assets/Asset.h"
#include "engine/render/Sdl.h"

#include <cstdint>
#include <span>
#include <unordered_map>

namespace engine {

/// For each blended copy of a rectangle at another size, SDL's software renderer stretches the rectangle into a picture
/// of its own, which it maps, clears and lets go anew every time. These are such stretches, made once for a rectangle
/// that keeps its size from one draw to the next and then copied at their size, which draws the same pixels.
class Stretches {
public:
    explicit Stretches(SDL_Renderer& renderer) : mRenderer(&renderer) {}

    /// Draws textured triangles as SDL_RenderGeometry does on a software renderer, with the stretches of earlier draws.
    /// SDL stretches a copy that its clip rectangle cuts from another place, so such a copy is always drawn from a
    /// stretch, which comes out as the whole copy would.
    void Draw(SDL_Texture& page, const std::shared_ptr<const Texture>& art, std::span<const SDL_Vertex> vertices,
              std::span<const int> indices, std::uint64_t draw, const SDL_Rect* clip);
    /// Lets go of the stretches that the last draw before `draw` did not use, and of those of unloaded art.
    void Trim(std::uint64_t draw);

    /// How many stretches are kept.
    std::size_t Count() const;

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
    struct Entry {
        std::weak_ptr<const Texture> art;
        TexturePtr stretch;
        std::uint64_t lastDraw;
    };

    /// The stretch for the key, if the draw before this one asked for it too or if it is `needed`.
    SDL_Texture* Find(SDL_Texture& page, const std::shared_ptr<const Texture>& art, const SDL_Rect& source,
                      const SDL_Rect& target, std::uint64_t draw, bool needed);
    TexturePtr Make(SDL_Texture& page, const SDL_Rect& source, int width, int height);

    SDL_Renderer* mRenderer;
    std::unordered_map<Key, Entry, KeyHash> mEntries;
};

} // namespace engine
