// The bonuses that the whole roster earns: by its total of hero levels, and by its heroes' talents.

#include "profile/Roster.h"

#include "battle/flow/Player.h"
#include "battle/units/Numeric.h"
#include "content/Locale.h"
#include "multiplayer/NetMan.h"
#include "profile/ProfileSupport.h"
#include "profile/RewardPopups.h"

#include <algorithm>
#include <cmath>

using LocaleIds::kStrings;

namespace {

// Indexed by Roster::kBonus, so the order must match that enum: AllExp is 6, and entry 6 is its
// name.
constexpr std::array<kStrings, Roster::kBonusCount> mBonusInfo{
    kStrings::Stat_Tap,
    kStrings::Stat_Health,
    kStrings::Stat_OnlineXP,
    kStrings::Stat_Dodge,
    kStrings::Stat_PhysicalResist,
    kStrings::Stat_MagicResist,
    kStrings::Stat_AllXP,
    kStrings::Stat_TeamDodge,
    kStrings::Stat_Passive,
    kStrings::Stat_OfflineXP,
    kStrings::Stat_TeamPassive,
    kStrings::Stat_TeamTap,
    kStrings::Stat_Regen,
    kStrings::Stat_All,
};

// Repeated awards compound: two give 1.44. Roster::kCycleBonus states the same step as a
// percentage for display, so the two must change together.
constexpr double kBonusFactor = 1.2;
constexpr int kStats = ToUnderlying(Roster::kBonus::Stats);
constexpr int kAllExp = ToUnderlying(Roster::kBonus::AllExp);

/// Talent n takes n stars and gear tier n + 4; the last tier is enough for any.
constexpr int kTalentTierLead = 4;
constexpr int kLastGearTier = 9;

/// How far a total of levels has come. Each cycle awards every kind of bonus once, and costs more than the one before.
struct BonusProgress {
    int cycles = 0;
    // From 0 to 13. Kinds below this number have already been awarded in the current cycle.
    int earnedInCycle = 0;
    int levelsPerBonus = Roster::kLevelsPerBonus;
    // The total of levels, counted from zero, at which the next bonus falls due.
    int nextBonusAt = 0;

    // A total of 400 pays for one full cycle of 14 * 25 = 350 and leaves 50. The step is now 30,
    // so one more bonus is earned, 20 levels count towards the next, and that one comes at 400 +
    // 30 - 20 = 410. A negative total is treated as 0.
    explicit BonusProgress(int totalLevels)
    {
        int left = std::max(totalLevels, 0);
        while (left >= Roster::kBonusCount * levelsPerBonus) {
            left -= Roster::kBonusCount * levelsPerBonus;
            levelsPerBonus += Roster::kLevelIncreasePerCycle;
            ++cycles;
        }
        earnedInCycle = left / levelsPerBonus;
        nextBonusAt = Profile::Add(std::max(totalLevels, 0), levelsPerBonus - left % levelsPerBonus);
    }

    int Count() const { return cycles * Roster::kBonusCount + earnedInCycle; }

    /// The multiplier that one kind has earned by itself.
    double Earned(int kind) const
    {
        // A cycle awards the kinds in enum order, so those before earnedInCycle are one power
        // ahead. At a total of 400, kind 0 has 1.2 squared and the others have 1.2.
        const double gain = std::pow(kBonusFactor, kind < earnedInCycle ? cycles + 1 : cycles) - 1;
        return gain + 1;
    }

    /// The same with the combined kinds folded in: all statistics into every other kind, all gold into both kinds of
    /// gold.
    double Multiplier(int kind) const
    {
        // The combined kinds report their own figure alone. At a total of 400, tap damage gets 1.2
        // * 1.44 = 1.728, and OnlineExp gets 1.2 for AllExp, 1.2 for Stats and 1.2 of its own,
        // also 1.728.
        if (kind == kStats || kind == kAllExp)
            return Earned(kind);
        const auto bonus = static_cast<Roster::kBonus>(kind);
        const bool isGold = bonus == Roster::kBonus::OnlineExp || bonus == Roster::kBonus::OfflineExp;
        return (isGold ? Earned(kAllExp) : 1) * Earned(kStats) * Earned(kind);
    }
};

int SumOver(const std::vector<RosterHero*>& heroes, int (RosterHero::*level)() const)
{
    int sum = 0;
    for (const RosterHero* hero : heroes)
        sum = Profile::Add(sum, (hero->*level)());
    return sum;
}

} // namespace

