#pragma once

#include <cstddef>

namespace engine {

/// What the processor brings in from memory at once.
inline constexpr std::size_t kCacheLine = 64;

/// Asks for the memory of `bytes` from `at` on, which is read soon: a walk that knows where its next steps lie then
/// waits for several of them at once rather than for one after another. A hint only, which changes nothing read.
inline void Prefetch(const void* at, std::size_t bytes = kCacheLine)
{
    if (at == nullptr)
        return;
    const auto* first = static_cast<const char*>(at);
    for (std::size_t offset = 0; offset < bytes; offset += kCacheLine)
        __builtin_prefetch(first + offset);
}

} // namespace engine
