#pragma once

#include "platform/services/Service.h"

#include <string>

namespace platform {

/// Plays a movie over everything else: on black, fitted to the screen, without controls and not to be cancelled.
/// A desktop movie is an animated template, named by its resource path.
class MoviePlayer : public Service<MoviePlayer> {
public:
    /// A movie that cannot be played is over at once.
    virtual void Play(const std::string& path) = 0;
    virtual bool IsPlaying() const = 0;

    static std::unique_ptr<MoviePlayer> MakeDesktop();
};

} // namespace platform