// CalcTotalRosterBonuses and BonusLevelCheck both take their total from here, so what is announced
// agrees with what is applied.
int Roster::CalcRosterTotalUnlockedHeroLevels() const
{
    return SumOver(mUnlockedHeroes, &Hero::CombatLevel);
}

int Roster::CalcRosterHighestPowerLevel() const
{
    return SumOver(mUnlockedHeroes, &Hero::HighestLevel);
}

void Roster::CalcTotalRosterBonuses(int totalHeroLevels)
{
    const BonusProgress progress(totalHeroLevels != 0 ? totalHeroLevels : CalcRosterTotalUnlockedHeroLevels());
    mLevelsPerBonus = progress.levelsPerBonus;
    mNextLevelBonus = progress.nextBonusAt;
    mTHLBonusCount = progress.Count();

    BonusTable bonuses;
    for (int kind = 0; kind < kBonusCount; ++kind)
        bonuses[kind] = progress.Multiplier(kind);
    // Most level gains fall between two bonuses and leave the table as it was, which spares
    // recalculating every hero. The three counters above are set first because the next bonus can
    // move even then. On the first call the optional is empty and never equal.
    if (mTotalHeroLevelsBonuses == bonuses)
        return;
    // Stored before the recalculation, so that whatever reads GetTotalHeroLevelsBonus during it
    // gets the new figures.
    mTotalHeroLevelsBonuses = bonuses;
    CalcAllRosterCombatStats();
    if (NetMan::self && NetMan::self->IsServer())
        mPlayer.GearChanged();
}

double Roster::GetTotalHeroLevelsBonus(kBonus bonus) const
{
    // Until the first calculation the multiplier is a neutral 1.
    return mTotalHeroLevelsBonuses ? mTotalHeroLevelsBonuses->at(ToUnderlying(bonus)) : 1;
}

// The index counts bonuses over all cycles, not kinds: 15 is the second bonus of the second cycle
// and wraps to kind 1, Health.
std::string Roster::GetBonusString(int index)
{
    return Format("+{0}% {1}", kCycleBonus, Locale::self->GetString(mBonusInfo.at(index % kBonusCount)));
}

std::vector<std::string> Roster::GetAllBonuses() const
{
    const std::string highlight = "<color=#FFCF43FF>";
    std::vector<std::string> texts;
    for (int kind = 0; kind < kBonusCount; ++kind) {
        const std::string name = Locale::self->GetString(mBonusInfo[kind]);
        const std::string value =
            Format("+{0}%", Numeric::Format(GetTotalHeroLevelsBonus(static_cast<kBonus>(kind)) * 100 - 100));
        // Each goes to the front, name and value together. AllExp comes first in the loop and
        // Stats last, so the list ends up as Stats, AllExp, then the rest in enum order.
        if (kind == kStats || kind == kAllExp)
            texts.insert(texts.begin(), {highlight + name, highlight + value});
        else
            texts.insert(texts.end(), {"<color=#B6AAE7FF>" + name, value});
    }
    return texts;
}

// Open one at a time: the flag is not a count, so an inner batch would end the waiting for the
// outer one too. The roster must outlive the batch.
Roster::BonusNoticeBatch::BonusNoticeBatch(Roster& roster) : mRoster(roster)
{
    mRoster.mIsBatchingNotices = true;
}

Roster::BonusNoticeBatch::~BonusNoticeBatch()
{
    // Cleared before the check, which would otherwise just hold the notice back again.
    mRoster.mIsBatchingNotices = false;
    if (const auto held = std::exchange(mRoster.mHeldNoticePower, std::nullopt))
        mRoster.BonusLevelCheck(*held);
}

