/*
 * Shows what chests can hold and sells the guild chest. Both kinds of drop-rate button open their
 * popup through DropRatePopup and fill it with FillDropRates, which asks LookOf for the name and
 * picture of each reward. The step gacha has a popup of its own with two panes, the list of steps
 * and the rewards of the step picked, and fills the second with the same helper. Buying the guild
 * chest runs from _OnBuyGCBut through _BuyGuildChest to _OnGuildChestWeb; the last two work
 * without a panel instance, because the answer may come after the shop has closed.
 */
#include "screens/shop/ShopPanel.h"

#include "app/OperationsManager.h"
#include "content/design/GameValues.h"
#include "content/design/HeroValues.h"
#include "content/design/ItemValues.h"
#include "engine/core/Json.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "screens/shop/ShopCommon.h"
#include "store/Store.h"
#include "store/occasions/OccasionMetaData.h"
#include "store/occasions/OccasionsManager.h"
#include "ui/Gfx.h"
#include "ui/PopupOperations.h"
#include "ui/UIPopup.h"

using namespace Screens;

namespace {

constexpr int kChestAchievement = 7;

/// What a drop-rate row shows of one reward: where its picture goes, its name and its picture.
struct RewardLook {
    std::string name;
    SpritePtr sprite;
    std::string_view part = "Image";
};

// Only the star-level and rarity kinds read tierId; the others go by resourceId or by the type
// alone. A kind that is not listed gets an empty name and the unknown picture.
RewardLook LookOf(int type, int resourceId, int tierId)
{
    RewardLook look;
    switch (type) {
    case Store::REWARD_TYPE_HERO_FRAGMENTS:
        // A hero or an item that cannot be found keeps the default picture and no name.
        look.part = "Stone";
        if (const RosterHero* hero = LocalRoster().GetHero(resourceId))
            look = {Tag("DisplayName_Heroes{0}", resourceId), hero->GetPortrait(), "Stone"};
        break;
    case Store::REWARD_TYPE_ITEM_FRAGMENTS:
        if (const auto item = ItemValues::self->Get(resourceId))
            look = {Tag("DisplayName_Items{0}", resourceId), ItemValues::self->LoadIcon(item->Name)};
        break;
    // Gold goes by the name and orb of XP here, and gems below go by the text Coins.
    case Store::REWARD_TYPE_GOLD: look = {Tr(Str::XP), Gfx::TryLoad<Sprite>("UI/Sprites/icon_xporb_03")}; break;
    case Store::REWARD_TYPE_TICKETS: look = {Tr(Str::Tickets), Gfx::TryLoad<Sprite>("UI/Sprites/icon_ticket")}; break;
    case Store::REWARD_TYPE_LADDER_POINTS: look.name = Tr(Str::LadderPoints); break;
    case Store::REWARD_TYPE_GEMS: look = {Tr(Str::Coins), Gfx::TryLoad<Sprite>("UI/Sprites/icon_gem")}; break;
    case Store::REWARD_TYPE_HERO_FRAGMENTS_BASE_STAR_LEVEL:
        look = {Format("{0} <sprite=8> {1}", tierId, Tr(Str::Soulstones)),
                Gfx::TryLoad<Sprite>(Format("UI/Sprites/icon_skillstars_{0}", tierId))};
        break;
    case Store::REWARD_TYPE_ITEM_FRAGMENTS_RARITY:
        look = {Format(Tr(Str::Adventure_TI), tierId),
                Gfx::TryLoad<Sprite>(Format("UI/ItemIcons/Rarities/{0}", tierId))};
        break;
    case Store::REWARD_TYPE_POWERUPS:
        look.part = "Powerup";
        if (const auto powerup = GameValues::self->GetPowerup(resourceId))
            look = {Tag("DisplayName_Powerups{0}", powerup->Id), PowerupSprite(powerup->PowerupTypeId), "Powerup"};
        break;
    default: break;
    }
    // A picture that is not there, such as the portrait of a hero that has not been loaded yet, shows the unknown
    // picture too, rather than an empty image.
    if (!look.sprite)
        look.sprite = Gfx::TryLoad<Sprite>("UI/ItemIcons/icon_QQ");
    return look;
}

/// Fills a list with one row for each reward and its chance; in a table whose weights add up to nothing, every row
/// reads 0.00% rather than a division by zero.
template <class Row>
void FillDropRates(const UIElement& list, const UIElement& rowTemplate, const std::vector<Row>& rows)
{
    // Clears the rows of an earlier fill; the step gacha popup fills the same list again for each
    // step picked.
    rowTemplate.DestroySiblings();
    int sum = 0;
    for (const Row& row : rows)
        sum += row.Weight;
    int position = 0;
    for (const Row& reward : rows) {
        const RewardLook look = LookOf(reward.RewardTypeId, reward.ResourceId, reward.ResourceTierId);
        // Numbered from 1, beside the template row "0".
        const UIElement row = rowTemplate.Copy(std::to_string(++position), list);
        // The row carries three holders for a picture; all are hidden first, so that only the one
        // LookOf chose is seen.
        row["Stone"].Hide();
        row["Image"].Hide();
        row["Powerup"].Hide();
        const UIElement holder = row[look.part];
        (look.part == "Stone"     ? holder["Mask/Hero"]
         : look.part == "Powerup" ? holder["Mask/Image"]
                                  : holder)
            .SetSprite(look.sprite);
        holder.Show();
        row["Text"].SetText(Format("{0} (x{1})", look.name, reward.Max));
        // Weights are relative, not percentages: weights 1 and 3 sum to 4 and read 25.00% and
        // 75.00%. The casts matter, since dividing the integers would give 0 for a row that is not
        // the whole sum.
        const float chance = sum > 0 ? static_cast<float>(reward.Weight) / static_cast<float>(sum) * 100.0f : 0.0f;
        row["Chance"].SetText(Format("{0:0.00}%", chance));
    }
    // The template is hidden rather than destroyed, because a later fill of the same list copies
    // it again.
    rowTemplate.Hide();
}

// Null while another menu popup is showing, so callers must check before they use it. A null
// picture leaves the one in the popup's layout.
Ref<UIPopup> DropRatePopup(const std::string& title, SpritePtr picture)
{
    if (MenuPopupShowing())
        return nullptr;
    const auto popup = UIPopup::Load("ChestDropRates", UIPopup::kPopupType::Menu);
    popup->SetExitBut("BG/ExitBut");
    popup->SetText(Tr(Str::Shop_DropRateTitle), "BG/Title");
    popup->SetText(title, "BG/BG2/Title/Text");
    if (picture)
        popup->SetSprite(picture, "BG/BG2/Title/Image");
    return popup;
}

} // namespace

