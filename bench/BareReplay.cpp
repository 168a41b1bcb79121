#include "bench/BareReplay.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

std::vector<BareReplay::Call>* sRecording = nullptr;

/// A call with the blend mode and tint that it finds its texture in.
void Record(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
            std::span<const int> indices, std::optional<SDL_FRect> copyTarget)
{
    BareReplay::Call call{renderer, texture, SDL_BLENDMODE_BLEND, {255, 255, 255, 255}, vertices, indices, copyTarget};
    if (texture) {
        SDL_GetTextureBlendMode(texture, &call.blendMode);
        SDL_GetTextureColorMod(texture, &call.tint.r, &call.tint.g, &call.tint.b);
        SDL_GetTextureAlphaMod(texture, &call.tint.a);
    }
    sRecording->push_back(call);
}

} // namespace

// The linker sends the engine's calls of SDL_RenderGeometry and SDL_RenderCopyF through here.
extern "C" decltype(SDL_RenderGeometry) __real_SDL_RenderGeometry;

extern "C" int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                         int vertexCount, const int* indices, int indexCount)
{
    if (sRecording)
        Record(renderer, texture, {vertices, std::size_t(vertexCount)}, {indices, std::size_t(indexCount)}, {});
    return __real_SDL_RenderGeometry(renderer, texture, vertices, vertexCount, indices, indexCount);
}

extern "C" decltype(SDL_RenderCopyF) __real_SDL_RenderCopyF;

extern "C" int __wrap_SDL_RenderCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                                      const SDL_FRect* target)
{
    if (sRecording && !source && target)
        Record(renderer, texture, {}, {}, *target);
    return __real_SDL_RenderCopyF(renderer, texture, source, target);
}

void BareReplay::Record(const std::function<void()>& draw)
{
    // The calls' storage is kept from frame to frame, so that recording takes no memory within the draw.
    mCalls.clear();
    sRecording = &mCalls;
    draw();
    sRecording = nullptr;
}

void BareReplay::Run() const
{
    SDL_Renderer* renderer = mCalls.at(0).renderer;
    SDL_RenderClear(renderer);
    for (const Call& call : mCalls) {
        if (call.texture) {
            SDL_SetTextureBlendMode(call.texture, call.blendMode);
            SDL_SetTextureColorMod(call.texture, call.tint.r, call.tint.g, call.tint.b);
            SDL_SetTextureAlphaMod(call.texture, call.tint.a);
        }
        if (call.copyTarget) {
            __real_SDL_RenderCopyF(renderer, call.texture, nullptr, &*call.copyTarget);
            continue;
        }
        __real_SDL_RenderGeometry(renderer, call.texture, call.vertices.data(), static_cast<int>(call.vertices.size()),
                                  call.indices.data(), static_cast<int>(call.indices.size()));
    }
    SDL_RenderPresent(renderer);
}

void BareReplay::RunChecked() const
{
    const std::size_t drawn = HashPicture();
    Run();
    if (HashPicture() != drawn)
        throw std::runtime_error("the bare replay drew another picture than the draw that it was recorded from");
}

std::size_t BareReplay::HashPicture() const
{
    // A few rows at a time, into a buffer that the caches hold, so that the replay finds them as the draw left them.
    constexpr int kRows = 16;
    SDL_Renderer* renderer = mCalls.at(0).renderer;
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::vector<Uint32> band(std::size_t(width) * kRows);
    std::size_t hash = 0;
    for (int top = 0; top < height; top += kRows) {
        const SDL_Rect rows{0, top, width, std::min(kRows, height - top)};
        if (SDL_RenderReadPixels(renderer, &rows, SDL_PIXELFORMAT_ARGB8888, band.data(), width * 4) != 0)
            throw std::runtime_error(std::string("reading the picture failed: ") + SDL_GetError());
        const std::string_view bytes(reinterpret_cast<const char*>(band.data()), std::size_t(rows.w) * rows.h * 4);
        hash = hash * 31 + std::hash<std::string_view>()(bytes);
    }
    return hash;
}
