#pragma once

#include "engine/core/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// How far a scene load has come.
struct SceneLoad {
    float progress = 0;
    bool done = false;
};

/// Loads the scene files "Scenes/<name>", packaged or from an open bundle. The packaged ones are numbered by the lines
/// of "Scenes/BuildList". A load never finishes inside the call, but at the start of the next frame.
class Scenes {
public:
    enum class Mode { Replace, Add };

    /// Raised with the scene's name, after its creation hooks.
    static inline Event<const std::string&, Mode> sOnLoaded;
    static inline Event<const std::string&> sOnUnloaded;
    /// Raised with the old and the new name.
    static inline Event<const std::string&, const std::string&> sOnActiveChanged;

    static std::shared_ptr<const SceneLoad> Load(std::string_view name, Mode mode = Mode::Replace);
    static std::shared_ptr<const SceneLoad> Load(int position, Mode mode = Mode::Replace);
    /// Destroys what is left of a scene.
    static void Unload(std::string_view name);

    /// In the order in which they were loaded.
    static std::vector<std::string> LoadedNames();
    static const std::string& ActiveName();
    /// The active scene's position in the build list; negative for a scene from a bundle.
    static int ActivePosition();

private:
    friend class Frame;
    static void FinishLoads();
};

} // namespace engine
