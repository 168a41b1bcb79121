#pragma once

#include <SDL.h>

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

/// Throws SDL's account of what went wrong unless the step succeeded.
inline void CheckSdl(bool succeeded, const std::string& step)
{
    if (!succeeded)
        throw std::runtime_error(step + " failed: " + SDL_GetError());
}

} // namespace engine
