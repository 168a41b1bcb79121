// The account record's club state: membership, members and the ladder.

#include "profile/UserData.h"

#include "app/LocalNotificationManager.h"
#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Player.h"
#include "clubs/CreateGuildMemberOperation.h"
#include "clubs/GuildsManager.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "profile/RewardPopups.h"
#include "profile/Roster.h"
#include "screens/battle/GamePanel.h"
#include "screens/clubs/SocialPanel.h"

#include <algorithm>
#include <tuple>

using Profile::Add;
using Profile::HasNumber;
using Profile::HasValue;

namespace {

// Kept apart from the member rows, so an account can be marked online before its row exists.
// CreateGuildMemberOperation and AddGuildMember look here when they add one.
std::set<std::uint64_t>& OnlineMembers()
{
    return Quorvane::Guilds::GuildsManager::self->mGuildMembersOnline;
}

DateTime NextPlaytime(int utcHour)
{
    const DateTime now = Time::UtcNow();
    // The hour itself already counts as past. For a play hour of 18, the result at 17:59 is today
    // at 18:00, and at 18:00 it is tomorrow at 18:00.
    return now.Date().AddDays(now.Hour() < utcHour ? 0 : 1).AddHours(utcHour);
}

/// The club's play hour, language and join mode, where the club object has them.
void ReadGuildSettings(UserData& account, const Json& guild)
{
    if (HasNumber(guild, "playtime")) {
        account.SetGuildPlaytimeIndex(json::Int(guild, "playtime"));
        // The index must be set first, since the next play time is worked out from the value read
        // back from the account.
        account.SetGuildPlaytime(NextPlaytime(account.GuildPlaytimeIndex()));
    }
    // A missing language or join mode falls back to the account's present value, so an incomplete
    // club object does not reset them.
    account.SetGuildLanguageID(json::Int(guild, "language_id", account.GuildLanguageID()));
    account.SetGuildJoinMode(json::Int(guild, "join_mode", account.GuildJoinMode()));
}

UserData::GuildMember ReadMember(const Json& row)
{
    // The online mark is not part of the row. CreateGuildMemberOperation sets it once the row is
    // in the map.
    return {.mUsername = json::String(row, "username"),
            .mRank = static_cast<std::uint8_t>(json::Int(row, "rank")),
            .mPoints = json::Int(row, "points"),
            .mIconID = json::ULong(row, "icon_id"),
            .mAccountVip = static_cast<std::uint32_t>(json::ULong(row, "vip")),
            .mLastCheckin = json::Long(row, "last")};
}

UserData::GuildMember ReadFormerMember(const Json& row)
{
    // Former members keep just a name and an icon, with icon 1 when the row has none.
    return {.mUsername = json::String(row, "username"), .mIconID = json::ULong(row, "icon_id", 1)};
}

/// The member of a season reward, with a warning when it is missing.
const Json& ExpectedMember(const Json& data, std::string_view key)
{
    // The result may lie inside `data`, which therefore has to outlive it.
    const Json& member = json::Member(data, key);
    if (member.is_null())
        Log::Warning(Format("No {0} field", key));
    return member;
}

/// The same, with its value in the log.
const Json& NotedMember(const Json& data, std::string_view key)
{
    const Json& member = ExpectedMember(data, key);
    if (!member.is_null())
        Log::Info(Format("{0}: {1}", key, json::Dump(member)));
    return member;
}

} // namespace

void CreateGuildMemberOperation::Execute()
{
    // Set before anything else, so the operation also counts as done when the account is gone and
    // it returns early.
    mIsDone = true;
    // The target list belongs to the account, so it must not be touched before this check.
    if (!mAccount)
        return;
    mMember.mUsername = UserData::FilterName(mMember.mUsername);
    // A row that is already there stays, so a queued list does not overwrite a member that live
    // news has added in the meantime.
    mListToAdd.try_emplace(mId, mMember);
    // The player counts as online without any news. This comes after the row is added, because
    // GuildMemberOnline marks the row that it finds.
    if (mId == GameValues::self->m_UserID || OnlineMembers().contains(mId))
        mAccount->GuildMemberOnline(mId, true);
}