// The title comes from the occasion when one is given, otherwise from the chest's own name; the
// rows come from the chest either way.
void ShopPanel::_OnDropRateBut(const SQL::Chests& chest, const OccasionGacha* occasionGacha)
{
    const std::string title =
        occasionGacha ? Tag("{0}", occasionGacha->m_GachaTitleTag) : Tag("DisplayName_Chests{0}", chest.Id);
    const auto popup = DropRatePopup(title, Gfx::TryLoad<Sprite>("UI/Sprites/GachaChests/" + chest.Icon));
    if (!popup)
        return;
    mGiftCounter = 0;
    const UIElement content = popup->Find("BG/BG2/Scroll/Viewport/Content");
    FillDropRates(content, content["0"], GameValues::self->GetChestRewards(chest.Id));
}

void ShopPanel::_OnDropRateGuildChestBut(const SQL::GuildChests& chest)
{
    const auto popup = DropRatePopup(
        Tr(Str::Shop_ClubCase), Gfx::TryLoad<Sprite>(Format("UI/Sprites/GachaChests/chest_{0}", kGuildChestIconID)));
    if (!popup)
        return;
    mGiftCounter = 0;
    const UIElement content = popup->Find("BG/BG2/Scroll/Viewport/Content");
    FillDropRates(content, content["0"], GameValues::self->GetGuildChestRewards(chest.Id));
}

// Fills the details panel that lies inside the shop itself, not a popup, with today's cost and up
// to three heroes. On a day without a guild chest the panel is not opened.
void ShopPanel::_OnBuyGCBut()
{
    const UIElement rtChestDetails = UIElement(mObj)["GuildChestDetails"];
    const UIElement dialog = rtChestDetails["BG"];
    const auto today = GameValues::self->GetTodayGuildChest();
    if (!today)
        return;
    const int cost = today->Cost;
    dialog["ExitBut"].OnClick([rtChestDetails] { rtChestDetails.Hide(); });
    const UIElement buy = dialog["Buts/Buy1/Buy1But"];
    // The handler holds the cost read when the panel was filled, so the gems taken off later match
    // the price on the button. Hiding the panel first keeps a second tap from buying again.
    buy.OnClick([rtChestDetails, cost] {
        rtChestDetails.Hide();
        _BuyGuildChest(cost);
    });
    buy["Text"].SetText(cost < 1 ? Tr(Str::Shop_Free) : Shop::GemPrice(cost));

    std::vector<int> heroIds;
    // A hero may stand in several reward rows but gets one slot, in the order of first appearance:
    // ids 12, 12, 7 give 12 and 7.
    for (const SQL::GuildChestRewards& row : GameValues::self->GetGuildChestRewards(today->Id)) {
        if (std::ranges::find(heroIds, row.ResourceId) == heroIds.end())
            heroIds.push_back(row.ResourceId);
    }
    for (int index = 0; index < 3; ++index) {
        const std::size_t at = static_cast<std::size_t>(index);
        RosterHero* hero = at < heroIds.size() ? LocalRoster().FindHero(heroIds[at]) : nullptr;
        const auto design = hero ? HeroValues::self->Get(hero->Id()) : std::nullopt;
        const UIElement slot = rtChestDetails["ChestArea"][index];
        const UIElement row = dialog["Scroll/Viewport/Content"][index];
        // An id that names no hero of the roster would show an empty portrait with a name of nobody.
        slot.Show(design.has_value());
        row.Show(design.has_value());
        if (!design)
            continue;
        // The roster can hold heroes whose portrait is not loaded, so it is asked for before the
        // sprite is set.
        if (!hero->GetPortrait())
            LocalRoster().LoadPortrait(hero);
        slot["Stone/Mask/Hero"].SetSprite(hero->GetPortrait());
        row["Text"].SetText(Format("{0} <sprite=0> Fragments", Tag("DisplayName_Heroes{0}", hero->Id())));
        row["Image"].SetSprite(SkillStarsSprite(design->BaseStarLevel));
    }
    rtChestDetails.Show();
}

