// How the account record applies the server's reward object.

#include "profile/UserData.h"

#include "battle/flow/Player.h"
#include "clubs/AuctionsManager.h"
#include "content/Locale.h"
#include "content/SpriteManager.h"
#include "content/design/GameValues.h"
#include "engine/assets/Resources.h"
#include "metrics/MetricsManager.h"
#include "profile/Inventory.h"
#include "profile/ProfileSupport.h"
#include "profile/RewardPopups.h"
#include "profile/Roster.h"

using LocaleIds::kStrings;
using Profile::HasNumber;
using Quorvane::Auctions::AuctionsManager;
using RewardPopups::CountUp;

/// The circumstances of a reward, which decide how each of its parts is shown.
struct UserData::Grant {
    // Decides between the chest popup and the plainer notices in the gold, ticket and powerup
    // grants.
    kRewardSource source;
    std::string chestID;
    bool showFanfare;

    bool FromChest() const { return source == kRewardSource::Chest; }
};

namespace {

/// A count from one balance to another, without a bar.
CountUp Limitless(std::string name, int count, double before, double after)
{
    // The 0 takes the place where _GrantCurrencies passes the new balance, and stands for no upper
    // limit.
    return {std::move(name), count, static_cast<float>(before), 0, static_cast<float>(after)};
}

} // namespace

// Applies the parts in a fixed order: currencies, gold, gems, tickets, powerups, auction points,
// features, then inventory and heroes. A number missing from the reward skips its part, and the
// result is true in every case.
bool UserData::SetRewardData(const Json& data, kRewardSource source, const std::string& iconID, bool showFanfare)
{
    // One Grant is shared by the helpers below, so they all judge the reward by the same source
    // and fanfare setting.
    const Grant grant{source, iconID, showFanfare};
    _GrantCurrencies(json::Object(data, "oc"), grant);
    if (HasNumber(data, "gold"))
        _GrantGold(json::Double(data, "gold"), grant);
    if (HasNumber(data, "gems"))
        _GrantGems(json::Int(data, "gems"), grant);
    if (HasNumber(data, "tickets"))
        _GrantTickets(json::Int(data, "tickets"), grant);
    Profile::ForEachById(json::Member(data, "powerups"),
                         [&](int id, const Json& value) { _GrantPowerup(id, json::AsInt(value), grant); });
    if (HasNumber(data, "points"))
        _GrantAuctionPoints(json::Int(data, "points"), grant);
    // Only the id matters here; the value beside it is not read.
    Profile::ForEachById(json::Member(data, "feature"), [](int id, const Json&) {
        AuctionsManager::self->mFeatures.insert(static_cast<kFeatures>(id));
    });

    // A prestige opens with its heroes; everything else saves them for last.
    Roster& roster = *mPlayer->GetRoster();
    Inventory& inventory = *mPlayer->GetInventory();
    if (source == kRewardSource::Prestige) {
        // A prestige uses the plain chest for both parts, whatever iconID the caller passed.
        roster.SetSoulStonesRewardData(data, showFanfare, source, RewardPopups::kPlainChest);
        inventory.SetRewardData(data, showFanfare, source, RewardPopups::kPlainChest);
    } else {
        inventory.SetRewardData(data, showFanfare, source, iconID);
        roster.SetSoulStonesRewardData(data, showFanfare, source, iconID);
    }
    return true;
}

void UserData::_GrantCurrencies(const Json& amounts, const Grant& grant)
{
    for (const auto& member : amounts.items()) {
        // A key that is not a number falls back to id 0.
        const int id = ParseNumber<int>(member.key()).value_or(0);
        const int amount = json::AsInt(member.value());
        // The balance is read on both sides of AddCurrency, so the popup counts between the stored
        // amounts rather than a sum worked out here.
        const auto before = static_cast<float>(mRemoteCurrencyNetAmounts[id]);
        AddCurrency(id, amount);
        const auto after = static_cast<float>(mRemoteCurrencyNetAmounts[id]);
        RewardPopups::_ChestRewardPopup(
            Resources::Load<Sprite>(Format("Currencies/icon_currency_{0}", id)),
            {Locale::self->GetStringByTag(Format("Currency_{0}_Name", id)), amount, before, after, after},
            grant.chestID);
    }
}