void GuildMembersAddedOperation::Execute()
{
    mIsDone = true;
    SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerLobbyUpdate);
    SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerUpdateGuild);
}

void UserData::_ReadGuild(const Json& data)
{
    // The club is cleared first, so an answer without one leaves the account outside any club.
    SetGuildName(std::nullopt);
    mGuildID.reset();
    mGuildRank = 0;
    if (HasValue(data, "guild_join"))
        mGuildJoinCooldown = 0;

    const Json& guild = json::Member(json::Member(data, "guild"), "data");
    const auto name = json::AsString(json::Member(guild, "name"));
    const auto id = json::AsString(json::Member(guild, "id"));
    // Both the name and the id are needed. Without them the club's earlier points, tier and
    // message stay as they were, and no members are queued.
    if (!name || !id)
        return;
    SetGuildName(name);
    mGuildID = id;
    mGuildLadderPoints = json::Int(guild, "points", mGuildLadderPoints);
    mGuildRank = json::Int(guild, "rank");
    SetGuildVipPoints(json::Int(guild, "vip_points", mGuildVipPoints));
    // Read after SetGuildVipPoints, which works out the rank from the points.
    SessionMetrics().mStartingClubVIP = mGuildVipRank;
    mGuildTier = json::Int(guild, "tier_id", mGuildTier);
    if (HasNumber(guild, "s"))
        SetGuildSeasonTimer(json::Long(guild, "s"));
    ReadGuildSettings(*this, guild);
    if (auto motd = json::AsString(json::Member(guild, "motd")))
        mGuildMessageOfTheDay = std::move(motd);

    // The club object brings its member rows with it, so the list counts as fetched without a
    // request of its own.
    mHasMemberList = true;
    _PopulateGuildMemberList(guild);
    // The ladder comes after the club's id and points: SetLadderData finds the player's club by
    // that id and puts the ladder's points in place of those read above.
    if (HasValue(data, "ladder"))
        SetLadderData(json::Member(json::Member(data, "ladder"), "data"));
}

void UserData::SetGuildID(std::optional<std::string> id)
{
    // Another club has another ladder: the next pull must not be held back.
    mLadderPullTimer = Time::UtcNow().AddMinutes(-2);
    mGuildID = std::move(id);
}

void UserData::SetGuildName(std::optional<std::string> name)
{
    // The filtered name is made first, because the next line moves the original away. No name
    // clears both.
    mFilteredGuildName = name ? std::optional(FilterName(*name)) : std::nullopt;
    mUnfilteredGuildName = std::move(name);
}

void UserData::SetGuildPlaytime(DateTime next)
{
    // The club's play hour comes round every day.
    LocalNotificationManager::self->Reschedule(next, LocalNotificationAndroid::kClubBattle,
                                               {LocalNotificationAndroid::Day});
    mGuildPlaytime = next;
}

void UserData::SetGuildSeasonTimer(std::int64_t unixSeconds)
{
    LocalNotificationManager::self->Reschedule(_UnixTimeStampToDateTime(unixSeconds),
                                               LocalNotificationAndroid::kSeasonEnd);
    mGuildSeasonTime = unixSeconds;
}

void UserData::SetGuildVipPoints(int points)
{
    // The rank and the points beyond it are worked out together with each change of the points, so
    // the three fields agree as long as changes go through here.
    const auto [level, beyond] = Profile::StandingIn(mGuildVIPlvls, points);
    mGuildVipPoints = points;
    mGuildVipRank = level;
    mGuildVipPointsSinceLast = beyond;
}

