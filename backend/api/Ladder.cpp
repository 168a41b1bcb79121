// The club ladder: clubs gain points from team battles and are ranked within their tier; every week a season ends, each
// club's members are owed a reward by its tier and rank, and the best move up a tier while the last move down.

#include "backend/api/Ladder.h"

#include "backend/Clubs.h"
#include "backend/Rewards.h"
#include "backend/Shared.h"
#include "backend/api/Topics.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "online/wire/Protocols.h"

#include <cmath>

namespace backend {
namespace {

namespace json = engine::json;
using namespace Protocols::MessageServer;

/// Seasons end on Mondays at 10:00 UTC, counted from 2024-01-01.
constexpr std::int64_t kFirstSeasonStart = 1'704'103'200;
constexpr std::int64_t kSeasonLength = 7 * 24 * 3600;
constexpr int kLowestTier = 1;
constexpr int kHighestTier = 9;
/// Ranks up to this move up a tier; ranks from `kDemotedRank` on move down.
constexpr int kPromotedRank = 2;
constexpr int kDemotedRank = 7;
/// The share of its tier's reward that each rank is owed; ranks below the last get the last.
constexpr std::array kRankShares{1.0f, 0.8f, 0.7f, 0.6f, 0.6f, 0.5f, 0.5f, 0.5f};

constexpr const char* kRecord = "ladder";

std::int64_t SeasonOf(std::int64_t unixSeconds)
{
    return (unixSeconds - kFirstSeasonStart) / kSeasonLength;
}

std::int64_t SeasonEnd(std::int64_t season)
{
    return kFirstSeasonStart + (season + 1) * kSeasonLength;
}

struct Standing {
    int club = 0;
    int points = 0;
    int tier = 0;
    int rank = 0;
};

/// The clubs of one tier, best first, with dense ranks.
std::vector<Standing> Bracket(Realm& realm, int tier)
{
    std::vector<Standing> bracket;
    for (const Club& club : realm.clubs.All()) {
        if (club.tier == tier)
            bracket.push_back({club.id, club.ladderPoints, tier});
    }
    std::ranges::stable_sort(bracket, std::greater(), &Standing::points);
    for (std::size_t i = 0; i < bracket.size(); ++i) {
        const bool tied = i > 0 && bracket[i].points == bracket[i - 1].points;
        bracket[i].rank = i == 0 ? 1 : bracket[i - 1].rank + (tied ? 0 : 1);
    }
    return bracket;
}

void PushToClub(Realm& realm, int club, const Message& message)
{
    for (const std::uint32_t member : ClubMembers(realm, club))
        realm.push(member, message);
}

Message Brackets(std::int64_t season)
{
    return std::move(Message(SV_BRACKETS).WriteTimestamp(SeasonEnd(season)));
}

/// What a club's members are owed for the season: the tier's gems and soulstones, by the rank's share.
Json SeasonReward(Realm& realm, const Standing& standing)
{
    const float share = kRankShares.at(std::min<std::size_t>(standing.rank, kRankShares.size()) - 1);
    Json rewards = Json::object();
    for (const auto& row :
         realm.design.Query<SQL::TierRewards>("SELECT * FROM tier_rewards WHERE tier_id = ?;", {standing.tier})) {
        const int quantity = static_cast<int>(std::floor(static_cast<float>(row.Quantity) * share));
        if (static_cast<RewardType>(row.RewardTypeId) == RewardType::Gems)
            rewards["gems"] = json::Int(rewards, "gems") + quantity;
        else if (static_cast<RewardType>(row.RewardTypeId) == RewardType::HeroSoulstones)
            rewards["soulstones"][std::to_string(row.ResourceId)] = quantity;
    }
    return {{"rewards", rewards}, {"bonus", Json::object()}, {"rank", standing.rank}};
}

void Reward(Realm& realm, const Standing& standing)
{
    const Json reward = SeasonReward(realm, standing);
    const std::string rewards = json::Dump({{"ladder_rewards", Envelope(reward)}});
    for (const std::uint32_t member : ClubMembers(realm, standing.club)) {
        // An older reward that was never claimed gives way to the newer one.
        EditMember(realm, member, [&](Account& account) { account.topics["ladder"]["reward"] = reward; });
        realm.push(member, Message(SV_SEASON_END));
        realm.push(member, Message(SV_SEASON_REWARDS)
                               .WriteString(rewards)
                               .WriteByte(static_cast<std::uint8_t>(std::min(standing.rank, 255)))
                               .WriteByte(static_cast<std::uint8_t>(standing.tier)));
    }
}

int NextTier(const Standing& standing)
{
    if (standing.rank <= kPromotedRank && standing.points > 0)
        return std::min(standing.tier + 1, kHighestTier);
    return standing.rank >= kDemotedRank ? std::max(standing.tier - 1, kLowestTier) : standing.tier;
}

/// Rewards the clubs that scored in the season, moves them between tiers and starts the next season at 0 points.
void EndSeason(Realm& realm, Shared& ladder, std::int64_t next)
{
    std::vector<Standing> everyone;
    for (int tier = kLowestTier; tier <= kHighestTier; ++tier)
        std::ranges::copy(Bracket(realm, tier), std::back_inserter(everyone));
    for (const Standing& standing : everyone) {
        if (standing.points > 0)
            Reward(realm, standing);
        realm.clubs.SetStanding(standing.club, 0, NextTier(standing));
    }
    (*ladder)["season"] = next;
    ladder.Save();
    engine::Log::Info(engine::Format("Ladder: season {0} has begun", next));
    for (const Standing& standing : everyone) {
        PushToClub(realm, standing.club, Message(SV_SEASON_START).WriteVarUlong(static_cast<std::uint64_t>(next)));
        PushToClub(realm, standing.club, Brackets(next));
    }
}

/// A club that has scored for the first time enters the ladder in the lowest tier.
void EnterNewcomers(Realm& realm, std::int64_t season)
{
    for (const Club& club : realm.clubs.All()) {
        if (club.tier == 0 && club.ladderPoints > 0) {
            realm.clubs.SetStanding(club.id, club.ladderPoints, kLowestTier);
            PushToClub(realm, club.id, Brackets(season));
        }
    }
}

void Tick(Realm& realm, engine::DateTime now)
{
    Shared ladder(realm, kRecord);
    const std::int64_t season = SeasonOf(now.UnixSeconds());
    if (!(*ladder)["season"].is_number()) {
        (*ladder)["season"] = season;
        ladder.Save();
    } else if (json::Long(*ladder, "season") < season) {
        EndSeason(realm, ladder, season);
    }
    EnterNewcomers(realm, season);
}

/// The clubs of the tier that the club is in, or would enter.
Json Rows(Realm& realm, int clubId)
{
    Json rows = Json::array();
    const std::optional<Club> club = realm.clubs.Find(clubId);
    for (const Standing& standing : Bracket(realm, std::max(club ? club->tier : 0, kLowestTier)))
        rows.push_back({{"id", std::to_string(standing.club)},
                        {"name", ClubName(realm, standing.club)},
                        {"points", standing.points}});
    return rows;
}

void WriteLoginData(Visit& visit, Json& data)
{
    const int club = ClubOf(visit.realm, visit.account);
    if (const Json& reward = json::Member(json::Object(visit.account.topics, "ladder"), "reward"); reward.is_object())
        data["ladder_rewards"] = Envelope(reward);
    if (club == 0)
        return;
    data["ladder"] = Envelope(Rows(visit.realm, club));
    if (Json* guild = json::Has(data, "guild") ? &data["guild"]["data"] : nullptr; guild && guild->is_object())
        (*guild)["s"] = SeasonEnd(SeasonOf(visit.Seconds()));
}

Json Claim(Call& call)
{
    Json& kept = call.account.topics["ladder"];
    const Json reward = json::Member(kept, "reward");
    Require(reward.is_object(), ApiError::NotAvailable);
    kept.erase("reward");
    const Json& granted = json::Member(reward, "rewards");
    Rewards rewards(call);
    rewards.Grant(RewardType::Gems, json::Int(granted, "gems"));
    for (const auto& [hero, count] : json::Object(granted, "soulstones").items())
        rewards.Grant(RewardType::HeroSoulstones, json::AsInt(count), Call::ToInt(hero));
    return rewards.Object();
}

} // namespace

void AddLadderPoints(Realm& realm, int club, const std::map<std::uint32_t, int>& pointsByMember)
{
    if (club == 0)
        return;
    realm.clubs.AddPoints(club, pointsByMember, 0);
    EnterNewcomers(realm, SeasonOf(engine::Time::UtcNow().UnixSeconds()));
}

void SetLadderStanding(Realm& realm, int club, int points, int tier)
{
    realm.clubs.SetStanding(club, points, tier);
}

void AddLadder(Api& api)
{
    api.OnLoginData(WriteLoginData);
    api.OnTick(Tick);
    api.Get("ladder-guild-list", [](Call& call) { return Rows(call.realm, ClubOf(call.realm, call.account)); });
    api.Get("ladder-redeem-reward", Claim);
}

} // namespace backend
