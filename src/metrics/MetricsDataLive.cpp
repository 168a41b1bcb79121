// The figures that a send reads from the running game instead of from the counters.

#include "metrics/MetricsData.h"

#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "content/design/GameValues.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "platform/Preferences.h"
#include "profile/Inventory.h"
#include "profile/ProfileSupport.h"
#include "profile/QuestManager.h"
#include "profile/Roster.h"
#include "profile/UserData.h"

#include <algorithm>

namespace {

// Runs a getter on the local account and turns its result into an int, so a bool arrives as 0 or
// 1. Without an account the getter is not run and the figure is -1, which keeps "unknown" apart
// from a real 0 or false.
template <class Read>
int FromAccount(Read read)
{
    UserData* account = MetricsData::GetUserData();
    return account ? static_cast<int>(read(*account)) : -1;
}

// Null has two causes that callers can't tell apart: there is no local roster, or the roster has
// no hero with this id.
const RosterHero* FindHero(int id)
{
    const Roster* roster = MetricsData::GetLocalPlayerRoster();
    return roster ? roster->GetHero(id) : nullptr;
}

/// None outside a battle.
std::optional<bool> HasReachedPrestigeRound()
{
    // The account is not used here, but it is part of the check so that callers with a value in
    // hand may dereference GetUserData() without a test of their own. Drop it and those callers
    // lose their null guard.
    if (!Level::self || !GameValues::self || !MetricsData::GetUserData())
        return std::nullopt;
    // One is added to the level's round before the comparison. With a prestige round of 100, a
    // Round() of 99 gives 100 >= 100 and counts as reached, while 98 does not.
    return Level::self->Round() + 1 >= GameValues::self->m_PrestigeRound;
}

} // namespace

UserData* MetricsData::GetUserData()
{
    return Profile::LocalAccount();
}

Player* MetricsData::GetLocalPlayer()
{
    return Profile::LocalPlayer();
}

Roster* MetricsData::GetLocalPlayerRoster()
{
    // A null result covers both a missing player and a player without a roster, so callers test
    // only the roster.
    return GetLocalPlayer() ? GetLocalPlayer()->GetRoster() : nullptr;
}

void MetricsData::SetDidPlayerLoginAfterFirstSupercharge()
{
    // Without an account the field keeps its earlier value. With one it becomes 0 for a prestige
    // count of 0 or 1, and 1 from a count of 2 upwards.
    if (const UserData* account = GetUserData())
        mDidLoginAfterFirstSupercharge = account->PrestigeCount() > 1 ? 1 : 0;
}

void MetricsData::CalculateItemCounts()
{
    // Starts from an empty map because SendEvents calls this once for each collector; without the
    // clear, the second collector would see every sum doubled. It comes before the inventory test,
    // so a missing inventory leaves no old figures behind.
    mItemFragmentCountsByRarity.clear();
    const Inventory* inventory = GetLocalPlayer() ? GetLocalPlayer()->GetInventory() : nullptr;
    if (!inventory)
        return;
    // The figure is the design's number of fragments that make each item the player has fragments of, not the
    // number held.
    for (const auto& fragments : inventory->GearFragmentsSortedByRarity()) {
        // Entries without a positive piece count add no key, so a rarity missing from the map
        // means zero.
        if (fragments.Pieces() > 0) {
            // The subscript creates a missing rarity at 0, and later items of that rarity add to
            // it. Two items of one rarity that need 20 and 30 pieces give 50.
            int& pieces = mItemFragmentCountsByRarity[fragments.Rarity()];
            pieces = Profile::Add(pieces, fragments.Pieces());
        }
    }
}

// The id is unsigned, so the unknown value is the largest 32-bit number, 4294967295, which has the
// same bits as the -1 used by the other figures.
std::uint32_t MetricsData::GetUserID()
{
    return GameValues::self ? GameValues::self->m_UserID : std::numeric_limits<std::uint32_t>::max();
}

std::string MetricsData::GetDeviceID()
{
    // The text form of the -1 that the numeric figures use for an unknown value.
    return GameValues::self ? GameValues::self->m_DeviceID : "-1";
}

