/*
 * Turns one hero's level, gear, relics, talents and effects into combat figures, and tracks
 * whether the hero can be upgraded or have an item built. The setters for level, star, scale and
 * soul stones store their value and rerun _CalcCombatStats, which caches the figures that
 * GetFinalStat and GetPower read. The stat tables hold percentage points that become multipliers
 * in GetStatBonus, so a change to a table alone does not reach the cached figures until the next
 * calculation. That calculation also reads the roster's totals and the selected team, so
 * teammates' bonuses count too.
 */
#include "profile/RosterHero.h"

#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "battle/units/UnitData.h"
#include "content/Locale.h"
#include "content/design/ConstValues.h"
#include "content/design/GameValues.h"
#include "content/design/HeroValues.h"
#include "content/design/ItemValues.h"
#include "profile/Inventory.h"
#include "profile/ProfileSupport.h"
#include "profile/RelicsManager.h"
#include "profile/Roster.h"
#include "screens/battle/GamePanel.h"

#include <algorithm>
#include <cmath>

using LocaleIds::kStrings;
using kBonus = Roster::kBonus;

namespace {

// The order must follow kStat, because GetStatName uses the raw number as the index. The list ends
// at TeamDodge (12), so AllStats (13) has no name here.
constexpr std::array kStatNames{
    kStrings::Stat_None,           kStrings::Stat_Passive,     kStrings::Stat_Tap,
    kStrings::Stat_Health,         kStrings::Stat_Regen,       kStrings::Stat_OfflineXP,
    kStrings::Stat_PhysicalResist, kStrings::Stat_MagicResist, kStrings::Stat_Dodge,
    kStrings::Stat_OnlineXP,       kStrings::Stat_TeamPassive, kStrings::Stat_TeamTap,
    kStrings::Stat_TeamDodge,
};

/// The weight of each statistic in a hero's power.
namespace kPowerValues {
constexpr double PassivePower = 2;
constexpr double TapPower = 10;
constexpr double HealthPower = 1;
constexpr double HealthRegenPower = 40;
constexpr double DodgePower = 1;
} // namespace kPowerValues

/// The relic of all statistics spreads its count over the twelve.
constexpr double kAllStatsRelicShare = 0.0833333333333333;

void ShowGreenDot()
{
    if (GamePanel::self)
        GamePanel::self->ShowMenuNotifGreen();
}

bool IsTeamStat(RosterHero::kStat stat)
{
    return stat >= RosterHero::kStat::TeamPassiveDamage && stat <= RosterHero::kStat::TeamDodge;
}

} // namespace

// The star level is read from mDBHero, not from the parameter, which has been moved from by then;
// this needs mDBHero declared before mStarLevel. The combat figures stay 0 until the first
// _CalcCombatStats.
RosterHero::RosterHero(SQL::Heroes hero, Roster& roster, Player& player)
    : mRoster(roster), mPlayer(player), mDBHero(std::move(hero)), mStarLevel(mDBHero.BaseStarLevel)
{
}

std::string RosterHero::DisplayName() const
{
    return Locale::self->GetStringByTag(Format("DisplayName_Heroes{0}", Id()));
}

void RosterHero::RefreshDatabase()
{
    if (auto row = HeroValues::self->Get(mDBHero.Name))
        mDBHero = std::move(*row);
}

void RosterHero::SetLevel(int level)
{
    mLevel = level;
    _CalcCombatStats();
}

void RosterHero::SetStarLevel(int starLevel)
{
    mStarLevel = starLevel;
    _CalcCombatStats();
}

void RosterHero::SetScaleFactor(double factor)
{
    mScaleFactor = factor;
    _CalcCombatStats();
}

void RosterHero::SetSoulStones(int soulStones)
{
    mSoulStones = soulStones;
    _CalcCombatStats();
    CheckUpgrade();
}

void RosterHero::CheckUpgrade()
{
    const int needed = CalcSoulstonesNeeded();
    // A star level that the cost tables do not reach has no price (-1), and so no upgrade to offer.
    mCanUpgrade = needed >= 0 && mSoulStones >= needed;
    if (mCanUpgrade)
        ShowGreenDot();
}

