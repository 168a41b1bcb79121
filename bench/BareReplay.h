#pragma once

#include <SDL_render.h>

#include <functional>
#include <optional>
#include <vector>

/// The draw calls of one frame as they reached SDL, to be made again with nothing of the engine around them.
class BareReplay {
public:
    struct Call {
        SDL_Renderer* renderer;
        SDL_Texture* texture;
        SDL_BlendMode blendMode;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        /// Where a copy of the whole texture goes, for a copy rather than triangles.
        std::optional<SDL_FRect> copyTarget;
        SDL_Color tint;
    };

    /// Records what `draw` draws.
    explicit BareReplay(const std::function<void()>& draw);

    void Run() const;

private:
    std::vector<Call> mCalls;
};
