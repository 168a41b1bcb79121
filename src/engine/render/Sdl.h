#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

template <auto Free>
struct SdlDeleter {
    template <class T>
    void operator()(T* object) const
    {
        Free(object);
    }
};

/// Owns an object of SDL or of one of its companion libraries.
template <class T, auto Free>
using SdlPtr = std::unique_ptr<T, SdlDeleter<Free>>;

using SurfacePtr = SdlPtr<SDL_Surface, SDL_FreeSurface>;
using TexturePtr = SdlPtr<SDL_Texture, SDL_DestroyTexture>;

/// What a texture's pixels take; nothing for none.
inline std::size_t BytesOf(SDL_Texture* texture)
{
    Uint32 format = 0;
    int width = 0;
    int height = 0;
    if (!texture || SDL_QueryTexture(texture, &format, nullptr, &width, &height) != 0)
        return 0;
    return std::size_t(width) * std::size_t(height) * SDL_BYTESPERPIXEL(format);
}

/// The renderer's clip as it is now. SDL forgets the clip of a texture that it is made to draw to again, so whatever
/// sends drawing elsewhere for a while gives the clip back with it.
class RenderClip {
public:
    explicit RenderClip(SDL_Renderer& renderer)
        : mRenderer(&renderer), mIsOn(SDL_RenderIsClipEnabled(&renderer) == SDL_TRUE)
    {
        SDL_RenderGetClipRect(&renderer, &mClip);
    }

    /// Clips the renderer so again.
    void Restore() const
    {
        if (mIsOn)
            SDL_RenderSetClipRect(mRenderer, &mClip);
    }

private:
    SDL_Renderer* mRenderer;
    bool mIsOn;
    SDL_Rect mClip{};
};

/// Throws SDL's account of what went wrong unless the step succeeded.
inline void CheckSdl(bool succeeded, const std::string& step)
{
    if (!succeeded)
        throw std::runtime_error(step + " failed: " + SDL_GetError());
}

} // namespace engine
