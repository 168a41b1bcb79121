#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>

namespace engine {

/// A piece of content that is no node. Authored ones are XML files whose root element names a registered class.
class Asset : public Authored {
public:
    /// The last part of its resource path.
    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

private:
    std::string mName;
};

/// A PNG image, as a rule a page of an atlas. The renderer decodes it when it is first drawn.
struct Texture {
    std::string name;
    std::string png;
    int width = 0;
    int height = 0;
};

/// A picture on a texture. Its own measures are art pixels (SVG units), with y up.
class Sprite : public Asset {
public:
    std::shared_ptr<const Texture> texture;
    /// Where the picture lies on the texture, in texels from the top left.
    Rect texels;
    Vec2 size;
    /// The part of `size` that `texels` covers: all of it, except for posed frames, whose empty margins are cut.
    Rect covered;
    /// From (0, 0) at the bottom left to (1, 1).
    Vec2 pivot{0.5f};
    /// The nine-slice margins: left, bottom, right, top.
    Vec4 border{0};
    /// Art pixels to a unit of the world.
    float pixelsPerUnit = 16;
};

class Sound : public Asset {
public:
    std::string ogg;
};

/// The bytes of a .txt or .bytes file.
class TextAsset : public Asset {
public:
    std::string bytes;
};

using SpritePtr = std::shared_ptr<Sprite>;
using SoundPtr = std::shared_ptr<Sound>;

} // namespace engine

/// Makes an authored asset class known by its name.
#define REGISTER_ASSET(Type)                                                                                           \
    static const ::engine::Registry<::engine::Asset>::Entry<Type> ENGINE_CONCAT(kRegistered, __COUNTER__)(#Type)
