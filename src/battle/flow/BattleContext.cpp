/*
 * Answers the battle flow's questions by forwarding to process-wide singletons. The three
 * predicates are false while there is no NetMan, but ThePlayer and TheAccount dereference without
 * a check, so call them only once PlayerMan has a local player.
 */
#include "battle/flow/BattleContext.h"

#include "app/audio/AudioManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "multiplayer/NetMan.h"
#include "screens/battle/GamePanel.h"

bool IsInMatch()
{
    return NetMan::self && NetMan::self->IsMultiplayer();
}

bool HostsBattle()
{
    return NetMan::self && NetMan::self->IsServer();
}

bool ShowsBattle()
{
    return NetMan::self && NetMan::self->IsClient();
}

Player& ThePlayer()
{
    return *Ref(PlayerMan::self->LocalPlayer());
}

UserData& TheAccount()
{
    return *ThePlayer().GetUserData();
}

void PlayBattleMusic(const std::string& group, bool force)
{
    constexpr float kFadeTime = 0.2f;
    AudioManager::self->PlayRandomMusic(group, kFadeTime, kFadeTime, force);
}

void HideConnectingOverlay()
{
    if (GamePanel::self)
        GamePanel::self->ShowConnecting("");
}