int UserData::GuildVipPointsForNext() const
{
    // At the highest level there is no next one, and the result is -1. The check also keeps the
    // index below inside the table.
    if (mGuildVipRank == std::ssize(mGuildVIPlvls))
        return -1;
    // The table holds running totals, so the result is the whole span of the present level, not
    // what is still missing. With levels at 100 and 250, rank 0 gives 100 and rank 1 gives 150.
    return mGuildVIPlvls[mGuildVipRank] - (mGuildVipRank > 0 ? mGuildVIPlvls[mGuildVipRank - 1] : 0);
}

void UserData::LeftGuild()
{
    ClearLadderData();
    // Going through the setter, not just resetting the id, moves the ladder timer back, so the
    // next club's ladder can be pulled at once.
    SetGuildID(std::nullopt);
    SetGuildName(std::nullopt);
    mGuildRank = 0;
    mGuildMessageOfTheDay.reset();
    ClearMemberList();
    // The applications were to the club that is left: kept, they would show in the next club's requests and be
    // answered there.
    mGuildApplicationsData.clear();
    mNeedsToPullApplications = true;
    ClearAuctions();
    // The clients and the game panel may not exist at this moment, so each is checked before use.
    if (MessageClient::self)
        MessageClient::self->ClearGuildMessages();
    if (MatchmakerClient::self)
        MatchmakerClient::self->ClearLobbies();
    if (GamePanel::self)
        GamePanel::self->ShowClubDot();
    ++SessionMetrics().mLeftAClub;
}

void UserData::SetGuildInvitesData(const Json& invites)
{
    mGuildInvitesData = std::make_shared<const Json>(invites);
    mNeedsToPullInvites = false;
}

void UserData::SetGuildApplicationsData(Applications applications)
{
    mGuildApplicationsData = std::move(applications);
    mNeedsToPullApplications = false;
}

std::vector<std::pair<std::uint64_t, UserData::GuildMember>> UserData::GuildMembersSorted() const
{
    // The rows are copied, so the result is a snapshot that later member news does not change.
    std::vector<std::pair<std::uint64_t, GuildMember>> sorted(mGuildMembers.begin(), mGuildMembers.end());
    // Descending; names last, in the fixed collation, so that every player sees one order.
    std::ranges::sort(sorted, [](const auto& x, const auto& y) {
        const auto keys = [](const GuildMember& member) {
            // Online members come first, then the higher rank, more points and the latest
            // check-in. An online member of rank 1 therefore stands above an offline one of rank
            // 5.
            return std::tuple(member.mIsOnline, member.mRank, member.mPoints, member.mLastCheckin);
        };
        if (keys(x.second) != keys(y.second))
            return keys(x.second) > keys(y.second);
        // Equal names give false both ways, as the sort demands of its comparison.
        return std::is_gt(CompareText(x.second.mUsername, y.second.mUsername));
    });
    return sorted;
}

const UserData::GuildMember* UserData::GetGuildMember(std::uint64_t id) const
{
    // Current members win over former ones, so someone who has come back is shown with the current
    // row. The pointer leads into the account's own map and must not be kept past a removal.
    const GuildMember* member = FindValue(mGuildMembers, id);
    return member ? member : FindValue(mFormerMembers, id);
}

std::string UserData::GuildMemberUsername(std::uint64_t id) const
{
    const GuildMember* member = GetGuildMember(id);
    // An unknown sender still gets a readable, translated name.
    return member ? member->mUsername : Locale::self->GetString(LocaleIds::kStrings::Multiplayer_Clubmate);
}

void UserData::PullMemberList()
{
    // Raised before the answer is in, so the list counts as fetched while the request runs.
    // _OnGuildListWeb lowers it again on failure.
    mHasMemberList = true;
    WebAPI::self->GuildList(Guard(this, &UserData::_OnGuildListWeb));
}

