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

/// Throws SDL's account of what went wrong unless the step succeeded.
inline void CheckSdl(bool succeeded, const std::string& step)
{
    if (!succeeded)
        throw std::runtime_error(step + " failed: " + SDL_GetError());
}

} // namespace engine
