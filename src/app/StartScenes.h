#pragma once

#include "app/Prelude.h"

/// Plays the logo movie, then loads the next scene.
class LogoScene : public Component {
public:
    std::string filePath;
    std::string sceneToLoad = "Boot";

    void Bind(Fields& f) override;

protected:
    void OnStart() override;

private:
    Routine PlayMovie();
};

/// Lets a scene's animations load a scene.
class LoadScene : public Component {
public:
    std::string sceneToLoad;

    void LoadSelectedScene();
    void PlayMusic() {}
    void Bind(Fields& f) override;
};