void ShopPanel::_BuyGuildChest(int cost)
{
    WebAPI::self->GuildChest([cost](const WebRequest& request) { _OnGuildChestWeb(request, cost); });
}

void ShopPanel::_OnGuildChestWeb(const WebRequest& request, int cost)
{
    // The gems are spent and the chest is opened whether or not the shop is still open.
    if (!request.IsOK()) {
        OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", request.GetErrorText(Str::Shop_NotEnoughGems));
        return;
    }
    const Json& data = request.GetJSONData();
    Log::Info(data.dump());
    // Gems are taken off only here, after the request has succeeded, so a failed purchase costs
    // nothing locally.
    Account().AddGems(-cost, UserData::kRewardSource::Chest);
    if (GamePanel::self)
        GamePanel::self->RefreshGems();
    // Null when the shop was closed while the request was under way; the account changes around it
    // go ahead all the same.
    if (self)
        self->Refresh();
    Account().SetRewardData(data, UserData::kRewardSource::Chest, Format("chest_{0}", kGuildChestIconID), true);
    Account().IncrementAchievement(kChestAchievement, 1, 4.0f, false);
    ++SessionMetrics().mClubCasesPurchased;
}

// Lists the chests of the first record found for this gacha, with currentStep counted from 0. With
// currentStep 1 the first row is marked done, the second, titled step 2, current, and the third
// neither.
void ShopPanel::_StepGachaDropRates(int chestId, int currentStep)
{
    const auto records = OccasionsManager::self->GetMetaDataByGachaId(chestId);
    if (records.empty() || MenuPopupShowing())
        return;
    const auto popup = UIPopup::Load("StepGachaRewards", UIPopup::kPopupType::Menu);
    popup->SetExitBut("BG/ExitBut");
    popup->SetButtonFunc([](const std::string&) {}, false);
    const UIElement rewardsT = popup->Find("BG/BG2");
    const UIElement divT = popup->Find("BG/Divisions");
    UIElement(rewardsT)["Title/But"].OnClick([rewardsT, divT] {
        rewardsT.Hide();
        divT.Show();
    });
    const UIElement list = divT["Scroll/Viewport/Content"];
    int step = 0;
    for (const OccasionGacha& gacha : records.front()->m_Gachas) {
        const auto chest = Store::self->Chests().find(gacha.m_CaseId);
        // A chest the store does not know is passed over without using up a number, so the titles
        // stay consecutive.
        if (chest == Store::self->Chests().end())
            continue;
        const UIElement row = list["0"].Copy(std::to_string(step), list);
        row["Text"].SetText(Format("{0} {1}", Tr(Str::Shop_Step), step + 1));
        row["Name"].SetText(Tag("{0}", gacha.m_GachaTitleTag));
        row["Current"].Show(step == currentStep);
        row["Done"].Show(step < currentStep);
        row.OnClick(Guard(this, [this, popup, rewardsT, divT, chest = chest->second] {
            _SetupStepGachaRewards(popup, chest);
            rewardsT.Show();
            divT.Hide();
        }));
        ++step;
    }
    list["0"].Hide();
}

void ShopPanel::_SetupStepGachaRewards(const Ref<UIPopup>& popup, const SQL::Chests& chest)
{
    const UIElement rewards = popup->Find("BG/BG2");
    rewards["Title/Text"].SetText(Tag("DisplayName_Chests{0}", chest.Id));
    const UIElement content = rewards["Scroll/Viewport/Content"];
    FillDropRates(content, content["0"], GameValues::self->GetChestRewards(chest.Id));
}
