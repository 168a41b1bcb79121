/*
 * Carries out on the battle screen what guided steps ask for: locking buttons, raising a control's
 * sorting order and showing hand pointers. The nodes come from the fields named in Bind; OnEnable
 * then publishes the instance in self, starts a fresh highlight record and looks up hero slot
 * buttons that are still empty. Highlights by hero slot pass through the bounds-checked Slot and
 * those by enum value through GetTransform, and both end in the same HighlightTransform. Ability
 * readiness goes another way, through TutorialManager and GamePanel.
 */
#include "guided/tutorial/GamePanelMB.h"

#include "app/LocalNotificationManager.h"
#include "engine/animation/Animator.h"
#include "engine/core/Reversed.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "guided/tutorial/TutorialManager.h"
#include "profile/ProfileSupport.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "ui/buttons/UIBut.h"

REGISTER_COMPONENT(GamePanelMB);

using ScreenHooks::Child;
using ScreenHooks::On;

namespace {

// Sorting order of a slot pointer's canvas while the pointer is shown; hiding it writes 0.
constexpr int kSlotPointerOrder = 30;

// Answers null for an index outside the list instead of reading past its end. With five entries, 4
// gives the last one, while -1 and 5 give null.
Ref<Node> Slot(const std::vector<Ref<Node>>& buttons, int index)
{
    return index >= 0 && index < std::ssize(buttons) ? buttons[index] : nullptr;
}

// Both test methods use the one kFreeChest id, so cancelling first makes a new test replace
// whatever is pending under that id. The delay is in seconds from the current UTC time.
void ScheduleTestNotification(double delay, const std::vector<int>& args)
{
    LocalNotificationManager::self->Cancel(LocalNotificationAndroid::kFreeChest);
    LocalNotificationManager::self->Schedule(Time::UtcNow().AddSeconds(delay), LocalNotificationAndroid::kFreeChest,
                                             args);
}

} // namespace

// Each key is spelled out by hand beside its field, so renaming a member does not rename its key.
void GamePanelMB::Bind(Fields& f)
{
    f("m_UIBlocker", m_UIBlocker);
    f("m_MenuButton", m_MenuButton);
    f("m_MenuButtonHandPointer", m_MenuButtonHandPointer);
    f("m_ClubButton", m_ClubButton);
    f("m_ClubButtonHandPointer", m_ClubButtonHandPointer);
    f("m_ClubButton2", m_ClubButton2);
    f("m_GoldButton", m_GoldButton);
    f("m_GoldButton2", m_GoldButton2);
    f("m_GemsButton", m_GemsButton);
    f("m_AchievementButton", m_AchievementButton);
    f("m_InventoryButton", m_InventoryButton);
    f("m_QuestsButton", m_QuestsButton);
    f("m_SettingsButton", m_SettingsButton);
    f("m_ExitButton", m_ExitButton);
    f("m_HeroesButton", m_HeroesButton);
    f("m_HeroesButtonHandPointer", m_HeroesButtonHandPointer);
    f("m_PrestigeButton", m_PrestigeButton);
    f("m_PrestigeButtonHandPointer", m_PrestigeButtonHandPointer);
    f("m_StoreButton", m_StoreButton);
    f("m_StoreButtonHandPointer", m_StoreButtonHandPointer);
    f("m_ProfileButton", m_ProfileButton);
    f("m_XpButton", m_XpButton);
    f("m_CoinCountButton", m_CoinCountButton);
    f("m_QuestNotification", m_QuestNotification);
    f("m_HeroNotification", m_HeroNotification);
    f("m_StoreNotification", m_StoreNotification);
    f("m_PrestigeNotification", m_PrestigeNotification);
    f("m_QuestsList", m_QuestsList);
    f("m_HeroAbilityButtons", m_HeroAbilityButtons);
    f("m_HeroLevelUpButtons", m_HeroLevelUpButtons);
}

// Each enabling repeats all of this: the panel enabled last becomes self, orders remembered from
// earlier highlights are dropped, and empty slot entries are searched for again.
void GamePanelMB::OnEnable()
{
    self = this;
    mOrder = {};
    _FindSlotButtons(m_HeroAbilityButtons, "Portrait");
    _FindSlotButtons(m_HeroLevelUpButtons, "ButBG/But");
}

// Fills empty entries only, so a node that is already bound wins over the lookup. The slot number
// goes into the path unchanged: entry 2 of the ability list is sought at
// HeroArea/HeroBGs/2/Portrait.
void GamePanelMB::_FindSlotButtons(std::vector<Ref<Node>>& buttons, const char* pathInSlot)
{
    // A list with fewer than kHeroSlots entries is dropped whole; the loop then has nothing to
    // fill, and Slot answers null for every index. A longer list is kept and searched to its end.
    if (buttons.size() < kHeroSlots)
        buttons.clear();
    for (std::size_t slot = 0; slot < buttons.size(); ++slot) {
        if (!buttons[slot])
            buttons[slot] = GetNode().TryFind(Format("HeroArea/HeroBGs/{0}/{1}", slot, pathInSlot));
    }
}

