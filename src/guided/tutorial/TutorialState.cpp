/*
 * Gives tutorial states their shared life cycle and helpers for the team, the battle heroes and
 * the loading screen. Entering and leaving go through GuidedState, and Exit adds the report to the
 * server and the metrics. Some helpers finish later: a death delay is polled by Update, a hero
 * popup reports through its Destructed event, and the loading screen's door ends in Complete.
 * Profile, team and level can be absent, and the team helpers then do nothing or return null.
 */
#include "guided/tutorial/TutorialState.h"

#include "app/LogManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/Enemy.h"
#include "battle/units/Hero.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialStateRoot.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "profile/RosterTeam.h"
#include "screens/meta/LoadPanelMB.h"
#include "ui/UIPopup.h"

namespace Quorvane::Tutorial {
namespace {

constexpr float kHeroFanfareSeconds = 3;
RosterTeam* SelectedTeam()
{
    // Any missing link, be it the player, the roster or the selected team, comes out as null, so
    // callers need a single test.
    const Player* player = Profile::LocalPlayer();
    return player && player->GetRoster() ? player->GetRoster()->GetSelectedTeam() : nullptr;
}

} // namespace

TutorialState::TutorialState(IState* parent, bool registerEventHandlers)
    : GuidedState(parent, nullptr, registerEventHandlers)
{
}

const std::vector<int>& TutorialState::HeroIDs()
{
    return TutorialManager::self->HeroIDs();
}

int TutorialState::HeroID(int index)
{
    return TutorialManager::self->HeroID(index);
}

// The life of a state

bool TutorialState::RunsPrerequisites() const
{
    const auto& roots = TutorialManager::self->RootStates();
    // typeid(*this) names the most derived class, so the answer is true only for a state whose own
    // class stands first in the manager's list.
    return !roots.empty() && roots.front() == std::type_index(typeid(*this));
}

void TutorialState::Exit()
{
    GuidedState::Exit();
    // Reaching the end of the list means that the trigger is not among those left unreported. The
    // metrics call below is outside this condition and runs for every state that exits here.
    if (std::ranges::find(kUnreportedTriggers, mTriggerID) == std::end(kUnreportedTriggers) &&
        ClassName() != "TutorialStateRoot")
        ReportTrigger();
    SessionMetrics().TutorialStateCompleted(ClassName());
}

void TutorialState::ReportTrigger()
{
    // The reply can arrive after the state is gone. The callback therefore holds only a weak
    // reference, which does not prolong the state's life, and drops the reply when the lock fails.
    WebAPI::self->CompletedTutorialTrigger(mTriggerID, [weak = weak_from_this()](const WebRequest& request) {
        if (const auto state = weak.lock())
            static_cast<TutorialState&>(*state).OnUpdateTutorialStatus(request);
    });
}

void TutorialState::Update()
{
    GuidedState::Update();
    // The value -1 means that no delay is running. With a start of 40, nothing happens until the
    // real time exceeds 40 plus kDeathDelay.
    if (mDeathDelayStart == -1 || Time::Real() - mDeathDelayStart <= kDeathDelay)
        return;
    // Cleared before the round changes, so one delay advances one round, and a delay started
    // during the change is not wiped out.
    mDeathDelayStart = -1;
    if (Level::self)
        Level::self->_ChangeRound(Level::self->RoundIndex() + 1, true);
}

// Events

void TutorialState::RegisterEventHandlers()
{
    GuidedState::RegisterEventHandlers();
    if (Level::self) {
        // The handlers are registered under this state as their owner, which is what
        // RemoveAll(this) goes by when they are taken off.
        Level::self->EnemySpawned.Add(this, [this](Enemy* enemy) { Level_EnemySpawned(enemy); });
        Level::self->EnemyDied.Add(this, [this](Enemy* enemy) { Level_EnemyDied(enemy); });
    }
}

void TutorialState::UnRegisterEventHandlers()
{
    GuidedState::UnRegisterEventHandlers();
    if (Level::self) {
        Level::self->EnemySpawned.RemoveAll(this);
        Level::self->EnemyDied.RemoveAll(this);
    }
}

void TutorialState::ScaleHeroPower(int heroIndex, double averagePower)
{
    if (Hero* hero = HeroUnit(heroIndex))
        hero->ScalePower(averagePower);
}

void TutorialState::ResetHeroPower(int heroIndex)
{
    if (Hero* hero = HeroUnit(heroIndex))
        hero->ResetPowerScale();
}

void TutorialState::OnUpdateTutorialStatus(const WebRequest& /*webRequest*/) {}

// The team

void TutorialState::SetHero(int index, int heroID)
{
    Log("SetHero");
    const Player* player = Profile::LocalPlayer();
    if (RosterTeam* team = SelectedTeam(); team && player)
        team->SetHero(index, player->GetRoster()->GetHero(heroID));
}

void TutorialState::SetNullHero(int index)
{
    Log("SetNullHero");
    if (RosterTeam* team = SelectedTeam())
        team->SetHero(index, nullptr);
}

RosterHero* TutorialState::GetHero(int index) const
{
    Log("GetHero");
    const RosterTeam* team = SelectedTeam();
    return team ? team->GetHero(index) : nullptr;
}

int TutorialState::HeroInSlot(int index) const
{
    const RosterHero* hero = GetHero(index);
    // An empty slot, or no selected team, is reported as 0.
    return hero ? hero->Id() : 0;
}

void TutorialState::FillSlot(int index)
{
    // Only an empty slot is filled, with the tutorial hero of the same index: FillSlot(2) puts
    // HeroID(2) into slot 2 and leaves a hero already there alone.
    if (!GetHero(index))
        SetHero(index, HeroID(index));
}

// Gives the player's unit in the battle, whereas GetHero gives the roster entry in the selected
// team's slot.
Hero* TutorialState::HeroUnit(int index)
{
    const Player* player = Profile::LocalPlayer();
    return player ? player->GetHero(index) : nullptr;
}

void TutorialState::PresentHero(int heroID, bool onlyFirstName)
{
    Log("PresentHero");
    const Ref<UIPopup> popup = UIPopup::Load("Fanfare/HeroUnlock", UIPopup::kPopupType::Menu);
    // Without a popup there is no Destructed event either, so UIPopup_Destructed is not called for
    // this hero.
    if (!popup)
        return;
    const Player* player = Profile::LocalPlayer();
    // A hero that the roster lacks only costs the portrait; the name is still written from the id.
    if (const RosterHero* hero = player ? player->GetRoster()->GetHero(heroID) : nullptr)
        popup->SetSprite(hero->GetBanner(), "Portrait");
    popup->SetText(HeroName(heroID, onlyFirstName), "HeroName");
    popup->Destructed.Add(this, [this](UIPopup& closed) { UIPopup_Destructed(closed); });
    popup->SetAutoCloseTime(kHeroFanfareSeconds);
}

void TutorialState::StartDeathDelay()
{
    mDeathDelayStart = Time::Real();
}

void TutorialState::OpenLoadingScreenDoor()
{
    if (!LoadPanelMB::self)
        return;
    // Both handlers are added before the door is activated at the end, so neither fade can be
    // missed. This one does not use the state, but it is registered under it so that the RemoveAll
    // calls below remove it too.
    LoadPanelMB::self->FadeOutToWhite.Add(this, [] {
        if (LoadPanelMB::self)
            LoadPanelMB::self->FadeIlverasDoorToNothing();
    });
    LoadPanelMB::self->FadeInFromWhite.Add(this, [this] {
        if (LoadPanelMB::self) {
            // The handlers come off before the loading screen is destroyed, and Complete follows
            // last, so the state ends only after that.
            LoadPanelMB::self->FadeOutToWhite.RemoveAll(this);
            LoadPanelMB::self->FadeInFromWhite.RemoveAll(this);
        }
        DestroyLoadingScreen();
        Complete();
    });
    LoadPanelMB::self->ActivateIlverasDoor(false);
}

} // namespace Quorvane::Tutorial