void UserData::_GrantGold(double gold, const Grant& grant)
{
    // Kept before the addition because the popup counts up from it: 100 with a grant of 50 runs
    // from 100 to 150.
    const double before = mGold;
    const std::string text = Format("<sprite=4> {0}", gold);
    mGold += gold;
    SessionMetrics().mXpEarned += gold;
    Log::Info("+Gold " + text);
    // The balance, the session metric and the log are already updated, so turning the fanfare off
    // silences only the display.
    if (!grant.showFanfare)
        return;
    if (grant.FromChest()) {
        // The balance keeps the fraction of the gold; only the count shown in the popup is made
        // whole.
        RewardPopups::_ChestRewardPopup(Resources::Load<Sprite>("UI/Sprites/icon_xporb_03"),
                                        Limitless(Locale::self->GetString(kStrings::XP), ToInt(gold), before, mGold),
                                        grant.chestID);
    } else {
        RewardPopups::ShowGold(text);
    }
}

void UserData::_GrantGems(int gems, const Grant& grant)
{
    const int before = mGems;
    // The player object adds the gems and is told their source; mGems is read again afterwards for
    // the popup's end value.
    mPlayer->AddClientGems(gems, grant.source);
    if (grant.showFanfare) {
        // Gems use the chest popup for every source, with the plain chest standing in when the
        // reward did not come from one.
        RewardPopups::_ChestRewardPopup(Resources::Load<Sprite>("UI/Sprites/icon_gem"),
                                        Limitless(Locale::self->GetString(kStrings::Coins), gems, before, mGems),
                                        grant.FromChest() ? grant.chestID : RewardPopups::kPlainChest);
    }
}

void UserData::_GrantTickets(int tickets, const Grant& grant)
{
    // Must be read before the addition, or the count would start at its own end.
    const int before = mTickets;
    mTickets = Profile::Add(mTickets, tickets);
    if (!grant.showFanfare)
        return;
    if (grant.FromChest()) {
        RewardPopups::_ChestRewardPopup(
            Resources::Load<Sprite>("UI/Sprites/icon_ticket"),
            Limitless(Locale::self->GetString(kStrings::Tickets), tickets, before, mTickets), grant.chestID);
    } else {
        RewardPopups::ShowTickets(tickets);
    }
}

void UserData::_GrantPowerup(int id, int quantity, const Grant& grant)
{
    const int before = QtyPowerup(id);
    // The quantity changes before the design data is looked up, so the player receives it even
    // when the fanfare is off or no powerup is found for the id.
    ModifyPowerupQty(id, quantity);
    const auto powerup = grant.showFanfare ? GameValues::self->GetPowerup(id) : std::nullopt;
    if (!powerup)
        return;
    const std::string name = Locale::self->GetStringByTag(Format("DisplayName_Powerups{0}", id));
    // The name goes by powerup id but the icon by type, so powerups of one type share a picture.
    const SpritePtr icon = SpriteManager::self->GetSprite(Format("UI/Powerups/{0}", powerup->PowerupTypeId));
    if (grant.FromChest())
        RewardPopups::_ChestRewardPowerupPopup(icon, Limitless(name, quantity, before, QtyPowerup(id)), grant.chestID);
    else
        RewardPopups::ShowPowerups(icon, name, quantity);
}

void UserData::_GrantAuctionPoints(int points, const Grant& grant)
{
    // Points are added whatever the fanfare setting, which governs the toast alone.
    ModifyAuctionPoints(points);
    Log::Info(Format("+Auction Points {0}", points));
    if (grant.showFanfare)
        RewardPopups::ShowNotice({.text = Locale::self->GetString(kStrings::Toast_GotAuctionPoints, points)});
}