// The cost grows by a constant factor per level: with a base of 10, a growth of 2 and a modifier
// of 1, level 3 costs 10 * 8 = 80.
double RosterHero::CalcNextLevelCost(int currentLevel) const
{
    const double growth = std::pow(double{ConstValues::HeroLevelCost()}, currentLevel);
    return double{ConstValues::HeroBaseCost()} * growth * double{mDBHero.CostModifier};
}

// An unlocked hero is priced for its next star, a locked one by the total for its star level,
// whose table starts at star 1. At star 3 the first reads costs[3] and the second totals[2].
int RosterHero::CalcSoulstonesNeeded() const
{
    if (mIsUnlocked) {
        const auto& costs = GameValues::self->GetStarLevelCosts();
        if (mStarLevel < 0)
            return -1;
        return mStarLevel < std::ssize(costs) ? costs[mStarLevel] : kTopStarCost;
    }
    const auto& totals = GameValues::self->GetStarLevelTotalCosts();
    return mStarLevel >= 1 && mStarLevel <= std::ssize(totals) ? totals[mStarLevel - 1] : -1;
}

int RosterHero::HighestTalent() const
{
    return Roster::GetHighestQualifiedTalent(this);
}

void RosterHero::_CalcCombatStats()
{
    mCombatLevel = mLevel;
    // The roster's totals must exist before `earned` reads them below.
    if (!mRoster.HasTotalHeroLevelsBonuses())
        mRoster.CalcTotalRosterBonuses();

    // The design's figure times the level is a product of floats; the rest is in doubles.
    const auto base = [this](float perLevel) {
        return mScaleFactor * double{perLevel * static_cast<float>(mCombatLevel)};
    };
    const auto earned = [this](kBonus bonus) { return mRoster.GetTotalHeroLevelsBonus(bonus); };
    const RosterTeam& team = *mRoster.GetSelectedTeam();

    // Separate sources multiply: a base of 100 with an own bonus of 1.2 and a team bonus of 1.1,
    // all else at 1, gives 132. Health and regeneration have no team factor.
    mAutoDPS = base(mDBHero.PassiveDamage) * (GetStatBonus(kStat::PassiveDamage) * mPlayer.PassiveModifier()) *
               team.GetStat(kStat::TeamPassiveDamage) * earned(kBonus::PassiveDamage) * earned(kBonus::TeamPassive);
    mTapDamage = base(mDBHero.TapDamage) * GetStatBonus(kStat::TapDamage) * team.GetStat(kStat::TeamTap) *
                 earned(kBonus::TapDamage) * earned(kBonus::TeamTap);
    mHealth = base(mDBHero.Health) * GetStatBonus(kStat::Health) * earned(kBonus::Health);
    mHealthRegen = base(mDBHero.HealthRegen) * GetStatBonus(kStat::HealthRegen) * earned(kBonus::HealthRegen);
    mDodge = base(mDBHero.DodgeRating) * GetStatBonus(kStat::DodgeRating) * team.GetStat(kStat::TeamDodge) *
             earned(kBonus::Dodge) * earned(kBonus::TeamDodge);
}

// Points of one source add up, and the four sources multiply. With 20 passive points, 10 temporary
// points and 50 from gear, the result is 1.3 * 1.5 = 1.95 when relics and talents give nothing.
double RosterHero::GetStatBonus(kStat stat) const
{
    const int id = ToUnderlying(stat);
    if (!IsStat(id))
        return 1;
    const double abilities = 1 + (mPassiveStats[id] + mTempStats[id]) * 0.01;
    const double gear = 1 + mGearStats[id] * 0.01;
    const double relics = 1 + (GetRelicBonus(id) + GetRelicAllStatsBonus()) * 0.01;
    const double talents = 1 + mRoster.GetTalentBonus(stat) + mRoster.GetTalentBonus(kStat::AllStats);
    return abilities * gear * relics * talents;
}

