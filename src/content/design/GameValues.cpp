/*
 * Answers the game's questions about chests, calendars, events, powerups, prices and icons with
 * SQL on the design database, and keeps the player's name in a raw and a filtered form. The row
 * lookups hold on to nothing, while the star level costs are read once and cached until Init
 * clears them. Two kinds of day are in use: the guild chest and boss schedule follow the UTC date,
 * but the login calendar and events turn over at kDayStartHour. Init has to run before
 * SetUsername, which needs the filter fetched there.
 */
#include "content/design/GameValues.h"

#include "app/Game.h"
#include "content/design/SQLiteService.h"
#include "profile/UserData.h"
#include "ui/text/TextFilters.h"

#include <numeric>

REGISTER_COMPONENT(GameValues);

namespace {

using Db = SQLiteService;

/// The UTC hour at which the game's day turns over.
constexpr int kDayStartHour = 10;
// Today is included, so the offsets run from 0 to 6.
constexpr int kScheduleDays = 7;

// The tables store dates as text in this form. Year first and zero-padded, they sort as text in
// date order ("09" comes before "10"), which the range test in GetRunningEvent depends on.
std::string DayOf(DateTime time)
{
    return time.ToString("yyyy-MM-dd");
}

} // namespace

void GameValues::Camera::Bind(Fields& f)
{
    f("m_DeadZone", m_DeadZone);
    f("m_DigLookAhead", m_DigLookAhead);
    f("m_DigZoom", m_DigZoom);
    f("m_BuildZoom", m_BuildZoom);
    f("m_CombatLookAhead", m_CombatLookAhead);
    f("m_CombatZoomMin", m_CombatZoomMin);
    f("m_CombatZoomMax", m_CombatZoomMax);
    f("m_ZoomSpeed", m_ZoomSpeed);
    f("m_SeekPercent", m_SeekPercent);
    f("m_ShakeScale", m_ShakeScale);
    f("m_ShakeFreq", m_ShakeFreq);
}

// Only these four members are handed to the fields; session values such as m_APIToken and m_UserID
// are left untouched.
void GameValues::Bind(Fields& f)
{
    f("m_PrestigeRound", m_PrestigeRound);
    f("m_MusicDisable", m_MusicDisable);
    f("m_DebugBoss", m_DebugBoss);
    f("m_Camera", m_Camera);
}

void GameValues::Init()
{
    self = this;
    // TextFilters::self must already be set at this point. SetUsername uses the pointer without a
    // check.
    mNameFilter = TextFilters::self->GetFilter<BadWordFilter>(TextFilters::kChatFilter);
    // The design database has just been opened, and after a content reload its star levels may cost otherwise.
    mStarLevelCosts.clear();
    // Both lists must be emptied together: CacheStarLevelCosts tests only the first but appends to
    // both, so totals left here would stay in front of the new ones.
    mStarLevelTotalCosts.clear();
}

void GameValues::SetUsername(std::string name)
{
    // The argument is moved from here on, so the filter below reads the member instead.
    mUnfilteredUsername = std::move(name);
    mFilteredUsername = mNameFilter->Filter(mUnfilteredUsername);
}

std::optional<SQL::Chests> GameValues::GetChest(int chestId) const
{
    // A locked chest is found too; only the list queries test the lock.
    return Db::QueryFirst<SQL::Chests>("SELECT * FROM chests WHERE id IS ?;", {chestId});
}

std::vector<SQL::Chests> GameValues::GetEnabledChests() const
{
    return Db::Query<SQL::Chests>("SELECT * FROM chests WHERE locked IS 0;");
}

std::vector<SQL::Chests> GameValues::GetCurrentChests() const
{
    const int round = Game::self->GetUserData()->HighestPrestigeRound();
    // Both bounds are inclusive and each needs the round bound once: a chest with min 100 and max
    // 200 is offered at 100 and at 200, but not at 201.
    return Db::Query<SQL::Chests>("SELECT * FROM chests WHERE locked IS 0 AND min <= ? AND max >= ?;", {round, round});
}

std::vector<SQL::ChestRewards> GameValues::GetChestRewards(int chestId) const
{
    return Db::Query<SQL::ChestRewards>("SELECT * FROM chest_rewards WHERE chest_id IS ?;", {chestId});
}

std::vector<SQL::Chests> GameValues::GetStepGachaChests() const
{
    // The set is fixed by these ids, so another chest joins it only by an edit here. Locked ones
    // are returned as well.
    return Db::Query<SQL::Chests>("SELECT * FROM chests WHERE id IN ( 30, 31, 32, 33, 34, 35, 36 );");
}

std::vector<SQL::BulkChests> GameValues::GetBulkChests() const
{
    return Db::Query<SQL::BulkChests>("SELECT * FROM bulk_chests;");
}

std::optional<SQL::BulkChestRewards> GameValues::GetBulkChestReward(int bulkChestId) const
{
    return Db::QueryFirst<SQL::BulkChestRewards>("SELECT * FROM bulk_chest_rewards WHERE bulk_chest_id IS ?;",
                                                 {bulkChestId});
}

