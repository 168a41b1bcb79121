// The rewards lesson in the shop: to the store, the free chest, the gems for the gold chest and the gold chest itself.

#include "guided/moments/RewardsLesson.h"

#include "battle/flow/BattleContext.h"
#include "engine/core/Json.h"
#include "guided/moments/LessonSupport.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/GamePanelMB.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/shop/ShopPanel.h"
#include "store/Store.h"
#include "ui/UIMan.h"

#include <charconv>

namespace Quorvane::TeachingMoments {
namespace {

using UI = GamePanelMB::GamePanelUI;
using Shop = ShopPanelMB::ShopPanelUI;
using Buttons = GamePanel::Buttons;
using enum LocaleIds::kStrings;

constexpr int kShopChestTab = 1;

/// Does nothing while the shop or its hook is gone.
void OnShop(const std::function<void(ShopPanel&, ShopPanelMB&)>& work)
{
    if (ShopPanel::self && ShopPanelMB::self)
        work(*ShopPanel::self, *ShopPanelMB::self);
}

/// The hero in the reply to the gold chest: the first key of its soulstones, when that is a number.
std::optional<int> HeroOfTheChest(const Json* reply)
{
    if (!reply || !reply->is_object())
        return std::nullopt;
    const auto soulstones = reply->find("soulstones");
    if (soulstones == reply->end() || !soulstones->is_object() || soulstones->empty())
        return std::nullopt;
    const std::string& key = soulstones->begin().key();
    int heroId = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), heroId);
    if (key.empty() || error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return heroId;
}

} // namespace

void CueFreeChestNotificationStep::Update()
{
    RewardsStep::Update();
    if (!GamePanel::self)
        return;
    GamePanel::self->ShowMenuNotifRed();
    OnBattleScreen([](GamePanelMB& hook) { hook.EnableHandPointer(UI::kMenuButtonHandPointer); });
    Complete();
}

MenuNavigationStep::Way NavigateToStoreStep::GetWay() const
{
    return {.button = UI::kStoreButton,
            .pointer = UI::kStoreButtonHandPointer,
            .target = Buttons::kStore,
            .order = kHighOrder,
            .locksTheBattle = true};
}

void NavigateToStoreStep::OnArrived()
{
    OnShop([](ShopPanel&, ShopPanelMB& hook) { hook.DisableInteractables(); });
    Complete();
}

DialogStep::Script NavigateToStoreDialogStep::MakeScript() const
{
    return {.lines = {{Rewards_TM_Open_Store_1},
                      {Rewards_TM_Open_Store_2},
                      {Rewards_TM_Open_FreeChest_1},
                      {Rewards_TM_Open_FreeChest_2},
                      {Rewards_TM_Open_FreeChest_3},
                      {Rewards_TM_Open_FreeChest_4}},
            .systemPicture = true};
}

bool ChestStep::OfferTheCard(Shop card, int order)
{
    // The lesson keeps the shop open; should it be gone all the same, the card is offered where the player can see it.
    if (!ShopPanel::self)
        UIMan::self->SetOverlayState(UIMan::kState::Shop, kShopChestTab, -1);
    if (!GamePanel::self || !GamePanelMB::self || !ShopPanel::self || !ShopPanelMB::self)
        return false;
    ShopPanelMB& hook = *ShopPanelMB::self;
    hook.DisableInteractables();
    hook.EnableInteractable(card, false);
    ShopPanel::self->ChestDetailsOpened.Add(this, [this] {
        ShopPanel::self->ChestDetailsOpened.RemoveAll(this);
        OnDetailsOpened();
    });
    hook.HighlightTransform(card, order);
    hook.EnableHandPointer(card);
    return true;
}

void ChestStep::OfferTheDetails(Shop card)
{
    OnShop([card](ShopPanel&, ShopPanelMB& hook) {
        hook.DisableInteractable(Shop::kChestDetailsCloseButton);
        hook.DisableHandPointer(card);
        // The details cover the card, which must not stand out above them.
        hook.UnHighlightTransform(card);
        hook.EnableHandPointer(Shop::kChestDetails);
        hook.DisableChestDetailsBlockerButton();
    });
    Store::self->ChestPurchased.Add(this, &ChestStep::OnChestPurchased);
}