// Goes from the statistic to its boss, and from the boss to the number of relics held; each relic
// is one percentage point. A gap on the way, such as no inventory, gives 0.
double RosterHero::GetRelicBonus(int statId) const
{
    const Inventory* inventory = mPlayer.GetInventory();
    const int* bossId = FindValue(RelicsManager::self->StatIdToBossId(), statId);
    const int* count = inventory && bossId ? FindValue(inventory->Relics(), *bossId) : nullptr;
    return count ? *count : 0;
}

// Twelve such relics add about 12 * 0.0833 = 1 point to a statistic.
double RosterHero::GetRelicAllStatsBonus() const
{
    return GetRelicBonus(ToUnderlying(kStat::AllStats)) * kAllStatsRelicShare;
}

// The first five cases answer figures cached by the last _CalcCombatStats; the others work out a
// multiplier on the spot. None and AllStats fall to 0.
double RosterHero::GetFinalStat(kStat stat) const
{
    const auto boosted = [&](kBonus bonus) { return GetStatBonus(stat) * mRoster.GetTotalHeroLevelsBonus(bonus); };
    switch (stat) {
    case kStat::PassiveDamage: return mAutoDPS;
    case kStat::TapDamage: return mTapDamage;
    case kStat::Health: return mHealth;
    case kStat::HealthRegen: return mHealthRegen;
    case kStat::DodgeRating: return mDodge;
    case kStat::GoldFromIdle: return boosted(kBonus::OfflineExp);
    case kStat::PhysicalResistRating: return boosted(kBonus::PhysicalResist);
    case kStat::MagicResistRating: return boosted(kBonus::MagicResist);
    case kStat::ActiveGoldDrop: return boosted(kBonus::OnlineExp);
    case kStat::TeamPassiveDamage: return boosted(kBonus::TeamPassive);
    case kStat::TeamTap: return boosted(kBonus::TeamTap);
    case kStat::TeamDodge: return boosted(kBonus::TeamDodge);
    default: return 0;
    }
}

double RosterHero::GetPower()
{
    using namespace kPowerValues;
    if (!mRoster.HasTotalHeroLevelsBonuses())
        mRoster.CalcTotalRosterBonuses();
    // Resistances are multipliers, so only the part above 1 counts, and each by half: 1.2 and 1.4
    // give 0.1 + 0.2 + 1 = 1.3. The result scales health and regeneration, not damage or dodge.
    const double resist =
        (GetFinalStat(kStat::PhysicalResistRating) - 1) * 0.5 + (GetFinalStat(kStat::MagicResistRating) - 1) * 0.5 + 1;
    const double offence = mAutoDPS * PassivePower + mTapDamage * TapPower;
    return mDodge * DodgePower +
           (mHealthRegen * HealthRegenPower * resist + (offence + mHealth * HealthPower * resist));
}

kStrings RosterHero::GetStatName(int id)
{
    if (id >= 0 && id < std::ssize(kStatNames))
        return kStatNames[id];
    LogManager::ErrorFormat(LogTypes::Roster, "Unknown stat ID {0}", id);
    return kStrings::Common_Unknown;
}

// Rebuilds the gear points from nothing by adding every set below the tier, so tier 3 gets sets 1
// and 2. Without clearing the table first, earlier sets would count twice.
void RosterHero::SetGearsetTier(int tier)
{
    mGearsetTier = tier;
    mTierGear = {};
    mGearStats = {};
    for (int completed = 1; completed < tier; ++completed) {
        for (const SQL::Items& item : ItemValues::self->GetGearset(mDBHero, completed))
            _ApplyGear(item);
    }
}

void RosterHero::_ApplyGear(const SQL::Items& item)
{
    for (const SQL::ItemStat& stat : ItemValues::self->GetStats(item.Id)) {
        // A number outside kStat would write past the table, so it is skipped.
        if (IsStat(stat.StatId))
            mGearStats[stat.StatId] += stat.Val;
    }
}

bool RosterHero::HasGear(int index) const
{
    return index >= 0 && index < kGearSlots && mTierGear[index];
}

