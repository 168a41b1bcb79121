#include "bench/BareReplay.h"

namespace {

std::vector<BareReplay::Call>* sRecording = nullptr;

} // namespace

// The linker sends the engine's calls of SDL_RenderGeometry and SDL_RenderCopyF through here.
extern "C" decltype(SDL_RenderGeometry) __real_SDL_RenderGeometry;

extern "C" int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                         int vertexCount, const int* indices, int indexCount)
{
    if (sRecording) {
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(texture, &mode);
        sRecording->push_back(
            {renderer, texture, mode, {vertices, vertices + vertexCount}, {indices, indices + indexCount}});
    }
    return __real_SDL_RenderGeometry(renderer, texture, vertices, vertexCount, indices, indexCount);
}

extern "C" decltype(SDL_RenderCopyF) __real_SDL_RenderCopyF;

extern "C" int __wrap_SDL_RenderCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                                      const SDL_FRect* target)
{
    if (sRecording && !source && target) {
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_Color tint{};
        SDL_GetTextureColorMod(texture, &tint.r, &tint.g, &tint.b);
        SDL_GetTextureAlphaMod(texture, &tint.a);
        sRecording->push_back({renderer, texture, mode, {}, {}, *target, tint});
    }
    return __real_SDL_RenderCopyF(renderer, texture, source, target);
}

BareReplay::BareReplay(const std::function<void()>& draw)
{
    sRecording = &mCalls;
    draw();
    sRecording = nullptr;
}

void BareReplay::Run() const
{
    SDL_Renderer* renderer = mCalls.at(0).renderer;
    SDL_RenderClear(renderer);
    for (const Call& call : mCalls) {
        SDL_SetTextureBlendMode(call.texture, call.blendMode);
        if (call.copyTarget) {
            SDL_SetTextureColorMod(call.texture, call.tint.r, call.tint.g, call.tint.b);
            SDL_SetTextureAlphaMod(call.texture, call.tint.a);
            __real_SDL_RenderCopyF(renderer, call.texture, nullptr, &*call.copyTarget);
            continue;
        }
        __real_SDL_RenderGeometry(renderer, call.texture, call.vertices.data(), static_cast<int>(call.vertices.size()),
                                  call.indices.data(), static_cast<int>(call.indices.size()));
    }
    SDL_RenderPresent(renderer);
}