std::optional<SQL::PurchasableStepRewards> GameValues::GetPurchasableReward(int id) const
{
    // The id is that of the product. Rewards belong to steps and steps to products, hence the two
    // joins; a product without a step or a reward gives an empty result.
    return Db::QueryFirst<SQL::PurchasableStepRewards>(
        "SELECT * FROM purchasable_step_rewards "
        "INNER JOIN purchasable_steps ON purchasable_steps.id == purchasable_step_rewards.step_id "
        "INNER JOIN purchasables ON purchasables.id == purchasable_steps.purchasable_id "
        "WHERE purchasables.id = ?",
        {id});
}

std::optional<SQL::GuildChestCalendar> GameValues::GetTodayGuildChestCalendarEvents() const
{
    return Db::QueryFirst<SQL::GuildChestCalendar>("SELECT * FROM guild_chest_calendar WHERE date = ?;",
                                                   {DayOf(Time::UtcNow())});
}

std::optional<SQL::GuildChests> GameValues::GetTodayGuildChest() const
{
    const auto today = GetTodayGuildChestCalendarEvents();
    if (!today) {
        Log::Warning("No calendar events");
        return std::nullopt;
    }
    // The calendar only names a chest, which must also be enabled. A disabled one gives an empty
    // result without the warning above.
    return Db::QueryFirst<SQL::GuildChests>("SELECT * FROM guild_chests WHERE enabled AND id = ?;",
                                            {today->ResourceId});
}

std::vector<SQL::GuildChestRewards> GameValues::GetGuildChestRewards(int chest_id) const
{
    return Db::Query<SQL::GuildChestRewards>("SELECT * FROM guild_chest_rewards WHERE guild_chest_id = ?;", {chest_id});
}

// Because days without a row leave no gap, an index is not a day offset: if today has no boss,
// element 0 belongs to a later day. Tell the days apart by the row's Date.
std::vector<SQL::MultiplayerBossSchedule> GameValues::GetBossSchedule() const
{
    // Read once, so that midnight passing during the loop cannot skip or repeat a day.
    const DateTime now = Time::UtcNow();
    std::vector<SQL::MultiplayerBossSchedule> schedule;
    for (int day = 0; day < kScheduleDays; ++day) {
        if (auto row = Db::QueryFirst<SQL::MultiplayerBossSchedule>(
                "SELECT * FROM multiplayer_boss_schedule WHERE date = ?;", {DayOf(now.AddDays(day))}))
            schedule.push_back(std::move(*row));
    }
    return schedule;
}

std::optional<SQL::LoginIncentives> GameValues::_GetCurrentDailyIncentive() const
{
    // Moving the clock back ten hours makes the month change at 10:00 UTC. At 09:59 on the first
    // this is 23:59 on the last day of the previous month, so the old calendar still applies; at
    // 10:00 it is midnight on the first.
    const DateTime gameDay = Time::UtcNow().AddHours(-kDayStartHour);
    return Db::QueryFirst<SQL::LoginIncentives>("SELECT * FROM login_incentives WHERE start_date = ?;",
                                                {DayOf(DateTime::From(gameDay.Year(), gameDay.Month(), 1))});
}

std::vector<SQL::LoginIncentiveRewards> GameValues::GetDailyRewardSchedule() const
{
    const auto calendar = _GetCurrentDailyIncentive();
    if (!calendar)
        return {};
    return Db::Query<SQL::LoginIncentiveRewards>("SELECT * FROM login_incentive_rewards WHERE login_incentive_id = ?;",
                                                 {calendar->Id});
}

std::vector<SQL::Occasions> GameValues::GetRunningEvent() const
{
    // The date and the hour below come from this one reading, so they cannot disagree around
    // midnight.
    const DateTime now = Time::UtcNow();
    const std::string today = DayOf(now);
    const auto occasion =
        Db::QueryFirst<SQL::Occasions>("SELECT * FROM occasions WHERE start <= ? AND end >= ?;", {today, today});
    if (!occasion)
        return {};

    const bool dayHasTurned = now.Hour() >= kDayStartHour;
    // The query matched whole days, so the hour matters only on the first and last. An event from
    // the 3rd to the 5th is off at 09:59 on the 3rd and on from 10:00, runs all of the 4th, and
    // ends at 10:00 on the 5th.
    const bool runs = occasion->End == today ? !dayHasTurned : occasion->Start != today || dayHasTurned;
    return runs ? std::vector{*occasion} : std::vector<SQL::Occasions>();
}

std::optional<SQL::Occasions> GameValues::GetEvent(int id) const
{
    return Db::QueryFirst<SQL::Occasions>("SELECT * FROM occasions WHERE id = ?;", {id});
}

std::vector<SQL::Trunks> GameValues::GetEventTrunks(int occasionID) const
{
    return Db::Query<SQL::Trunks>("SELECT * FROM trunks WHERE occasion_id = ?;", {occasionID});
}

std::vector<SQL::TrunkFixedRewards> GameValues::GetTrunkFixedRewards(int trunkID) const
{
    return Db::Query<SQL::TrunkFixedRewards>("SELECT * FROM trunk_fixed_rewards WHERE trunk_id = ?;", {trunkID});
}