bool RosterHero::AddGear(int index, bool purchased)
{
    if (index < 0 || index >= kGearSlots) {
        LOG_ERROR(Roster, "Tier Gear Index is Out of Range");
        return false;
    }
    // The old state tells whether the slot was new: building it a second time must not add its
    // points again.
    const bool wasBuilt = std::exchange(mTierGear[index], true);
    const auto built = std::ranges::count(mTierGear, true);
    const bool tierUp = built == kGearSlots && mGearsetTier < ItemValues::self->GetGearsetTierCount(mDBHero);
    if (tierUp) {
        // This counts the finished set in full, the new item included, which is why that item is
        // not applied on its own in this case.
        SetGearsetTier(mGearsetTier + 1);
        mRoster.CalcTalentBonuses();
    } else if (!wasBuilt) {
        if (const auto gearset = ItemValues::self->GetGearset(mDBHero, mGearsetTier); index < std::ssize(gearset))
            _ApplyGear(gearset[index]);
    }
    // Raised last, so that listeners see the new state. Three of eight slots report 0.375; a
    // completed tier reports 0, since the next one starts empty.
    if (purchased)
        sOnGearsetPurchase.Raise(*this, index, tierUp ? 0 : static_cast<float>(built) / kGearSlots);
    return tierUp;
}

void RosterHero::SetCanBuildItem(bool can)
{
    mCanBuildItem = can;
    if (can)
        ShowGreenDot();
}

bool RosterHero::_CanCreateGear() const
{
    const Player* player = Profile::LocalPlayer();
    if (!player || !player->GetInventory())
        return false;
    const auto gearset = ItemValues::self->GetGearset(mDBHero, mGearsetTier);
    // The slots index straight into the set, so it must hold exactly eight items.
    if (gearset.size() != kGearSlots)
        return false;
    for (int slot = 0; slot < kGearSlots; ++slot) {
        const auto* fragments = player->GetInventory()->GetGearFragment(gearset[slot].Id);
        if (!mTierGear[slot] && fragments && fragments->Count() >= gearset[slot].Pieces)
            return true;
    }
    return false;
}

void RosterHero::ApplyPassiveStat(const EffectRow& effect)
{
    if (effect.m_Params.empty())
        Log::Warning(Format("{0} ApplyPassiveStat {1} no value", mDBHero.Name, effect.m_EffectStat));
    else
        _ChangePassiveStat(effect, 1, HERE_CALLER);
}

void RosterHero::RemovePassiveStat(const EffectRow& effect)
{
    if (effect.m_Params.empty())
        LOG_WARNING(Roster, "{0}: {1} no value", mDBHero.Name, effect.m_EffectStat);
    else
        _ChangePassiveStat(effect, -1, HERE_CALLER);
}

void RosterHero::_ChangePassiveStat(const EffectRow& effect, double sign, LogCaller caller)
{
    const int id = ToUnderlying(effect.m_EffectStat);
    const auto stat = static_cast<kStat>(id);
    const bool temporary = effect.m_EffectType == EffectType::TemporaryStat;
    if (stat == kStat::None || !IsStat(id) || !(temporary || effect.m_EffectType == EffectType::Stat))
        return;

    // Temporary and lasting points are kept apart so that either table can be cleared on its own.
    // A value that is no number adds 0.
    double& points = (temporary ? mTempStats : mPassiveStats)[id];
    points += sign * ParseNumber<float>(effect.m_Params).value_or(0);
    // The line names the method that was called, not this share of it.
    LogManager::Info(LogTypes::Roster, caller.Name() + '\n' + Format("{0}: {1} {2}\n", mDBHero.Name, stat, points));
    // RosterTeam::GetStat adds up each member's team bonuses, so a temporary one changes the
    // teammates' figures as well. Other changes recalculate this hero alone.
    if (temporary && IsTeamStat(stat))
        mRoster.CalcAllRosterCombatStats();
    else
        _CalcCombatStats();
}

void RosterHero::PrepareForMultiplayer()
{
    // A second call must not replace the real level with a scaled one.
    if (!mSavedLevel)
        mSavedLevel = mLevel;
}

void RosterHero::ReturnToSinglePlayer()
{
    // Takes the saved level and empties it, so a second call changes nothing. The combat level and
    // figures follow only at the next _CalcCombatStats.
    mLevel = std::exchange(mSavedLevel, std::nullopt).value_or(mLevel);
}
