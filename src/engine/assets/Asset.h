#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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

/// The bytes of a PNG file. A page of the packaged content stays in its archive until it is asked for, on the thread
/// that draws, so that a start reads none of the pages that it does not draw.
class PngBytes {
public:
    PngBytes() = default;
    // Implicit: bytes in hand are the common case.
    PngBytes(std::string bytes) : mBytes(std::move(bytes)), mHeld(true) {}
    /// `read` runs when the bytes are asked for and not held; it gives nothing when they cannot be read.
    explicit PngBytes(std::function<std::string()> read) : mRead(std::move(read)) {}

    const std::string& Bytes() const
    {
        if (!mHeld) {
            mBytes = mRead ? mRead() : std::string();
            mHeld = true;
        }
        return mBytes;
    }
    /// Lets the bytes go if they can be read again: a decoded page needs them only when it is next decoded.
    void LetGo() const
    {
        if (mRead) {
            std::string().swap(mBytes);
            mHeld = false;
        }
    }
    const char* data() const { return Bytes().data(); }
    std::size_t size() const { return Bytes().size(); }
    bool empty() const { return Bytes().empty(); }
    // Implicit: read wherever a view of the bytes is taken.
    operator std::string_view() const { return Bytes(); }

private:
    std::function<std::string()> mRead;
    mutable std::string mBytes;
    mutable bool mHeld = false;
};

/// A PNG image, as a rule a page of an atlas. The renderer decodes it when it is first drawn.
struct Texture {
    std::string name;
    PngBytes png;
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