DateTime MetricsData::GetSessionEndTime()
{
    return Time::UtcNow();
}

// Measured against the UTC clock at the moment of the call, so two calls in one send may differ
// slightly. It is -1 when GameValues does not exist.
double MetricsData::AccountAgeInMilliseconds()
{
    return GameValues::self ? (Time::UtcNow() - GameValues::self->m_RegistrationDate).TotalMilliseconds() : -1;
}

int MetricsData::IsPlayerCOPPA()
{
    // Three results are possible: 1 for restricted, 0 for not restricted, and -1 when GameValues
    // does not exist.
    return GameValues::self ? int{GameValues::self->m_IsCoppaRestricted} : -1;
}

// Gives Round() as the level reports it, without the one that HasReachedPrestigeRound adds.
// Outside a battle it is -1.
int MetricsData::GetEndingRoundNumber()
{
    return Level::self ? Level::self->Round() : -1;
}

// Available means that the round is reached and the account's lock time has passed. It is -1, not
// 0, when the round can't be judged at all.
int MetricsData::IsSuperchargeAvailable()
{
    const auto reached = HasReachedPrestigeRound();
    return reached ? int{*reached && GetUserData()->PrestigeLock() < Time::UtcNow()} : -1;
}

double MetricsData::GetTimeUntilPrestige()
{
    // Folds "can't be judged" and "round not reached" into one -1, so 0 is left to mean that only
    // the lock mattered and it has run out.
    if (!HasReachedPrestigeRound().value_or(false))
        return -1;
    // A lock that ended in the past gives a negative span, which would look like the -1 above, so
    // it is raised to 0. A lock ending in 90 seconds gives 90000.
    return std::max((GetUserData()->PrestigeLock() - Time::UtcNow()).TotalMilliseconds(), 0.0);
}

double MetricsData::GetTeamPower()
{
    return GetLocalPlayer() ? GetLocalPlayer()->GetTeamPowerLevel() : -1;
}

int MetricsData::GetCurrentPowerupQuantity(int id)
{
    return FromAccount([id](UserData& account) { return account.QtyPowerup(id); });
}

int MetricsData::GetCurrentGemCount()
{
    return FromAccount([](UserData& account) { return account.Gems(); });
}

int MetricsData::GetAccountVIP()
{
    return FromAccount([](UserData& account) { return account.AccountVIP(); });
}

int MetricsData::GetAllTimeMaxRound()
{
    return FromAccount([](UserData& account) { return account.HighestRound(); });
}

int MetricsData::GetTotalSupercharges()
{
    return FromAccount([](UserData& account) { return account.PrestigeCount(); });
}

int MetricsData::GetRemainingTickets()
{
    return FromAccount([](UserData& account) { return account.Tickets(); });
}

int MetricsData::GetTicketCap()
{
    return FromAccount([](UserData& account) { return account.TicketCap(); });
}

int MetricsData::IsPlayerSubscriber()
{
    return FromAccount([](UserData& account) { return account.Subscribed(); });
}

int MetricsData::GetClaimableAchievementCount()
{
    return FromAccount([](UserData& account) { return account.FinishedAchievements(0); });
}

// Membership is judged by whether the account has a guild name, the same test that
// GetPlayerClubRank uses.
int MetricsData::IsPlayerInClub()
{
    return FromAccount([](UserData& account) { return account.GuildName().has_value(); });
}

int MetricsData::GetPlayerClubRank()
{
    // An account without a guild reports rank 0 and does not ask for GuildRank(); -1 remains for a
    // missing account.
    return FromAccount([](UserData& account) { return account.GuildName() ? account.GuildRank() : 0; });
}

int MetricsData::GetClubTournamentTier()
{
    return FromAccount([](UserData& account) { return account.GuildTier(); });
}

int MetricsData::GetClubVIP()
{
    return FromAccount([](UserData& account) { return account.GuildVIPRank(); });
}

int MetricsData::GetCurrentTournamentRank()
{
    // Here -1 covers both a missing account and an account without a ladder entry.
    return FromAccount([](UserData& account) { return account.PlayerLadder() ? account.PlayerLadder()->mRank : -1; });
}