void ChestStep::PutBack(Shop card)
{
    OnShop([card](ShopPanel&, ShopPanelMB& hook) {
        hook.EnableChestDetailsBlockerButton();
        // After the gold chest too: the pointer lives on the details' buy button, which would show it again the next
        // time any chest's details open.
        hook.DisableHandPointer(Shop::kChestDetails);
        hook.UnHighlightTransform(card);
        hook.DisableInteractable(card);
    });
    Store::self->ChestPurchased.RemoveAll(this);
}

void OpenFreeChestStep::Enter()
{
    ChestStep::Enter();
    if (!OfferTheCard(Shop::kFreeChest, kMenuOrder))
        return;
    Moments().SetFakeFreeChest(true);
    OnBattleScreen([](GamePanelMB& hook) { hook.UnHighlightTransform(UI::kStoreButton); });
}

void OpenFreeChestStep::OnDetailsOpened()
{
    OfferTheDetails(Shop::kFreeChest);
}

void OpenFreeChestStep::OnChestPurchased(const SQL::Chests& chest, const Sales::PurchaseDetails& /*details*/)
{
    if (chest.FreePull <= 0)
        return;
    PutBack(Shop::kFreeChest);
    Moments().SetFakeFreeChest(false);
    Complete();
}

void GivePlayerHeroItemStep::Enter()
{
    RewardsStep::Enter();
    Complete();
}

DialogStep::Script GivePlayerHeroItemDialogStep::MakeScript() const
{
    return {.lines = {{Rewards_TM_Open_FreeChest_5},
                      {Rewards_TM_Open_FreeChest_6},
                      {Rewards_TM_Open_FreeChest_7},
                      {Rewards_TM_Open_GoldChest_1}}};
}

void GiveGemsForGoldChestStep::Enter()
{
    // The lesson pays for the gold chest itself: its purchase completes the moment instead of spending gems. Lending
    // the price to the balance as well would show gems that the account never holds, and take them back at the
    // purchase, whatever the chest cost.
    RewardsStep::Enter();
    Complete();
}

void OpenGoldChestStep::Enter()
{
    ChestStep::Enter();
    if (OfferTheCard(Shop::kGoldChest, kHighOrder))
        Moments().SetFakeGoldChest(true);
}

void OpenGoldChestStep::OnDetailsOpened()
{
    OnShop([](ShopPanel&, ShopPanelMB& hook) { hook.DisableInteractable(Shop::kChestDetailsBuy10Button); });
    OfferTheDetails(Shop::kGoldChest);
}

void OpenGoldChestStep::OnChestPurchased(const SQL::Chests& /*chest*/, const Sales::PurchaseDetails& details)
{
    // The hero is named by the soulstones of the reply, as the store reads it too: taking the first of whatever the
    // reply grants would name a powerup or an item as the hero whenever those come first.
    if (const auto heroId = HeroOfTheChest(details.responseData)) {
        TheAccount().SetSixthHeroId(*heroId);
        TheAccount().Save();
    }
    PutBack(Shop::kGoldChest);
    OnBattleScreen([](GamePanelMB& hook) {
        hook.UnHighlightTransform(UI::kStoreButton);
        hook.DisableInteractable(UI::kStoreButton);
    });
    Moments().SetFakeGoldChest(false);
    Complete();
}

DialogStep::Script OpenGoldChestDialogStep::MakeScript() const
{
    const std::string hero = HeroName(TheAccount().SixthHeroId());
    return {.lines = {{Rewards_TM_Open_GoldChest_2, {hero}}, {Rewards_TM_Exit_Store, {hero}}}};
}

void GiveSixthHeroStep::Enter()
{
    RewardsStep::Enter();
    Complete();
}

void ExitingShop::Enter()
{
    RewardsStep::Enter();
    if (!ShopPanel::self || !ShopPanelMB::self)
        return Complete();
    ShopPanel::self->CloseButton_Clicked.Add(this, &ExitingShop::OnClosed);
    ShopPanelMB& hook = *ShopPanelMB::self;
    hook.EnableHandPointer(Shop::kCloseButton);
    hook.EnableInteractable(Shop::kCloseButton, true);
    hook.HighlightTransform(Shop::kCloseButton, kHighOrder);
}

void ExitingShop::OnClosed()
{
    OnShop([this](ShopPanel& shop, ShopPanelMB& hook) {
        hook.DisableHandPointer(Shop::kCloseButton);
        hook.EnableInteractables();
        shop.CloseButton_Clicked.RemoveAll(this);
        hook.UnHighlightTransform(Shop::kCloseButton);
    });
    Complete();
}

} // namespace Quorvane::TeachingMoments