// Maps an enum value to its bound node. A value without a case of its own falls to the default and
// gives an empty reference.
Ref<Node> GamePanelMB::GetTransform(GamePanelUI element) const
{
    switch (element) {
    case GamePanelUI::kMenuButton: return m_MenuButton;
    case GamePanelUI::kMenuButtonHandPointer: return m_MenuButtonHandPointer;
    case GamePanelUI::kClubButton: return m_ClubButton;
    case GamePanelUI::kClubButtonHandPointer: return m_ClubButtonHandPointer;
    case GamePanelUI::kGoldButton: return m_GoldButton;
    case GamePanelUI::kGemsButton: return m_GemsButton;
    case GamePanelUI::kHeroesButton: return m_HeroesButton;
    case GamePanelUI::kHeroesButtonHandPointer: return m_HeroesButtonHandPointer;
    case GamePanelUI::kInventoryButton: return m_InventoryButton;
    case GamePanelUI::kPrestigeButton: return m_PrestigeButton;
    case GamePanelUI::kPrestigeButtonHandPointer: return m_PrestigeButtonHandPointer;
    case GamePanelUI::kStoreButton: return m_StoreButton;
    case GamePanelUI::kStoreButtonHandPointer: return m_StoreButtonHandPointer;
    case GamePanelUI::kProfileButton: return m_ProfileButton;
    case GamePanelUI::kAchievementButton: return m_AchievementButton;
    case GamePanelUI::kQuestsButton: return m_QuestsButton;
    case GamePanelUI::kSettingsButton: return m_SettingsButton;
    case GamePanelUI::kExitButton: return m_ExitButton;
    case GamePanelUI::kQuestNotification: return m_QuestNotification;
    case GamePanelUI::kHeroNotification: return m_HeroNotification;
    case GamePanelUI::kStoreNotification: return m_StoreNotification;
    default: return {};
    }
}

// Hero slot buttons are not part of this; abilities are switched through _SetAbilityReady.
void GamePanelMB::_SetInteractables(bool on)
{
    for (const Ref<Node>& element :
         {m_MenuButton, m_ClubButton, m_ClubButton2, m_GoldButton, m_GoldButton2, m_GemsButton, m_HeroesButton,
          m_InventoryButton, m_PrestigeButton, m_StoreButton, m_ProfileButton, m_XpButton, m_CoinCountButton,
          m_AchievementButton, m_QuestsButton, m_SettingsButton, m_ExitButton})
        _SetInteractable(element, on);
    // The quest rows are gathered anew on each call, so a row added after a lock keeps its own
    // state until the next call.
    std::vector<Node*> quests = ScreenHooks::Children(m_QuestsList);
    for (Node* quest : Reversed(quests))
        _SetInteractable(quest, on);
}

// The two kinds of button are tested independently: an element with both gets both switched, and
// one with neither is left as it is.
void GamePanelMB::_SetInteractable(const Ref<Node>& element, bool on)
{
    if (const auto button = On<Button>(element))
        button->SetInteractable(on);
    if (const auto button = On<UIBut>(element))
        button->SetInteractable(on);
}

// The index is checked before anything changes, so a bad one leaves the manager's flag alone too.
// That flag takes no index: making slot 0 unready sets it without regard to slot, while GamePanel
// changes the button of slot 0 only.
void GamePanelMB::_SetAbilityReady(int index, bool ready)
{
    if (index < 0 || index >= std::ssize(m_HeroAbilityButtons))
        return;
    TutorialManager::self->SetDisableHeroAbilities(!ready);
    if (GamePanel::self)
        GamePanel::self->SetAbilityButtonReady(index, ready);
}

void GamePanelMB::HighlightHeroAbilityButton(int index, int order)
{
    HighlightTransform(Slot(m_HeroAbilityButtons, index), order);
}

void GamePanelMB::UnHighlightHeroAbilityButton(int index, int /*order*/)
{
    UnHighlightTransform(Slot(m_HeroAbilityButtons, index));
}

void GamePanelMB::HighlightHeroLevelUpButton(int index, int order)
{
    HighlightTransform(Slot(m_HeroLevelUpButtons, index), order);
}

void GamePanelMB::UnHighlightHeroLevelUpButton(int index, int /*order*/)
{
    UnHighlightTransform(Slot(m_HeroLevelUpButtons, index));
}

// Serves the level-up and the ability pointer alike, both on hero slot 0.
void GamePanelMB::_ShowSlotPointer(const char* pointerName, const char* trigger, bool shown)
{
    // Two levels above the level-up button lies the slot's background:
    // HeroArea/HeroBGs/0/ButBG/But leads to HeroArea/HeroBGs/0, which holds the pointers and the
    // animator.
    const Ref<Node> background = Child(Slot(m_HeroLevelUpButtons, 0), "../..");
    // A pointer already in the wanted state is left alone, but the animator part below still runs,
    // so a repeated call sets the trigger again.
    if (const Ref<Node> pointer = Child(background, pointerName); pointer && pointer->IsActiveSelf() != shown) {
        if (const auto canvas = On<Canvas>(pointer))
            canvas->SetSortingOrder(shown ? kSlotPointerOrder : 0);
        pointer->SetActive(shown);
    }
    const auto animator = On<Animator>(background);
    if (!animator)
        return;
    // When showing, the animator is switched on before it gets its trigger; when hiding, it is
    // switched off only after the trigger is set.
    if (shown)
        animator->SetEnabled(true);
    animator->SetTrigger(trigger);
    if (!shown)
        animator->SetEnabled(false);
}

// The store badge follows the local account's free pull; with no account the badge is hidden.
void GamePanelMB::ShowFreeChestNotification()
{
    const UserData* account = Profile::LocalAccount();
    ScreenHooks::Show(m_StoreNotification, account && account->CanFreePull());
}

void GamePanelMB::ShowNotification()
{
    Log::Info("GamePanelMB::ShowNotification()");
    ScheduleTestNotification(0, {});
}

// Due 15 seconds from now, with Day as its argument where the one-time test passes an empty list.
void GamePanelMB::ShowRepeatingNotification()
{
    Log::Info("GamePanelMB::ShowRepeatingNotification()");
    ScheduleTestNotification(15, {LocalNotificationAndroid::Day});
}
