/*
 * Two scene components that load another scene: one after its movie has ended, the other when its
 * bound method is called by name.
 */
#include "app/StartScenes.h"

#include "engine/scene/Scenes.h"
#include "platform/services/MoviePlayer.h"

REGISTER_COMPONENT(LogoScene);
REGISTER_COMPONENT(LoadScene);

void LogoScene::Bind(Fields& f)
{
    f("filePath", filePath);
    f("sceneToLoad", sceneToLoad);
}

void LogoScene::OnStart()
{
    StartRoutine(PlayMovie());
}

Routine LogoScene::PlayMovie()
{
    platform::MoviePlayer::Get().Play(filePath);
    // Play has to come first, since this wait ends as soon as nothing is playing.
    co_await Until([] { return !platform::MoviePlayer::Get().IsPlaying(); });
    Scenes::Load(sceneToLoad);
}

void LoadScene::LoadSelectedScene()
{
    Scenes::Load(sceneToLoad);
}

void LoadScene::Bind(Fields& f)
{
    f("sceneToLoad", sceneToLoad);
    f.Method("LoadSelectedScene", [this] { LoadSelectedScene(); });
    // Bound although the body is empty, so that the name is there for callers.
    f.Method("PlayMusic", [this] { PlayMusic(); });
}