void UserData::_OnGuildListWeb(const WebRequest& request)
{
    if (request.IsOK()) {
        // A club joined live is told of by the join news, which leaves out its settings; its list brings them.
        ReadGuildSettings(*this, request.GetJSONData());
        // The tier moves when the club enters the ladder or a season ends, which the list tells of.
        mGuildTier = json::Int(request.GetJSONData(), "tier_id", mGuildTier);
        SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerUpdateGuild);
        // This only queues the rows. The screen is told again by GuildMembersAddedOperation when
        // they are in.
        _PopulateGuildMemberList(request.GetJSONData());
        return;
    }
    Log::Warning(request.IsUnauthorized() ? "Guild List failed: unauthorized" : "Guild List failed");
    mHasMemberList = false;
}

void UserData::_PopulateGuildMemberList(const Json& data)
{
    // Each row is turned into a member right away, while the JSON is at hand; the operation
    // carries the finished value and a reference to its target map.
    const auto queueRows = [&](std::string_view list, MemberMap& target, GuildMember (*read)(const Json&)) {
        for (const Json& row : json::Array(json::Member(data, list), "data")) {
            // A row without an account id names nobody, and would otherwise stand for account 0.
            if (HasNumber(row, "id"))
                OperationsManager::self->Enqueue<CreateGuildMemberOperation>(*this, target, json::ULong(row, "id"),
                                                                             read(row));
        }
    };
    queueRows("members", mGuildMembers, ReadMember);
    queueRows("former", mFormerMembers, ReadFormerMember);
    SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerLobbyUpdate);
    // Queued after both lists, so that its redraw follows the rows.
    OperationsManager::self->Enqueue<GuildMembersAddedOperation>();
}

void UserData::AddGuildMember(std::uint64_t accountID, std::uint64_t iconID, std::uint8_t rank,
                              const std::string& username, std::uint32_t accountVip, std::uint32_t guildVip,
                              std::int64_t lastLogin)
{
    // Unlike a queued row, this replaces one that is already there, and the member starts with 0
    // points and offline. The next lines put the online mark right if the account is already known
    // to be online.
    mGuildMembers[accountID] = {FilterName(username), rank, 0, false, iconID, accountVip, guildVip, lastLogin};
    if (OnlineMembers().contains(accountID))
        GuildMemberOnline(accountID, true);
}

void UserData::RemoveGuildMember(std::uint64_t id)
{
    if (!mGuildMembers.contains(id)) {
        LOG_INFO(Guilds, "Member does not exist in the dictionary of guild members");
        return;
    }
    // This must happen before the copy, so that the former member's row is kept as offline.
    if (OnlineMembers().contains(id))
        GuildMemberOnline(id, false);
    // The row moves to the former members, so GetGuildMember can still name whoever left.
    mFormerMembers[id] = mGuildMembers.at(id);
    mGuildMembers.erase(id);
}

void UserData::ChangeGuildMemberRank(std::uint64_t id, std::uint8_t rank)
{
    if (GuildMember* member = FindValue(mGuildMembers, id))
        member->mRank = rank;
}

void UserData::GuildMemberOnline(std::uint64_t id, bool isOnline)
{
    if (isOnline)
        OnlineMembers().insert(id);
    else
        OnlineMembers().erase(id);
    int& highest = SessionMetrics().mClubHighestOnlinePlayerCount;
    // The highest count is taken after the change, and someone going offline cannot lower it.
    highest = std::max(highest, static_cast<int>(OnlineMembers().size()));
    // An account without a row is still noted in the set above, and its row gets the mark when it
    // is added.
    if (GuildMember* member = FindValue(mGuildMembers, id))
        member->mIsOnline = isOnline;
}

void UserData::UpdateGuildMemberPoints(const std::map<std::uint32_t, int>& updates)
{
    // The values are changes, not totals: a member with 120 points and an update of 15 ends at
    // 135. Former members are updated as well, and ids in neither list are passed over.
    for (const auto& [id, change] : updates) {
        for (MemberMap* members : {&mGuildMembers, &mFormerMembers}) {
            if (GuildMember* member = FindValue(*members, std::uint64_t{id}))
                member->mPoints = Add(member->mPoints, change);
        }
    }
}

void UserData::ClearGuildMembersOnline()
{
    OnlineMembers().clear();
}

