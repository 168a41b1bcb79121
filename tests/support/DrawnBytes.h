#pragma once

#include "engine/render/DrawList.h"

#include <fmt/core.h>

#include <array>
#include <span>
#include <string>

namespace engine {

/// Every byte of a draw list's batches, and what each brush points to: lists that show the same have the same.
inline std::string DrawnBytes(const DrawList& list)
{
    std::string bytes;
    const auto add = [&](const auto& values) {
        const std::span all(values);
        bytes.append(reinterpret_cast<const char*>(all.data()), all.size_bytes());
    };
    for (const DrawList::Batch& batch : list.Batches()) {
        const Texture* texture = batch.brush.sprite ? batch.brush.sprite->texture.get() : nullptr;
        bytes += fmt::format("{} {} {} {}:", static_cast<int>(batch.brush.kind), batch.brush.additive,
                             static_cast<const void*>(batch.brush.sprite.get()), static_cast<const void*>(texture));
        add(batch.vertices);
        add(batch.indices);
        add(batch.boxes);
        add(batch.shapes);
        add(std::array{batch.bounds});
    }
    return bytes;
}

} // namespace engine
