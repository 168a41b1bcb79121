/*
 * Runs the battle screen's slide-out menu, the buttons that open overlays from it, and the dots
 * that call the player to something new. Opening the menu first refreshes its quests, dots and
 * store lock, then starts the slide. The button handlers share OpenOverlay, which refuses an
 * overlay that is already up, so those that raise ButtonClicked do so only for a real opening.
 * Some dots are set directly on their elements, while others are only recorded as a flag, or as a
 * request under mRequestLock.
 */
#include "screens/battle/GamePanel.h"

#include "battle/flow/Level.h"
#include "content/design/GameValues.h"
#include "engine/animation/Animator.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialManager.h"
#include "online/MessageClient.h"
#include "profile/QuestManager.h"
#include "screens/ScreenCommon.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesManager.h"
#include "ui/UIMan.h"

using namespace Screens;

namespace {

using Overlay = UIMan::kState;

// Counts only while the rewards lesson can still run: the store is then locked at round 199 and
// open at round 200.
constexpr int kStoreUnlockRound = 200;
/// The sale that lights the store's dot.
constexpr int kAnnouncedSale = 5;
// Five unread messages still show as 5, six show as 5+. The capped text is a literal in
// _UpdateClubBadges and has to change together with this number.
constexpr int kMostCountedMessages = 5;

/// False when that overlay is open already.
bool OpenOverlay(Overlay overlay, int tab = -1)
{
    if (UIMan::self->OverlayState() == overlay)
        return false;
    UIMan::self->SetOverlayState(overlay, tab);
    return true;
}

} // namespace

void GamePanel::_OnMenuBut()
{
    if (InMultiplayer())
        return;

    // Comes before the slide so that the menu appears with its current contents.
    _MenuUpdate();
    mMenuAnim->SetTrigger("SlideOut");
    // CloseSlideoutMenu leaves this flag true, so it has to be cleared on each opening.
    mMenuAnim->SetBool("SlideIn", false);
    // Opening the menu counts as having seen what the dots announced.
    mMenuButT["Red"].Hide();
    mMenuButT["Green"].Hide();
    ButtonClicked.Raise(Buttons::kMenu);
}

void GamePanel::CloseSlideoutMenu()
{
    if (mMenuAnim)
        mMenuAnim->SetBool("SlideIn", true);
}

void GamePanel::_MenuUpdate()
{
    _QuestsUpdate();
    mQuestsRT["Title/Notif"].Show(QuestManager::self->CurrentQuests().HasQuests());

    const UIElement items = mSlideMenuRT["GameMenu/MenuArea"];
    items["Heroes/Notif"].Show(LocalRoster().CanHeroesUpgrade());
    items["Adventure/Notif"].Show(_CanPrestige());
    items["Achievements/Notif"].Show(Account().HasAchievements());

    // Both conditions are needed: once the lesson can no longer run, the store is open at an early
    // round too.
    const bool locked = TeachingMomentsManager::self->CanRunRewardsLesson() && Level::self->Round() < kStoreUnlockRound;
    items["Store/LockText"].SetText(locked ? Tr(Str::TeachingMoment_StoreLockMenu) : "");
    items["Store/Lock"].Show(locked);
    // A locked store shows no dot, even when a free pull or the announced sale is waiting.
    items["Store/Notif"].Show(!locked &&
                              (Account().CanFreePull() || SalesManager::self->FindQualified(kAnnouncedSale)));
}

void GamePanel::_OnSettingsBut()
{
    OpenOverlay(Overlay::Settings);
}

void GamePanel::_OnQuestsBut()
{
    OpenOverlay(Overlay::Quest);
}

void GamePanel::_OnAchievementsBut()
{
    OpenOverlay(Overlay::Achievement);
}

void GamePanel::_OnProfileBut()
{
    OpenOverlay(Overlay::Account, 0);
}

void GamePanel::_OnInventoryBut()
{
    OpenOverlay(Overlay::Inventory);
}

void GamePanel::_OnMapBut()
{
    if (OpenOverlay(Overlay::Zone))
        ButtonClicked.Raise(Buttons::kAdventure);
}

void GamePanel::_OnBarracksBut()
{
    if (!InMultiplayer() && OpenOverlay(Overlay::Barracks))
        ButtonClicked.Raise(Buttons::kHeroes);
}

void GamePanel::_OnSocialBut()
{
    if (!InMultiplayer() && OpenOverlay(Overlay::Social))
        ButtonClicked.Raise(Buttons::kClub);
}

void GamePanel::_OnStoreBut(int tab)
{
    if (!InMultiplayer() && OpenOverlay(Overlay::Shop, tab))
        ButtonClicked.Raise(Buttons::kStore);
}

// The second barrier beside the handlers, which test InMultiplayer() themselves for the menu and
// the club.
void GamePanel::AlphaButsForMP(bool isMultiplayer)
{
    mMenuButT.SetInteractable(!isMultiplayer);
    mClubButT.SetInteractable(!isMultiplayer);
}

