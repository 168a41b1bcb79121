#pragma once

#include <string>

class Player;
class UserData;

// Short names for what every step of the battle's flow asks of its surroundings.

/// A match runs, against computer teams or on a game server.
bool IsInMatch();
/// This process referees the battle.
bool HostsBattle();
/// This process draws the battle.
bool ShowsBattle();

Player& ThePlayer();
UserData& TheAccount();

/// Cross-fades quickly to a track of the group.
void PlayBattleMusic(const std::string& group, bool force = false);
void HideConnectingOverlay();
