/*
 * Fills three tabs from the player's inventory and the design database, and lets powerups be used
 * from the last of them. Init builds the tabs and opens the first; a tab's content is created the
 * first time it is chosen and kept from then on. Item and relic cards open popups that need
 * nothing from the panel. Powerup cards are remembered and refreshed from Update, so that counts,
 * countdowns and buttons follow the account. Using a powerup goes through the server, and the
 * account changes only when a good reply comes back.
 */
#include "screens/heroes/InventoryPanel.h"

#include "content/design/GameValues.h"
#include "content/design/ItemValues.h"
#include "content/design/SQLiteService.h"
#include "online/WebAPI.h"
#include "profile/Inventory.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "screens/heroes/GearTexts.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

using namespace Screens;

REGISTER_PANEL(InventoryPanel);

namespace {

bool isFairy(const SQL::Powerups& powerup)
{
    return powerup.PowerupTypeId == 7;
}

void _OnItemBut(int itemId)
{
    const auto* fragment = LocalPlayer().GetInventory()->GetGearFragment(itemId);
    const auto item = ItemValues::self->Get(itemId);
    // Both the player's fragment and the item's design row are needed; without either, or while
    // another menu popup shows, nothing opens.
    const auto popup = fragment && item ? OpenGearPopup(*item, fragment->Count()) : nullptr;
    if (!popup)
        return;

    popup->SetExitBut("BG/ExitBut");
    const UIElement frame = popup->Find("BG");
    frame["YesBut"].Hide();
    frame["BG2"].SetDrawn(false);
    frame["Heroes"].Show();

    const UIElement cellTemplate = frame["Heroes/Scroll/Viewport/Content/0"];
    // Related heroes that the roster does not hold get no cell, and a hero without a portrait
    // keeps the template's picture.
    for (const int heroId : ItemValues::self->GetRelatedHeroIDs(itemId)) {
        const RosterHero* hero = LocalRoster().GetHero(heroId);
        if (!hero)
            continue;
        const UIElement cell = cellTemplate.Copy(std::to_string(heroId));
        if (hero->GetPortrait())
            cell["Mask/Image"].SetSprite(hero->GetPortrait());
    }
}

/// The account counts relics by the boss that drops them.
int RelicCount(int relicId)
{
    // The count is reached in two steps, from the relic to its boss and from the boss to the
    // account's entry. A relic without a boss, or a boss without an entry, counts as 0.
    const auto boss = SQLiteService::QueryFirst<SQL::Bosses>("SELECT * from bosses WHERE relic_id = ?;", {relicId});
    const auto& relics = LocalPlayer().GetInventory()->Relics();
    return boss && relics.contains(boss->Id) ? relics.at(boss->Id) : 0;
}

void _RelicPopup(int relicId, int count)
{
    // A relic without statistic rows opens no popup, since there would be nothing to describe.
    const auto stats = SQLiteService::Query<SQL::RelicStat>("SELECT * from relic_stat WHERE relic_id = ?;", {relicId});
    const auto popup =
        stats.empty() || MenuPopupShowing() ? nullptr : UIPopup::Load("Relic", UIPopup::kPopupType::Menu);
    if (!popup)
        return;

    popup->SetExitBut("BG/ExitBut");
    popup->SetText(Tag("DisplayName_Relics{0}", relicId), "BG/Title");
    popup->SetSprite(ItemValues::self->LoadRelicIcon(relicId), "BG/BG2/Image");
    popup->SetText(RelicStatLines(stats, count), "BG/BG2/Description");
}

void _UpdatePowerup(const UIElement& card, const SQL::Powerups& powerup, bool isRequested)
{
    const int count = Account().QtyPowerup(powerup.Id);
    // The search is by type, not by id, so one running powerup shades and blocks every card of its
    // type.
    const Powerup* active = LocalPlayer().FindActivePowerupOfType(powerup.PowerupTypeId);
    const UIElement shadow = card["ImgContainer/Image/Mask/Shadow"];
    card["Count"].SetText(std::to_string(count));
    shadow.Show(active != nullptr);
    if (active)
        shadow["Duration"].SetText(Format("{0}{1}", ToInt(active->Remaining()), Tr(Str::Time_Unit_Seconds)));
    // The button needs one in stock, none of its type running and no request on its way. The last
    // condition covers the time between the press and the reply, when the count has not changed
    // yet.
    card["ButContainer/UseBut"].SetInteractable(count >= 1 && !active && !isRequested);
}

} // namespace

void InventoryPanel::Init(Ref<Node> obj)
{
    Panel::Init(obj);
    self = this;
    InitButton(obj, "CloseBut/But", Guard(this, &InventoryPanel::_OnCloseBut));
    UIElement(obj)["Header/Text"].SetText(Tr(Str::Game_Inventory));
    // The tabs must exist before one is chosen, because _ChangeTab tints and shows all of them.
    _SetupTabs();
    _ChangeTab(kTabs::Items);
}

void InventoryPanel::Open(const std::string&)
{
    GamePanel::self->SetTopUIActive(false);
    mSlide.In(ObjT());
}

void InventoryPanel::Update()
{
    // In every other frame the powerup cards are brought up to date, which is what makes the
    // remaining seconds count down.
    if (mSlide.Update())
        UIMan::self->SetOverlayState(UIMan::kState::None);
    else
        _UpdatePowerups();
}

void InventoryPanel::_OnCloseBut()
{
    GamePanel::self->SetTopUIActive(true);
    mSlide.Out();
}