void UserData::ClearMemberList()
{
    // The online set is left alone here; ClearGuildMembersOnline empties it.
    mGuildMembers.clear();
    mFormerMembers.clear();
}

void UserData::SetLadderData(const Json& rows)
{
    ClearLadderData();
    // The time is noted even if the rows turn out not to be an array, in which case the ladder
    // stays empty.
    mLadderPullTimer = Time::UtcNow();
    if (!rows.is_array())
        return;
    for (const Json& row : rows) {
        mLadderList.push_back({json::String(row, "name"), json::Int(row, "points"), 0, json::String(row, "id")});
        // The test for a club of one's own matters: without it, a row lacking an id would equal
        // the missing club id and pass for the player's club.
        if (mGuildID && json::AsString(json::Member(row, "id")) == mGuildID) {
            // A copy, which the sort below does not move. That is why its rank has to be filled in
            // separately.
            mLadderForPlayer = mLadderList.back();
            mGuildLadderPoints = mLadderList.back().mPoints;
        }
    }

    std::ranges::stable_sort(mLadderList, std::greater(), &GuildLadder::mPoints);
    const GuildLadder* above = nullptr;
    for (GuildLadder& club : mLadderList) {
        // Clubs with equal points share a rank, and the next lower one follows without a gap: 900,
        // 700, 700 and 500 points give ranks 1, 2, 2 and 3.
        club.mRank = !above ? 1 : above->mRank + (club.mPoints < above->mPoints ? 1 : 0);
        // Comparing the points is enough to find the player's rank, since equal points mean equal
        // rank.
        if (mLadderForPlayer && mLadderForPlayer->mPoints == club.mPoints)
            mLadderForPlayer->mRank = club.mRank;
        above = &club;
    }
}

void UserData::ClearLadderData()
{
    mLadderList.clear();
    mLadderForPlayer.reset();
}

void UserData::SetLadderRewardData(const Json& data)
{
    mLadderData = std::make_shared<const Json>(data);
    // Data without rewards does not take back a reward already noted. ParseLadderRewardData lowers
    // the flag.
    mHasLadderReward |= HasValue(data, "rewards");
}

int UserData::GetLadderRank() const
{
    // The result is -1 when no reward waits, and also when the data has no usable rank.
    return mHasLadderReward && mLadderData ? json::AsInt(ExpectedMember(*mLadderData, "rank"), -1) : -1;
}

void UserData::ParseLadderRewardData()
{
    mHasLadderReward = false;
    // Taking the data off the account means a second call finds none and pays nothing. The local
    // pointer keeps the JSON alive for the references taken from it below.
    const JsonPtr data = std::exchange(mLadderData, nullptr);
    if (!data) {
        Log::Warning("No ladder data");
        return;
    }
    const Json& rewards = ExpectedMember(*data, "rewards");
    const Json& bonus = NotedMember(*data, "bonus");
    const Json& rank = NotedMember(*data, "rank");
    // The data is used up by now, so a reward without its rewards member is dropped and no popup
    // appears.
    if (rewards.is_null())
        return;

    if (HasNumber(rewards, "gems")) {
        AddGems(json::Int(rewards, "gems"), kRewardSource::Ladder);
        if (GamePanel::self)
            GamePanel::self->RefreshGems();
    }
    mPlayer->GetRoster()->SetSoulStonesRewardData(rewards, false, kRewardSource::Ladder, RewardPopups::kPlainChest);
    if (HasNumber(rewards, "gold")) {
        // The session's experience count grows by the same amount as the gold.
        mGold += json::Double(rewards, "gold");
        SessionMetrics().mXpEarned += json::Double(rewards, "gold");
    }
    mTickets = Add(mTickets, json::Int(rewards, "tickets"));
    mPlayer->PopulateRewardPopup(rewards, bonus, rank, "UI/Popups/LadderRewards");
    AudioManager::self->PlayRandomFx(AudioManager::UISource(), "LadderRewards");
}
