// The boss information popup of the Play view: a boss's banner, the player's level on it and what its crate holds at
// each band of levels, and the bosses of the coming week.

#include "screens/clubs/SocialPanel.h"

#include "content/design/BossValues.h"
#include "content/design/ConstValues.h"
#include "content/design/GameValues.h"
#include "content/design/ItemValues.h"
#include "content/design/SQLiteService.h"
#include "profile/Inventory.h"
#include "screens/ScreenCommon.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"
#include "ui/widgets/HoverTooltip.h"

#include <algorithm>

using namespace Screens;

namespace {

enum class RewardType { Soulstones = 1, Gear = 2, Gold = 3, Tickets = 4, LadderPoints = 5, Gems = 7, RandomGear = 9 };

constexpr int kBandCount = static_cast<int>(SocialPanel::mBossTierLvls.size());
/// The first level after which a band's crate holds the boss's relic.
constexpr int kRelicAfterLevel = 300;

int Threshold(int index)
{
    return SocialPanel::mBossTierLvls.at(static_cast<std::size_t>(index));
}

/// The bands whose first level lies below the highest multiplayer level.
int OfferedBands()
{
    return static_cast<int>(
        std::ranges::count_if(SocialPanel::mBossTierLvls, [](int level) { return level < ConstValues::MaxMp(); }));
}

/// The band of a level, counted from 1; 0 below the first threshold.
int BandOf(std::uint32_t level)
{
    return static_cast<int>(std::ranges::upper_bound(SocialPanel::mBossTierLvls, static_cast<int>(level)) -
                            SocialPanel::mBossTierLvls.begin());
}

/// Gear first, the rarer first, then the other kinds by their type.
bool ListsBefore(const SQL::CrateRewards& a, const SQL::CrateRewards& b)
{
    if (a.RewardTypeId != b.RewardTypeId)
        return a.RewardTypeId < b.RewardTypeId;
    if (static_cast<RewardType>(a.RewardTypeId) != RewardType::Gear)
        return false;
    const auto rarity = [](const SQL::CrateRewards& row) {
        const auto item = ItemValues::self->Get(row.ResourceId);
        return item ? item->RarityId : 0;
    };
    return rarity(a) > rarity(b);
}

} // namespace

void SocialPanel::_CreateGameInfoPopup()
{
    if (UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu))
        return;
    const Ref<UIPopup> popup = UIPopup::Load("Lobby/GameInfo", UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    const int bossId = _ShownBossId();
    _RefreshBossInfo(popup, bossId);
    // A toast above the popup can put another screen in place of this one, and the popup's buttons work through this
    // screen: so the popup goes with it, and its close button needs no screen behind it.
    popup->SetExitBut("BG/ExitBut");
    Destroyed.Add(popup.Get(), [popup](Panel&) { popup->Destruct(); });
    popup->SetButtonFunc(
        [panel = Ref(this), popup](const std::string& name) {
            if (panel)
                panel->_OnBossRewardsButtons(name, popup);
        },
        false);
    _PopulateBossRewards(popup, bossId);
    _PopulateBossSchedule(popup);
}

void SocialPanel::_RefreshBossInfo(const Ref<UIPopup>& popup, int bossId)
{
    mSelectedBossID = bossId;
    const auto& progressions = Account().BossProgressions();
    const auto progress = progressions.find(static_cast<std::uint32_t>(bossId));
    const std::uint32_t level = progress == progressions.end() ? 0 : progress->second;
    const UIElement root = popup->PopupObj();
    root["BG/Title"].SetText(_BossName(bossId));
    root["BG/Details/Difficulty/BG/Image"].SetSprite(_BossBanner(bossId >= 1 ? bossId : _ShownBossId()));
    root["BG/Details/Difficulty/Text"].SetText(Tr(Str::Multiplayer_Difficulty, level));
    root["BG/Details/ScheduleBut/Schedule"].SetText(Tr(Str::Social_BossSchedule));
    root["BG/Schedule/Title/Name"].SetText(Tr(Str::Social_BossSelection));
    mRewardsIndex = BandOf(level);
}