void Roster::BonusLevelCheck(int oldPower) const
{
    if (mIsBatchingNotices) {
        // Keeps the lowest starting point. Checks held from 340 and then 360 leave 340; if the
        // total is 400 when the batch ends, the toast covers bonuses 13 and 14, Stats and
        // TapDamage.
        mHeldNoticePower = std::min(mHeldNoticePower.value_or(oldPower), oldPower);
        return;
    }
    const int first = BonusProgress(oldPower).Count();
    const int earned = BonusProgress(CalcRosterTotalUnlockedHeroLevels()).Count();
    // Also covers a total that has fallen, which announces nothing.
    if (first >= earned)
        return;
    // One toast for all that a purchase earns, each kind once with its count: spending a fortune at once would
    // otherwise queue a toast for minutes.
    std::vector<int> counts(kBonusCount);
    std::vector<int> kinds;
    // Going from 13 bonuses to 28 visits indexes 13 to 27. Kind 13 comes up twice but is listed
    // once, at its first index, so the toast shows it with x2, then the kinds of 14 and 15, then
    // the dots.
    for (int index = first; index < earned; ++index) {
        if (counts[index % kBonusCount]++ == 0)
            kinds.push_back(index);
    }
    // As many as the toast has room for; the heroes screen lists them all.
    constexpr std::size_t kShown = 3;
    std::string text;
    for (std::size_t shown = 0; shown < std::min(kinds.size(), kShown); ++shown) {
        const int count = counts[kinds[shown] % kBonusCount];
        text += (text.empty() ? "" : ", ") + GetBonusString(kinds[shown]) + (count > 1 ? Format(" x{0}", count) : "");
    }
    if (kinds.size() > kShown)
        text += ", ...";
    RewardPopups::ShowNotice({.text = text, .ignoreTime = 0.5f});
}

// With 5 stars, tier 6 allows talent 2, tier 3 allows none, and tier 9 allows all 5. Below the
// last tier the lower of stars and gear decides.
int Roster::GetHighestQualifiedTalent(const Hero* hero)
{
    const int tier = hero->GearsetTier();
    const int talent = tier == kLastGearTier ? hero->StarLevel() : std::min(hero->StarLevel(), tier - kTalentTierLead);
    return std::max(talent, 0);
}

void Roster::CalcTalentBonuses()
{
    // Rebuilt from zero, so it can be called repeatedly, and heroes that are no longer unlocked
    // drop out.
    mTalentBonuses = {};
    for (const Hero* hero : mUnlockedHeroes) {
        const int trait = hero->Values().TraitStatId;
        // A hero earns every talent up to its highest, not just that one. Talents 1, 2 and 3 give
        // 0.4, 0.8 and 1.6, so talent 3 brings 2.8 in all.
        for (int talent = GetHighestQualifiedTalent(hero); talent >= 1; --talent) {
            const double bonus = double{std::pow(2.0f, static_cast<float>(talent - 1))} * 10 * 0.04;
            mTalentBonuses[ToUnderlying(Hero::kStat::AllStats)] += bonus;
            // A trait that is no valid stat would index outside the table; such a hero adds to
            // AllStats only.
            if (Hero::IsStat(trait))
                mTalentBonuses[trait] += bonus;
        }
    }
    Log::Info("Good Job :)");
}

double Roster::GetTalentBonus(Hero::kStat stat) const
{
    // These bonuses are sums, so the neutral answer for an unknown stat is 0, unlike the 1 of the
    // level multipliers.
    return Hero::IsStat(ToUnderlying(stat)) ? mTalentBonuses[ToUnderlying(stat)] : 0;
}

void Roster::CalcAllRosterCombatStats()
{
    // Locked heroes are included, so their figures are current as well.
    for (Hero* hero : mHeroes)
        hero->_CalcCombatStats();
}