std::string MetricsData::GetClubID()
{
    // A missing account, a missing guild id and an empty guild id all become the empty string
    // first, so the one test below maps them all to "-1".
    const std::string id = GetUserData() ? GetUserData()->GuildID().value_or("") : "";
    return id.empty() ? "-1" : id;
}

int MetricsData::GetClaimableQuestCount()
{
    return QuestManager::self->CurrentQuests().FinishedQuests(0);
}

// A positive boss id from the matchmaker wins. Zero or less counts as no selection, and the id
// held by the message client is used in its place.
int MetricsData::GetCurrentBossID()
{
    if (!MatchmakerClient::self)
        return -1;
    const int selected = MatchmakerClient::self->CurrentBossId();
    return selected > 0 ? selected : static_cast<int>(MessageClient::self->MpBossID());
}

int MetricsData::GetUnlockedHeroesCount()
{
    return GetLocalPlayerRoster() ? GetLocalPlayerRoster()->UnlockedHeroesCount() : -1;
}

// Counts unlocked heroes whose tier equals the given one, not those at or above it. A missing
// roster gives 0 here, unlike the -1 of GetUnlockedHeroesCount.
int MetricsData::GetNumberOfHeroesInGearset(int gearsetTier)
{
    const Roster* roster = GetLocalPlayerRoster();
    return roster
               ? static_cast<int>(std::ranges::count(roster->UnlockedHeroes(), gearsetTier, &RosterHero::GearsetTier))
               : 0;
}

// Each step passes a null on to the next, so no roster, no selected team and an empty slot all end
// in -1.
int MetricsData::GetTeamHeroID(int index)
{
    const Roster* roster = GetLocalPlayerRoster();
    const Roster::Team* team = roster ? roster->GetSelectedTeam() : nullptr;
    const RosterHero* hero = team ? team->GetHero(index) : nullptr;
    return hero ? hero->Id() : -1;
}

// A locked hero reports 0 whatever its StarLevel() says, and -1 means that the hero was not found.
int MetricsData::GetHeroStarStatus(int id)
{
    const RosterHero* hero = FindHero(id);
    if (!hero)
        return -1;
    return hero->IsUnlocked() ? hero->StarLevel() : 0;
}

// Does not look at whether the hero is unlocked, so fragments gathered for a locked hero are
// reported too.
int MetricsData::GetHeroFragments(int id)
{
    const RosterHero* hero = FindHero(id);
    return hero ? hero->SoulStones() : -1;
}

// Passes 1 as the fallback, as the other notification and text effect settings do. The key must
// match the one under which the setting is stored.
int MetricsData::IsFreeCaseNotifEnabled()
{
    return platform::Preferences::GetInt("FreePullNotif", 1);
}

int MetricsData::IsSeasonEndNotifEnabled()
{
    return platform::Preferences::GetInt("SeasonEndNotif", 1);
}

int MetricsData::IsClubPlaytimeNotifEnabled()
{
    return platform::Preferences::GetInt("PlaytimeNotif", 1);
}

int MetricsData::IsPrestigeNotifEnabled()
{
    return platform::Preferences::GetInt("PrestigeLockNotif", 1);
}

int MetricsData::IsAuctionNotifEnabled()
{
    return platform::Preferences::GetInt("AuctionCooldownNotif", 1);
}

// Music and sound effects pass 0 as the fallback, unlike the other settings read here.
int MetricsData::IsMusicEnabled()
{
    return platform::Preferences::GetInt("Music", 0);
}

int MetricsData::IsSfxEnabled()
{
    return platform::Preferences::GetInt("SoundEffects", 0);
}

int MetricsData::IsTeamTextFxEnabled()
{
    return platform::Preferences::GetInt("TeamText", 1);
}

int MetricsData::IsEnemyTextFxEnabled()
{
    return platform::Preferences::GetInt("EnemyText", 1);
}

int MetricsData::IsTapTextFxEnabled()
{
    return platform::Preferences::GetInt("TapText", 1);
}