void InventoryPanel::_SetupTabs()
{
    const UIElement frame = UIElement(ObjT())["BG"];
    int number = 0;
    for (Tab& tab : mTabs) {
        const std::string title = Tag("Inventory_Tab{0}", number);
        // Pages are found by their position under the frame, so their order there must match
        // kTabs.
        tab.page = frame[number];
        tab.page["Header/Text"].SetText(title);
        tab.button = frame["Tabs/HLG/base"].Copy(Format("Tab{0}", number));
        tab.button["Text"].SetText(title);
        // The number is captured before it is raised, so the first button opens tab 0. Raising it
        // here also moves the next round on, which is why the title, page and button name are made
        // first.
        tab.button.OnClick(Guard(this, [this, chosen = static_cast<kTabs>(number++)] { _ChangeTab(chosen); }));
    }
}

void InventoryPanel::_ChangeTab(kTabs tab)
{
    Tab& chosen = mTabs.at(static_cast<std::size_t>(tab));
    for (const Tab& each : mTabs) {
        each.button.Tint(&each == &chosen ? Color::White() : Color::Gray());
        each.page.Show(&each == &chosen);
    }
    // The exchange marks the tab as filled and returns the earlier state, so the content is built
    // once and later visits only switch pages. Filling twice would copy every card again.
    if (std::exchange(chosen.filled, true))
        return;

    const UIElement content = chosen.page["Scroll/Viewport/Content"];
    if (tab == kTabs::Items)
        _InitItems(content);
    else if (tab == kTabs::Relics)
        _InitRelics(content);
    else
        _InitPowerups(content);
}

void InventoryPanel::_InitItems(const UIElement& content)
{
    const auto fragments = LocalPlayer().GetInventory()->GearFragmentsSortedByRarity();
    // Three steps up from Content lie Viewport, Scroll and then the page itself, which holds the
    // Empty notice.
    content["../../../Empty"].Show(fragments.empty());
    for (const auto& fragment : fragments) {
        const int rarity = fragment.Rarity();
        UIElement body = content.Optional(Format("Body{0}", rarity));
        // The first fragment of a rarity creates its header and body, and later ones find that
        // body by name. As the fragments come sorted by rarity, the sections are created in that
        // order.
        if (!body) {
            content["Header0"].Copy(Format("Header{0}", rarity))["Text"].SetText(
                Format("{0} {1}", Tr(Str::Tier), rarity));
            body = content["Body0"].Copy(Format("Body{0}", rarity));
        }

        const UIElement card = body[0].Copy(std::to_string(fragment.Id()));
        card["Image"].SetSprite(ItemValues::self->LoadIcon(fragment.Id()));
        card["Image"].OnClick([id = fragment.Id()] { _OnItemBut(id); });
        card["Text"].SetText(std::to_string(fragment.Count()));
    }
}

void InventoryPanel::_InitRelics(const UIElement& content)
{
    for (const SQL::Relics& relic : SQLiteService::Query<SQL::Relics>("SELECT * FROM relics;")) {
        const int count = RelicCount(relic.Id);
        const UIElement card = content[0].Copy(std::to_string(relic.Id));
        card["Image"].SetSprite(ItemValues::self->LoadRelicIcon(relic.Id));
        card["Text"].SetText(std::to_string(count));
        // The popup gets the count that was read for the card, so both show the same number.
        card.OnClick([id = relic.Id, count] { _RelicPopup(id, count); });
    }
}

void InventoryPanel::_InitPowerups(const UIElement& content)
{
    auto powerups = GameValues::self->GetPowerups(true);
    // Powerups of type 7 get no card on this tab.
    GfxExt::RemoveWhere(powerups, isFairy);
    for (const SQL::Powerups& powerup : powerups) {
        const UIElement card = content[0].Copy(std::to_string(powerup.Id));
        card["ImgContainer/Image/Mask/PupImg"].SetSprite(PowerupSprite(powerup.PowerupTypeId));
        card["Name"].SetText(Tag("DisplayName_Powerups{0}", powerup.Id));
        card["Desc"].SetText(Tag("Powerups_Description_{0}", powerup.PowerupTypeId));
        card["ButContainer/UseBut/Text"].SetText(Tr(Str::InstantGold_Use));
        card["ButContainer/UseBut"].OnClick(Guard(this, [this, id = powerup.Id] { _TryUsePowerup(id); }));
        mPowerupCards.emplace_back(powerup, card);
    }
    // The copied cards still show the template's count and button state, so they are set before
    // the next frame's Update.
    _UpdatePowerups();
}

void InventoryPanel::_UpdatePowerups()
{
    for (const auto& [powerup, card] : mPowerupCards)
        _UpdatePowerup(card, powerup, mRequestedPowerups.contains(powerup.Id));
}

// An id stays in mRequestedPowerups from the press until its reply, and inserting it a second time
// fails, so only the first press sends a request. A failed reply removes it too, which lets the
// player try again.
void InventoryPanel::_TryUsePowerup(int id)
{
    // The server has spent the powerup whether or not this screen is still open.
    const auto onReply = [id, panel = Ref(this)](const WebRequest& request) {
        // The panel may have closed while the request was out; only the set belongs to it, so the
        // reply is handled either way.
        if (panel)
            panel->mRequestedPowerups.erase(id);
        OnActivatePowerupsCallback(request, id);
    };
    if (mRequestedPowerups.insert(id).second)
        WebAPI::self->ActivatePowerups(onReply, {id});
}

void InventoryPanel::OnActivatePowerupsCallback(const WebRequest& request, int id)
{
    if (request.IsOK())
        return _UsePowerup(id);
    QueueError(request.GetErrorText(Str::Powerups_ActivateFailed));
    Log::Warning(Format("ActivatePowerups Web failed: Code {0}", request.Code()));
}

void InventoryPanel::_UsePowerup(int id)
{
    LocalPlayer().ActivatePowerup(id, Player::kPowerupSource::Inventory);
}