void SocialPanel::_PopulateBossRewards(const Ref<UIPopup>& popup, int bossId)
{
    const int band = std::max(mRewardsIndex, 1);
    const int count = OfferedBands();
    const UIElement details = UIElement(popup->PopupObj())["BG/Details"];
    const UIElement rewards = details["Rewards"];
    rewards["Text2"].SetText(Tr(Str::Social_BossRewards));
    rewards["LeftBut"].Show(band > 1);
    // Paging goes from the band shown, and ends at the last one offered.
    rewards["RightBut"].Show(band < count);
    rewards["Dif"].SetText(band < count ? Tr(Str::Social_Difficulty, Threshold(band - 1), Threshold(band) - 1)
                                        : Tr(Str::Social_AfterDifficulty, Threshold(band - 1) - 1));

    const UIElement row = rewards["HLG"];
    if (const auto boss = BossValues::self->Get(bossId)) {
        const UIElement relic = row["Relic"];
        relic.SetSprite(ItemValues::self->LoadRelicIcon(boss->RelicId));
        // The last band has no upper threshold, and lies far above the relic's first level.
        relic.Show(band >= kBandCount || Threshold(band) > kRelicAfterLevel);
        HoverTooltip& tooltip = HoverTooltip::On(relic);
        tooltip.SetTooltip(Tag("DisplayName_Relics{0}", boss->RelicId));
        tooltip.SetPivot(0.5f, 0);
    }
    const UIElement items = row["Items/Scroll/Viewport/Content"];
    const UIElement itemTemplate = items["0"];
    itemTemplate.DestroySiblings();
    // A band without a soulstone reward must not show the hero of the one before.
    row["StoneBG"].Hide();

    const auto crate =
        SQLiteService::QueryFirst<SQL::Crates>("SELECT * FROM crates WHERE boss_id = ? AND tier = ?;", {bossId, band});
    if (!crate)
        return;
    for (const auto& fixed : SQLiteService::Query<SQL::CrateFixedRewards>(
             "SELECT * FROM crate_fixed_rewards WHERE crate_id = ?;", {crate->Id})) {
        const RosterHero* hero = static_cast<RewardType>(fixed.RewardTypeId) == RewardType::Soulstones
                                     ? LocalRoster().GetHero(fixed.ResourceId)
                                     : nullptr;
        if (!hero)
            continue;
        const UIElement stone = row["StoneBG"];
        stone["Stone/Mask/Hero"].SetSprite(hero->GetPortrait());
        stone.Show();
        HoverTooltip::SetSoulstoneTooltip(stone, *hero);
    }
    auto crateRewards =
        SQLiteService::Query<SQL::CrateRewards>("SELECT * FROM crate_rewards WHERE crate_id = ?;", {crate->Id});
    std::ranges::stable_sort(crateRewards, ListsBefore);
    for (const auto& reward : crateRewards) {
        _ShowCrateReward(items, reward);
        itemTemplate.Hide();
    }
}

void SocialPanel::_ShowCrateReward(const UIElement& items, const SQL::CrateRewards& reward)
{
    const UIElement itemTemplate = items["0"];
    switch (static_cast<RewardType>(reward.RewardTypeId)) {
    case RewardType::Gear: {
        const auto item = ItemValues::self->Get(reward.ResourceId);
        if (!item)
            return; // An item that the design no longer has.
        const UIElement copy = itemTemplate.Copy(Format("Item{0}", reward.Id), items);
        copy.SetSprite(ItemValues::self->LoadIcon(item->Name));
        HoverTooltip::SetGearTooltip(copy, LocalPlayer().GetInventory(), item->Id);
        return;
    }
    case RewardType::RandomGear: {
        const UIElement copy = itemTemplate.Copy(Format("Item{0}", reward.Id), items);
        copy.SetSprite(RaritySprite(reward.ResourceTierId));
        HoverTooltip::SetTooltip(copy, Tr(Str::Fragments_Random, Tag("ItemRarity_{0}", reward.ResourceTierId)));
        return;
    }
    case RewardType::Soulstones: return Log::Info("Soulstone reward");
    case RewardType::Gold: return Log::Info("gold reward");
    case RewardType::Tickets: return Log::Info("tickets reward");
    case RewardType::LadderPoints: return Log::Info("ladder points reward");
    case RewardType::Gems: return Log::Info("gems reward");
    }
}

void SocialPanel::_PopulateBossSchedule(const Ref<UIPopup>& popup)
{
    const UIElement schedule = UIElement(popup->PopupObj())["BG/Schedule"];
    const UIElement content = schedule["Scroll/Viewport/Content"];
    const UIElement rowTemplate = content["0"];
    for (const auto& day : GameValues::self->GetBossSchedule()) {
        const UIElement row = rowTemplate.Copy(day.Date, content);
        row["Name"].SetText(_BossName(day.ResourceId));
        row["Image"].SetSprite(_BossBanner(day.ResourceId));
        row["Date"].SetText(day.Date);
        row.OnClick([panel = Ref(this), popup, bossId = day.ResourceId, schedule] {
            if (!panel)
                return;
            panel->_RefreshBossInfo(popup, bossId);
            panel->_PopulateBossRewards(popup, bossId);
            UIElement(popup->PopupObj())["BG/Details"].Show();
            schedule.Hide();
        });
    }
    rowTemplate.Hide();
}

void SocialPanel::_OnBossRewardsButtons(const std::string& name, const Ref<UIPopup>& popup)
{
    const UIElement root = popup->PopupObj();
    if (name == "ExitBut")
        return; // The popup has closed itself.
    if (name == "ScheduleBut") {
        root["BG/Title"].SetText(Tr(Str::Social_BossSchedule));
        root["BG/Details"].Hide();
        return root["BG/Schedule"].Show();
    }
    // Paging goes from the band shown.
    const int band = std::max(mRewardsIndex, 1);
    if (name == "LeftBut")
        mRewardsIndex = std::max(band - 1, 1);
    else if (name == "RightBut")
        mRewardsIndex = std::min(band + 1, OfferedBands());
    else
        mRewardsIndex = 0;
    _PopulateBossRewards(popup, mSelectedBossID);
}
