/*
 * Helpers that the lessons share: guarded access to the battle screen, the way back from the
 * overlay, the pending moments and the lookup of one hero. The hero lookups answer nullptr or 0
 * when the player, the roster or the screen is not there.
 */
#include "guided/moments/LessonSupport.h"

#include "app/LogManager.h"
#include "app/Prelude.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/GamePanelMB.h"
#include "online/WebRequest.h"
#include "profile/ProfileSupport.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/heroes/BarracksPanel.h"
#include "ui/UIMan.h"

#include <algorithm>

namespace Quorvane::TeachingMoments {

void OnBattleScreen(const std::function<void(GamePanelMB&)>& work)
{
    // The work runs before this returns, so callers may capture their locals by reference.
    if (GamePanel::self && GamePanelMB::self)
        work(*GamePanelMB::self);
}

void HandBackTheBattle()
{
    UIMan::self->SetActivePanel(UIMan::kState::Game, false, false);
    UIMan::self->DestroyPanel(UIMan::kState::Tutorial);
}

void RemoveMoment(int id)
{
    // Erases each entry with this id; an id that is not listed changes nothing.
    std::erase(TeachingMomentsManager::self->MomentIDs(), id);
}

RosterHero* SixthHero()
{
    const Player* player = Profile::LocalPlayer();
    const Roster* roster = player ? player->GetRoster() : nullptr;
    return roster ? roster->FindHero(TheAccount().SixthHeroId()) : nullptr;
}

int SixthHeroPosition()
{
    // Shifts a list index to a count from one: index 4 gives 5, and -1 gives 0, the same answer as
    // without the screen.
    return BarracksPanel::self ? BarracksPanel::self->GetRosterHeroIndex(TheAccount().SixthHeroId()) + 1 : 0;
}

void WarnRefusedMoment(std::string_view state, std::string_view method, int moment, const WebRequest& reply)
{
    LogManager::Warning(LogTypes::TeachingMoments,
                        Format("{0}::{1}\nMoment {2} failed: {3}", state, method, moment, reply.Code()));
}

} // namespace Quorvane::TeachingMoments
