/*
 * Turns a game server's report of a finished match into rewards. SettleMatch runs
 * RewardParticipants in one transaction, which reads the report for each participant, raises the
 * boss level and opens a crate after a victory, and saves the account. The ladder points gathered
 * on the way go to the owner's club at the end. Only after the transaction is an owner without a
 * reward told of the tickets left. The small accessors keep the club and the boss levels in the
 * account's topics.
 */
#include "backend/lobby/Match.h"

#include "backend/Clubs.h"
#include "backend/Rewards.h"
#include "backend/api/Currencies.h"
#include "backend/api/Ladder.h"
#include "content/design/BossTiers.h"
#include "engine/core/Math.h"
#include "online/wire/Protocols.h"

namespace backend {
namespace {

namespace json = engine::json;

constexpr int kDefeatPoints = 1;
// Goes into the owner's record only; the points for the club are read before it is added and do
// not include it.
constexpr int kHostBonus = 2;

// The two levels serve different ends: rewardLevel chooses the crate, beatenLevel moves the
// account's progress.
struct Outcome {
    bool victory = false;
    int rewardLevel = 0;
    int beatenLevel = 0;
    std::set<std::uint32_t> departed;
};

Outcome ReadOutcome(const Call& call, const Match& match)
{
    const auto number = [&call](std::string_view name) { return Call::ToInt(call.Field(name).value_or("")); };
    // A report about another boss than the one this match was started for is refused before
    // anything is paid.
    Require(number("boss_id") == match.bossId, ApiError::Invalid);
    Outcome outcome{.victory = number("outcome") == 1, .rewardLevel = number("boss_level")};
    // A report without a progression level counts as beating the level at which the match began.
    outcome.beatenLevel = call.Field("progression_level") ? number("progression_level") : match.level;
    for (const auto& [index, account] : call.Indexed("disconnects"))
        outcome.departed.insert(Call::ToInt(account));
    return outcome;
}

/// A crate's relic row that names no relic stands for the relic of the crate's own boss.
template <class Row>
Row WithOwnRelic(Row row, int bossRelic)
{
    if (static_cast<RewardType>(row.RewardTypeId) == RewardType::BossRelics && row.ResourceId == 0)
        row.ResourceId = bossRelic;
    return row;
}

Json OpenCrate(Visit& visit, int bossId, int rewardLevel)
{
    // Takes the highest crate tier that does not exceed the level's own. If a boss has crates of
    // tiers 1, 2 and 4 and the level is of tier 3, the crate of tier 2 opens.
    const int crate = static_cast<int>(
        visit.design.ExecuteScalar("SELECT id FROM crates WHERE boss_id = ? AND tier <= ? ORDER BY tier DESC;",
                                   {bossId, BossTierOf(rewardLevel)}));
    const auto boss = visit.design.Find<SQL::Bosses>(bossId);
    const int relic = boss ? boss->RelicId : 0;
    Rewards rewards(visit);
    int points = 0;
    for (const auto& row :
         visit.design.Query<SQL::CrateFixedRewards>("SELECT * FROM crate_fixed_rewards WHERE crate_id = ?;", {crate})) {
        rewards.GrantRow(WithOwnRelic(row, relic), row.Quantity);
        // Ladder points are granted like any other row and also summed, because the club's share
        // is worked out from this total.
        if (static_cast<RewardType>(row.RewardTypeId) == RewardType::LadderPoints)
            points += row.Quantity;
    }
    // These rows give a rolled amount from 1 up to their maximum, unlike the fixed ones above.
    for (const auto& row :
         visit.design.Query<SQL::CrateRewards>("SELECT * FROM crate_rewards WHERE crate_id = ?;", {crate}))
        rewards.GrantRow(WithOwnRelic(row, relic), visit.realm.Roll(1, row.Max));
    // RewardParticipants reads this key back, as it does the one in a defeat's record.
    rewards.Object()["points"] = points;
    return rewards.Object();
}

Json Reward(Visit& visit, int bossId, const Outcome& outcome)
{
    // A defeat leaves the boss level as it is and opens no crate.
    if (!outcome.victory)
        return {{"points", kDefeatPoints}};
    // Progress never moves back: with 10 as the next level, beating level 10 gives 11, while
    // beating level 3 leaves 10. Adding 1.0 makes the sum a double, so the largest int does not
    // overflow before the conversion.
    const int nextLevel = std::max(NextBossLevel(visit.account, bossId), engine::ToInt(outcome.beatenLevel + 1.0));
    visit.account.topics["bossLevels"][std::to_string(bossId)] = nextLevel;
    return OpenCrate(visit, bossId, outcome.rewardLevel);
}

Json RewardParticipants(Realm& realm, const Match& match, const HttpCall& report)
{
    Json data = Json::object();
    int club = 0;
    std::map<std::uint32_t, int> ladderPoints;
    for (const Match::Participant& participant : match.participants) {
        // A working copy: nothing done to it lasts without the Save at the end of the loop.
        Account account = realm.accounts.Find(participant.account).value();
        Call call{{realm, realm.design, account, engine::Time::UtcNow()}, report};
        const Outcome outcome = ReadOutcome(call, match);
        // Compares addresses, which works because the loop variable is a reference into the list.
        const bool isOwner = &participant == &match.participants.front();
        if (isOwner) {
            // The ticket is due whether the match was won, lost or left by its owner, and the
            // count stops at zero.
            account.tickets = std::max(account.tickets - 1, 0);
            club = ClubOf(realm, account);
        }
        // Whoever left gets no entry in the answer, and TellAnAbsentOwner relies on that gap.
        if (!outcome.departed.contains(account.id)) {
            Json& record = data[std::to_string(account.id)] = Reward(call, match.bossId, outcome);
            ladderPoints[account.id] = json::Int(record, "points");
            if (isOwner && outcome.victory)
                record["host_bonus"] = kHostBonus;
            if (outcome.victory)
                EarnForDeed(call, isOwner ? Deed::TeamBattleHosted : Deed::TeamBattleWon, record);
        }
        // Saved for the departed too, since an owner who left has still paid the ticket.
        realm.accounts.Save(account);
    }
    // The points of everyone who stayed go to the club in which the lobby was opened.
    AddLadderPoints(realm, club, ladderPoints);
    return data;
}

/// The owner's game takes its ticket when the reward reaches it. An owner who has left the match gets no reward, and
/// its game, maybe restarted meanwhile, hears of the ticket from the message server.
void TellAnAbsentOwner(Realm& realm, const Match& match, const Json& rewards)
{
    if (match.participants.empty() || !realm.push)
        return;
    const std::uint32_t owner = match.participants.front().account;
    // An entry means that the owner stayed, so the reward itself will bring the news.
    if (json::Has(rewards, std::to_string(owner)))
        return;
    // Read again from the accounts, so the count is the one saved after the ticket was taken.
    const int tickets = realm.accounts.Find(owner).value().tickets;
    realm.push(owner, Message(Protocols::MessageServer::SV_TICKETS).WriteVarUlong(static_cast<std::uint64_t>(tickets)));
}

} // namespace

int ClubOf(const Account& account)
{
    return json::Int(account.topics, "club");
}

void SetClub(Account& account, int clubId)
{
    account.topics["club"] = clubId;
}

int NextBossLevel(const Account& account, int bossId)
{
    // A boss without a stored level starts at 1.
    return std::max(json::Int(json::Object(account.topics, "bossLevels"), std::to_string(bossId)), 1);
}

HttpAnswer SettleMatch(Realm& realm, const Match& match, const HttpCall& report)
{
    try {
        Json data;
        realm.accounts.Database().RunInTransaction([&] { data = RewardParticipants(realm, match, report); });
        // Comes after the transaction, so the owner is not told of a ticket count that was never
        // stored.
        TellAnAbsentOwner(realm, match, data);
        return {200, json::Dump(Envelope(std::move(data)))};
    } catch (const Refusal&) {
        // Only a Refusal becomes this answer; other exceptions pass on to the caller.
        return {422, "{}"};
    }
}

} // namespace backend
