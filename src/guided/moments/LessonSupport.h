#pragma once

#include <functional>
#include <string_view>

class GamePanelMB;
class RosterHero;
class WebRequest;

namespace Quorvane::TeachingMoments {

/// Sorting orders that lift a control above the overlay's blockers: the battle's menu buttons, and everything else.
constexpr int kMenuOrder = 202;
constexpr int kHighOrder = 205;

/// Does nothing while the battle screen or its hook is gone.
void OnBattleScreen(const std::function<void(GamePanelMB&)>& work);
/// The battle screen as the player left it: active, with the overlay gone.
void HandBackTheBattle();
/// Takes a moment off the pending list.
void RemoveMoment(int id);
/// The hero of the rewards lesson, the one that its gold chest brings, in the local player's roster.
RosterHero* SixthHero();
/// That hero's place in the heroes screen's roster list, as the screen's hook counts them; 0 when it has none.
int SixthHeroPosition();
/// Tells of a completion that the server refused; the lesson goes on all the same, so that it never holds the battle.
void WarnRefusedMoment(std::string_view state, std::string_view method, int moment, const WebRequest& reply);

} // namespace Quorvane::TeachingMoments
