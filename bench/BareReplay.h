#pragma once

#include <SDL_render.h>

#include <functional>
#include <optional>
#include <span>
#include <vector>

/// The draw calls of one frame as they reached SDL, to be made again with nothing of the engine around them.
class BareReplay {
public:
    struct Call {
        SDL_Renderer* renderer;
        SDL_Texture* texture;
        SDL_BlendMode blendMode;
        /// The texture's colour and alpha modulation as the call found it.
        SDL_Color tint;
        std::span<const SDL_Vertex> vertices;
        std::span<const int> indices;
        /// Where a copy of the whole texture goes, for a copy rather than triangles.
        std::optional<SDL_FRect> copyTarget;
    };

    /// Records what `draw` draws. The calls' vertices and indices are not copied, which would add to the draw's time:
    /// the engine leaves them as they are until its next draw, and RunChecked tells whether it did.
    void Record(const std::function<void()>& draw);

    /// Makes the recorded calls again.
    void Run() const;
    /// Makes them again, right after the recorded draw, and throws unless they draw the very picture that it left.
    void RunChecked() const;

private:
    /// Tells what the renderer's target holds now apart from anything else that it might hold.
    std::size_t HashPicture() const;

    std::vector<Call> mCalls;
};
