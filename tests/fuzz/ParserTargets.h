#pragma once

#include "tests/fuzz/Target.h"

/// The readers that need no running game.
namespace fuzz {

/// A service's byte stream: it is cut into frames, and each is read as the fields that its own bytes choose.
struct Frames : Target {
    void Feed(Input input) override;
};

struct BundleInfo : Target {
    void Feed(Input input) override;
};

/// A downloaded bundle, as it is.
struct Bundle : Target {
    void Feed(Input input) override;
};

/// A document or the sprite index inside a sound archive, whose checksums would stop nearly every mutation.
struct BundleContent : Bundle {
    void Feed(Input input) override;
};

struct TaggedText : Target {
    void Feed(Input input) override;
};

} // namespace fuzz