std::vector<SQL::Powerups> GameValues::GetPowerups(bool onlyGachas) const
{
    // Sorting by type and then price puts the cheapest powerup of each type first within its
    // group.
    return Db::Query<SQL::Powerups>(
        onlyGachas ? "SELECT * FROM powerups WHERE enabled AND fairy_tier = 2 ORDER BY powerup_type_id ASC, price ASC;"
                   : "SELECT * FROM powerups WHERE enabled ORDER BY powerup_type_id ASC, price ASC;");
}

std::optional<SQL::Powerups> GameValues::GetPowerup(int id) const
{
    return Db::QueryFirst<SQL::Powerups>("SELECT * FROM powerups WHERE enabled AND id = ?;", {id});
}

// The ad flag selects fairy tier 2, otherwise 1. The premium condition lets everything through
// when its parameter is true; includePremium has no effect without an ad.
std::optional<SQL::Powerups> GameValues::GetFairyReward(bool ad, bool includePremium) const
{
    // Only enabled powerups are drawn: a disabled one could not be granted, since GetPowerup does not find it.
    return Db::QueryFirst<SQL::Powerups>("SELECT *, RANDOM() * fairy_weight AS weight FROM powerups "
                                         "WHERE fairy_tier = ? AND (? OR NOT premium) AND enabled "
                                         "ORDER BY weight DESC LIMIT 1;",
                                         {ad ? 2 : 1, ad && includePremium});
}

std::vector<SQL::TierRewards> GameValues::GetLadderRewards(int tierID) const
{
    return Db::Query<SQL::TierRewards>("SELECT * FROM tier_rewards WHERE tier_id = ?;", {tierID});
}

std::vector<SQL::Tiers> GameValues::GetTiers() const
{
    return Db::Query<SQL::Tiers>("SELECT * FROM tiers ORDER BY division_id ASC, hierarchy DESC;");
}

// The list's size less one is the number of tickets on offer. At VIP 1, rolls of 2 tickets at 10
// (level 0), 3 at 20 (level 1) and 1 at 50 (level 2) give 0, 10, 10, 20, 20, 20, so the third
// ticket costs 20. Sorting by VIP level decides which prices are used first.
std::vector<int> GameValues::GetTicketPrices() const
{
    const int vipLevel = Game::self->GetUserData()->AccountVIP();
    std::vector<int> prices{0};
    for (const auto& roll : Db::Query<SQL::TicketRolls>("SELECT * FROM ticket_rolls ORDER BY vip_level ASC;")) {
        if (roll.VipLevel <= vipLevel)
            std::fill_n(std::back_inserter(prices), roll.Quantity, roll.Cost);
    }
    return prices;
}

std::vector<SQL::BossVipBonuses> GameValues::GetBossVIPBonuses(int bossId, int clubVIPLevel) const
{
    // The join is there to check the boss's mode: a boss of another mode yields no rows. Bonuses
    // of lower VIP levels are returned along with those of the given one.
    return Db::Query<SQL::BossVipBonuses>(
        "SELECT * FROM boss_vip_bonuses INNER JOIN bosses ON bosses.id = boss_vip_bonuses.boss_id "
        "WHERE bosses.id = ? AND bosses.mode = 1 AND boss_vip_bonuses.vip_level <= ?;",
        {bossId, clubVIPLevel});
}

std::vector<SQL::Icons> GameValues::GetAccountIcons() const
{
    return Db::Query<SQL::Icons>("SELECT * FROM icons WHERE enabled = 1;");
}

std::optional<SQL::Icons> GameValues::GetDefaultIcon(bool isRandom) const
{
    return Db::QueryFirst<SQL::Icons>(
        isRandom ? "SELECT * FROM icons WHERE enabled = 1 AND special = 0 ORDER BY RANDOM() LIMIT 1;"
                 : "SELECT * FROM icons WHERE enabled = 1 AND special = 0 LIMIT 1;");
}

bool GameValues::IsIconEnabled(std::uint64_t id) const
{
    return Db::Scalar("SELECT COUNT(*) FROM icons WHERE enabled = 1 AND id = ?", {static_cast<std::int32_t>(id)}) > 0;
}

// The reference is to the cache itself, so after Init clears it a kept reference shows an empty
// list until one of the two getters is called again.
const std::vector<int>& GameValues::GetStarLevelCosts()
{
    CacheStarLevelCosts();
    return mStarLevelCosts;
}

const std::vector<int>& GameValues::GetStarLevelTotalCosts()
{
    CacheStarLevelCosts();
    return mStarLevelTotalCosts;
}

void GameValues::CacheStarLevelCosts()
{
    if (!mStarLevelCosts.empty())
        return;
    for (const auto& step : Db::Query<SQL::StarLevels>("SELECT * FROM star_levels;"))
        mStarLevelCosts.push_back(step.Cost);
    // Each total adds up the costs so far: costs 10, 20, 50 give totals 10, 30, 80, so reaching
    // star level 3 from none takes element 2, which is 80.
    std::partial_sum(mStarLevelCosts.begin(), mStarLevelCosts.end(), std::back_inserter(mStarLevelTotalCosts));
}