void GamePanel::ResetStoreButs()
{
    mCurrencyT["Gems/BuyGemsBut"].OnClick(Guard(this, [this] { _OnStoreBut(kGemsTab); }));
    mCurrencyT["Gems/BG"].OnClick(Guard(this, [this] { _OnStoreBut(kChestsTab); }));
}

void GamePanel::ShowMenuNotifRed()
{
    // While the tutorial runs this hides the dot instead of leaving it as it was.
    mMenuButT.Optional("Red").Show(!TutorialManager::self->IsRunning());
}

void GamePanel::HideMenuNotifRed()
{
    mMenuButT.Optional("Red").Hide();
}

void GamePanel::ShowMenuNotifGreen()
{
    // Only sets the flag; the green dot itself does not change during this call.
    mShouldShowGreenNotif = true;
}

void GamePanel::ShowMenuStar(bool isShowing)
{
    mMenuButT["Star"].Show(isShowing);
    mSlideMenuRT["GameMenu/MenuArea/Heroes/Star"].Show(isShowing);
}

bool GamePanel::_CanPrestige()
{
    // The dot comes one round early: with a prestige round of 100, round 99 already qualifies. The
    // level is tested first because there may be none, and the account's lock must have passed.
    return Level::self && Level::self->Round() + 1 >= GameValues::self->m_PrestigeRound &&
           Account().PrestigeLock() < Time::UtcNow();
}

void GamePanel::_UpdatePrestigeNotif()
{
    if (mHasShownPrestigeNotif || !_CanPrestige())
        return;
    // Set even when the map overlay is open. The player is then already where prestige is
    // announced, and no green dot follows later from here.
    mHasShownPrestigeNotif = true;
    if (UIMan::self->OverlayState() != Overlay::Zone)
        ShowMenuNotifGreen();
}

void GamePanel::ShouldShowClubDot(bool shouldShow)
{
    mGeneralNotif.Show(shouldShow);
}

// Records the request under the lock and leaves the dot alone, unlike ShouldShowClubDot, which
// changes the element at once.
void GamePanel::ShowClubDot()
{
    const std::scoped_lock lock(mRequestLock);
    mRequests.mShouldShowClubDot = true;
}

void GamePanel::RemoveClubDot()
{
    const std::scoped_lock lock(mRequestLock);
    mRequests.mShouldRemoveClubDot = true;
}

void GamePanel::_UpdateClubBadges()
{
    const int unread = MessageClient::self->NewMessages();
    mMsgsNotif.Show(unread > 0);
    if (unread > 0)
        mMsgsNotif["Text"].SetText(unread > kMostCountedMessages ? "5+" : std::to_string(unread));

    const UserData& account = Account();
    const bool inClub = account.GuildID().has_value();
    if (inClub)
        mLobbyNotif.Show(mLobbyMemberCount > 0 || MessageClient::self->LobbyCount() > 0);

    // A player without a club gets the dot as a nudge to join one, though not during the tutorial.
    // A ladder reward or an auction that needs action lights it regardless.
    const bool shouldJoin = !inClub && !TutorialManager::self->IsActive();
    ShouldShowClubDot(shouldJoin || account.HasLadderReward() || account.HasActionableAuctions());
}

void GamePanel::_QuestsUpdate()
{
    const UIElement rowTemplate = mQuestsRT["VLG/0"];
    // Clears the rows of the previous refresh, so repeated updates do not pile up copies. The
    // template itself stays, as the source of the new rows.
    rowTemplate.DestroySiblings();

    const std::vector<Quest>& quests = QuestManager::self->CurrentQuests().GetQuests();
    bool shaded = true;
    for (const Quest& quest : quests) {
        const UIElement row = rowTemplate.Copy(std::to_string(quest.mID));
        // The exchange hands over the old value and flips it, so rows alternate: the first is
        // drawn, the second not, the third drawn again.
        row.SetDrawn(std::exchange(shaded, !shaded));
        row.OnClick(Guard(this, &GamePanel::_OnQuestsBut));
        row["Text"].SetText(quest.mDescription);
        row["BG/Fill"].SetFill(static_cast<float>(quest.mQuantity / quest.mQuestQuantity));
    }
    // The countdown to new quests appears only when the list is empty.
    _SetQuestTime(quests.empty());
}

void GamePanel::_SetQuestTime(bool show)
{
    mQuestsRT["TimeBar"].Show(show);
    if (!show)
        return;
    // The active occasion can change how often quests arrive, so the rate is read anew on each
    // showing.
    const int timesADay = OccasionsManager::self->GetActiveOccasionFeature(
        OccasionsManager::ACTIVE_OCCASION, OccasionsManager::OCCASION_FEATURE_QUEST_TIMER);
    mQuestsRT["TimeBar/TimeText"].SetText(NewQuestsText(Time::UtcNow(), timesADay));
}
