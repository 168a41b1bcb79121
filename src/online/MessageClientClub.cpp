// What the server pushes about the club: members, chat, seasons, auctions and lobbies.

#include "online/MessageClient.h"

#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/ServerOperations.h"
#include "online/Shortcuts.h"
#include "online/wire/Protocols.h"
#include "screens/battle/GamePanel.h"
#include "screens/clubs/SocialPanel.h"
#include "ui/UIMan.h"

using namespace Protocols::MessageServer;
using LocaleIds::kStrings;
using Online::Account;
using kMsgType = EventMessage::kMsgType;

namespace {

/// Live messages raise the unread count no further.
constexpr std::uint8_t kMostLiveUnread = 6;

// Takes 64 bits, so the 32-bit ids of members and lobby players widen without loss.
// ReadLobbyInitial also passes it as a predicate.
bool IsOwn(std::uint64_t accountId)
{
    return accountId == GameValues::self->m_UserID;
}

// For a field at the end of a message that the server may leave out. None means that it was left
// out, which differs from a string that was sent empty.
std::optional<std::string> ReadOptionalString(Message& message)
{
    return message.UnreadBytes() != 0 ? std::optional(message.ReadString()) : std::nullopt;
}

/// Reads and drops strings ('s') and numbers ('n').
void Skip(Message& message, std::string_view fields)
{
    // The fields must be named in their order on the wire, since each is read with the method of
    // its kind. Any letter other than 's' counts as a number. The casts to void give both branches
    // the same type.
    for (const char kind : fields)
        kind == 's' ? void(message.ReadString()) : void(message.ReadVarUlong());
}

// Needs nothing from the payload, so ReadClubPush returns the function itself as the action;
// OnApplied works likewise.
void OnInvited()
{
    Online::ShowToast(kStrings::Message_GuildInvite);
    Account()->SetNeedGuildInvites(true);
}

void OnApplied()
{
    Online::ShowToast(kStrings::Message_GuildApplication);
    Account()->SetNeedGuildApplications(true);
    // Told last, so that an overlay that reacts at once already finds the flag set.
    SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerUpdateGuild);
}

// Serves both the news about one member and the bulk list. The overlay is told once, after all the
// ids are applied, and not once per member.
auto SetOnline(std::vector<std::uint32_t> members, bool online)
{
    return [members = std::move(members), online] {
        for (const std::uint32_t id : members)
            Account()->GuildMemberOnline(id, online);
        SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerOnlineChanged);
    };
}

auto ReadOnline(Message& message)
{
    // Read in a statement of its own, because the arguments of the call below have no fixed order
    // and the id comes first on the wire.
    const std::uint32_t id = message.ReadVarUint();
    return SetOnline({id}, message.ReadByte() != 0);
}

auto ReadInfo(Message& message)
{
    const int joinMode = message.ReadVarInt();
    const int language = message.ReadVarInt();
    // The two numbers are always read, while the message of the day is the optional last field.
    // The overlay is notified only after all the values are stored.
    return [=, motd = ReadOptionalString(message)] {
        Account()->SetGuildJoinMode(joinMode);
        Account()->SetGuildLanguageID(language);
        // Without a message the club keeps the one it has.
        if (motd)
            Account()->SetGuildMessageOfTheDay(motd);
        // The news leaves out the play hour, which the club's list brings.
        Account()->SetHasMemberList(false);
        SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerUpdateGuild);
        LogManager::InfoFormat(LogTypes::Message, "Guild info update: join_mode:{0} language:{1} motd:{2}", joinMode,
                               language, motd);
    };
}

auto ReadPoints(Message& message)
{
    const int ladderPoints = ToInt(message.ReadVarUint());
    const int vipPoints = ToInt(message.ReadVarUint());
    std::map<std::uint32_t, int> changes;
    // The rest of the message is pairs of a member and a signed number, without a count in front.
    // Should a member appear twice, the later number replaces the earlier one.
    while (message.UnreadBytes() != 0) {
        const std::uint32_t member = message.ReadVarUint();
        changes[member] = message.ReadVarInt();
    }
    return [=] {
        Account()->SetGuildLadderPoints(ladderPoints);
        Account()->SetGuildVipPoints(vipPoints);
        Account()->UpdateGuildMemberPoints(changes);
        SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerOnlineChanged);
    };
}

auto ReadAdjustVip(Message& message)
{
    // Brings a signed change, whereas ReadPoints brings the total. Kept as a double so that the
    // sum cannot overflow an int before ToInt: 100 points and a change of -30 give 70.
    return [change = static_cast<double>(message.ReadVarInt())] {
        Account()->SetGuildVipPoints(ToInt(Account()->GuildVipPoints() + change));
    };
}

auto ReadSeasonRewards(Message& message)
{
    const std::string rewards = message.ReadString();
    const std::uint8_t rank = message.ReadByte();
    const std::uint8_t tier = message.ReadByte();
    // Read only to use up the field; the result is not kept.
    ReadOptionalString(message); // The bonus.
    return [=] {
        Log::Info(Format("Received SV_SEASON_REWARDS: {0} at rank {1}, tier {2}", rewards, rank, tier));
        // Text that does not parse becomes a null value instead of an error, and the club dot is
        // still shown. Rank and tier are only logged.
        const Json parsed = json::Parse(rewards).value_or(Json());
        if (const Json* ladder = json::Find(parsed, "ladder_rewards"))
            Account()->SetLadderRewardData(json::Member(*ladder, "data"));
        if (GamePanel::self)
            GamePanel::self->ShowClubDot();
    };
}

auto ReadBrackets(Message& message)
{
    return [seasonEnd = message.ReadTimestamp()] {
        Account()->SetGuildSeasonTimer(seasonEnd);
        // Long enough ago for the club screen to pull the ladder again.
        Account()->SetLadderTimer(Time::UtcNow().AddMinutes(-2));
        // The club's tier has changed with its bracket: the club's list brings the new one.
        Account()->SetHasMemberList(false);
        Online::ShowToast(kStrings::Guild_Bracketed);
    };
}

auto ReadCancelApplication(Message& message)
{
    return [id = static_cast<std::int64_t>(message.ReadVarUlong())] {
        // The number of erased entries tells whether the application was in the local data. If it
        // was not, the overlay has nothing to redraw, but the news is still logged.
        if (Account()->GuildApplicationsData().erase(id) != 0)
            SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerUpdateGuild);
        LogManager::InfoFormat(LogTypes::Message, "Guild application cancelled for user {0}", id);
    };
}

// Reads the part that new and initial lobbies have in common and leaves the players to the caller,
// since the two messages encode them differently: one lets them run to the end of the message, the
// other puts a count in front.
BasicLobby ReadLobbyHead(Message& message)
{
    BasicLobby lobby;
    lobby.mOwner = message.ReadVarUint();
    lobby.mName = message.ReadString();
    return lobby;
}

} // namespace

// The last stage of the decoding that OnReceive starts. Functions, lambdas and null all convert to
// Action; null means that the message was read and has no effect. An unknown code is logged with
// its payload unread.
MessageClient::Action MessageClient::ReadClubPush(std::uint8_t code, Message& message)
{
    switch (code) {
    case SV_GUILD_INVITE: return OnInvited;
    case SV_GUILD_JOINED: return ReadGuildJoined(message);
    case SV_GUILD_LEFT: return ReadGuildLeft(message);
    case SV_GUILD_RANK: return ReadGuildRank(message);
    case SV_GUILD_MSG: return ReadGuildMsg(message);
    case SV_GUILD_MSTATUS: return ReadGuildMsgStatus(message);
    case SV_GUILD_APPLIED: return OnApplied;
    case SV_GUILD_ONLINE: return ReadOnline(message);
    // The whole payload is the list of members who are online; nobody is marked offline by it.
    case SV_BULK_ONLINE: return SetOnline(message.ReadVarUintsToEnd(), true);
    case SV_GUILD_INFO: return ReadInfo(message);
    case SV_GUILD_POINTS: return ReadPoints(message);
    case SV_GUILD_ADJUST_VIP: return ReadAdjustVip(message);
    case SV_RENAME_GUILD: return [name = message.ReadString()] { Account()->SetGuildName(name); };
    case SV_CANCEL_APPLICATION: return ReadCancelApplication(message);
    case SV_CANCEL_INVITE:
        return [id = message.ReadVarUint()] {
            LogManager::InfoFormat(LogTypes::Message, "Guild invitation cancelled for user {0}", id);
        };
    // Donations have no effect here, but their fields are still taken from the message, so that it
    // is used up when OnReceive finishes reading. The letters stand for a string, a number, a
    // string and three numbers.
    case SV_DONATION_CREATE: Skip(message, "snsnnn"); return nullptr;
    case SV_DONATION_FILL: Skip(message, "sns"); return nullptr;

    case SV_SEASON_START:
        return [season = message.ReadVarUlong()] { Log::Info(Format("Season {0} started!", season)); };
    case SV_SEASON_END: return [] { Log::Info("The current season ended!"); };
    case SV_SEASON_REWARDS: return ReadSeasonRewards(message);
    case SV_BRACKETS: return ReadBrackets(message);

    case SV_AUCTION_CREATE:
    case SV_AUCTION_UPDATE:
    case SV_AUCTION_CLOSE: return ReadAuctionEvent(code, message);

    case SV_LOBBY_CREATED: return ReadLobbyCreated(message);
    case SV_LOBBY_UPDATED: return ReadLobbyUpdated(message);
    case SV_LOBBY_DESTROYED: return ReadLobbyDestroyed(message);
    case SV_LOBBY_INITIAL: return ReadLobbyInitial(message);
    default: Log::Error("Error processing message server response: Unknown message code"); return nullptr;
    }
}

MessageClient::Action MessageClient::ReadGuildJoined(Message& message)
{
    const std::string guildId = message.ReadString();
    GuildEventMessage join(kMsgType::Join, message.ReadVarUint());
    join.mIconID = message.ReadVarUlong();
    join.mAccountVip = message.ReadVarUint();
    join.mGuildVip = message.ReadVarUint();
    // One byte holds the rank, cut out by the mask, and the bits that tell which optional fields
    // follow. The message of the day comes before the season's end, so the two reads below must
    // keep their order.
    const std::uint8_t flags = message.ReadByte();
    join.mRank = flags & GUILDJOIN_RANK_MASK;
    join.mUsername = message.ReadString();
    const std::string guildName = message.ReadString();
    // A club without a message has none, so that the screen shows the default for the player's rank at once.
    const auto motd = flags & GUILDJOIN_MOTD ? std::optional(message.ReadString()) : std::nullopt;
    const auto seasonEnd = flags & GUILDJOIN_EXPIRY ? std::optional(message.ReadTimestamp()) : std::nullopt;

    return [=, this] {
        // Applies to any member's join. A message without the field leaves the member alone, so an
        // earlier end that the profile has yet to hear of is not lost.
        if (seasonEnd)
            mSeasonExpiry = seasonEnd;
        // Another member's join only becomes an event for FrameUpdate to drain. Everything below
        // concerns the player's own account.
        if (!IsOwn(join.mAccountID))
            return mPendingGuildEventMsgs.push_back(join);

        UserData& account = *Account();
        account.SetGuildID(guildId);
        account.SetGuildName(guildName);
        account.SetGuildRank(join.mRank);
        account.SetIconID(join.mIconID);
        account.SetGuildVipPoints(ToInt(join.mGuildVip));
        account.SetGuildMessageOfTheDay(motd);
        ++SessionMetrics().mJoinedAClub;
        // Told after the new club's data is in the account, so that the screens do not draw the
        // old club.
        SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerJoinedGuild);
        if (GamePanel::self)
            GamePanel::self->RemoveClubDot();
        // The new club's members and chat are pulled at the next chance.
        account.SetHasMemberList(false);
        mHasHistory = false;
        mNextGuildMsgPull = 0;
    };
}

MessageClient::Action MessageClient::ReadGuildLeft(Message& message)
{
    return [this, id = message.ReadVarUint()] {
        // As with a join, another member's leaving is only queued, and the account changes only
        // when the player left.
        if (!IsOwn(id))
            return mPendingGuildEventMsgs.push_back({kMsgType::Leave, id});
        Account()->LeftGuild();
        // An open club screen turns to the views of a player without a club.
        SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerJoinedGuild);
        // These lobbies belonged to the club that was left.
        mLobbies.clear();
        Online::ShowError(kStrings::Message_LeftGuild);
        // The matchmaker client may not exist or may not be ready, and only a ready one is asked
        // to unsubscribe.
        if (MatchmakerClient::self && MatchmakerClient::self->IsReady())
            MatchmakerClient::self->Unsubscribe();
    };
}

MessageClient::Action MessageClient::ReadGuildRank(Message& message)
{
    GuildEventMessage change(kMsgType::Rank, message.ReadVarUint());
    change.mRank = message.ReadByte();
    return [this, change] {
        // The player's own change takes both ways: the operation gets the new rank, and the event
        // is queued as for any other member. ReadGuildJoined and ReadGuildLeft differ in this, as
        // they queue no event for the player.
        if (IsOwn(change.mAccountID))
            OperationsManager::self->Enqueue<GuildRankOp>(change.mRank);
        mPendingGuildEventMsgs.push_back(change);
    };
}

MessageClient::Action MessageClient::ReadGuildMsg(Message& message)
{
    GuildMessage line;
    line.mSender = message.ReadVarUint();
    line.mTimestamp = message.ReadTimestamp();
    line.mContents = message.ReadString();
    return [this, line] {
        // Tested before anything is stored, so a restricted player gets neither the text nor an
        // unread count.
        if (GameValues::self->m_IsCoppaRestricted)
            return LogManager::Error(LogTypes::Message,
                                     "Message server sent guild message to COPPA restricted player, discarding");
        mPublishedMsgs.push_back(line);
        mHasNewMsg = true;
        // The redraw flag above is set in any case, but the count rises only while the social
        // overlay is not showing. The sixth unread message takes it from 5 to 6, and the seventh
        // leaves it at 6.
        if (UIMan::self->OverlayState() != UIMan::kState::Social && mNewMsgs < kMostLiveUnread)
            ++mNewMsgs;
    };
}

MessageClient::Action MessageClient::ReadGuildMsgStatus(Message& message)
{
    const std::uint64_t id = message.ReadVarUlong();
    return [this, id, status = message.ReadVarLong()] {
        // The text is removed for either outcome, so the map does not grow with answered messages.
        // An id that is not in the map gives an empty handle, and the log then shows an empty
        // text.
        const auto sent = mGuildMsgDict.extract(id);
        if (status == 200)
            return;
        Log::Info(Format("MessageClient: Server REJECTED msg id {0} with code {1} ('{2}')", id, status,
                         sent ? sent.mapped() : ""));
        Online::ShowError(kStrings::Message_SendFailed);
    };
}

MessageClient::Action MessageClient::ReadAuctionEvent(std::uint8_t code, Message& message)
{
    // Starts out as a creation, so only the other two branches set the type. ReadClubPush passes
    // just three codes, which leaves the closing for the last branch.
    AuctionEventMessage event(kMsgType::AuctionCreate);
    const char* what = "CREATED";
    if (code == SV_AUCTION_CREATE) {
        event.mAccountID = message.ReadVarUint();
        event.mHeroId = ToInt(message.ReadVarUint());
        event.mQuantity = ToInt(message.ReadVarUint());
        event.mAuctionId = message.ReadString();
        event.mExpiration = message.ReadTimestamp();
    } else if (code == SV_AUCTION_UPDATE) {
        what = "UPDATED";
        event.mType = kMsgType::AuctionUpdate;
        event.mAuctionId = message.ReadString();
        event.mQuantity = ToInt(message.ReadVarUint());
    } else {
        what = "CLOSED";
        event.mType = kMsgType::AuctionEnd;
        event.mAuctionId = message.ReadString();
        event.mWinnerId = message.ReadVarUint();
        // The quantity is an optional last byte. It ranges from 0 to 255 when sent, so -1 can
        // stand for its absence.
        event.mQuantity = message.UnreadBytes() != 0 ? message.ReadByte() : -1;
    }
    // Copying the pointer is enough for the label, since it points to a string literal, which
    // lives as long as the program.
    return [this, event, what] {
        // Without the list there is nothing to change, and the list will show the outcome.
        const bool hasList = Account()->HasAuctions();
        Log::Info(Format("AUCTION {0} {1}", what, hasList));
        if (hasList)
            mPendingAuctionEventMsgs.push_back(event);
    };
}

void MessageClient::NotifyLobbiesChanged() const
{
    // Only the club screen that registered through SetSocialPanel is told; without one there is
    // nothing to do. The lobby handlers call this after they have changed mLobbies.
    if (mUI)
        mUI->MatchMakerChanged(SocialPanel::kMatchMakerLobbyListChanged);
}

MessageClient::Action MessageClient::ReadLobbyCreated(Message& message)
{
    BasicLobby lobby = ReadLobbyHead(message);
    lobby.mPlayers = message.ReadVarUintsToEnd();
    return [this, lobby] {
        // The owner is the key, so a second lobby of the same owner replaces the first.
        mLobbies[lobby.mOwner] = lobby;
        // The player's own lobby is stored like the others but not announced.
        if (GamePanel::self && !IsOwn(lobby.mOwner))
            GamePanel::self->NewLobbyDetected(lobby.mOwner);
        NotifyLobbiesChanged();
    };
}

MessageClient::Action MessageClient::ReadLobbyUpdated(Message& message)
{
    const std::uint32_t owner = message.ReadVarUint();
    return [this, owner, players = message.ReadVarUintsToEnd()] {
        // An update carries no name, so an unknown owner is skipped and no nameless lobby is made.
        // For a known one the list replaces the old players as a whole.
        if (BasicLobby* lobby = FindValue(mLobbies, owner))
            lobby->mPlayers = players;
        NotifyLobbiesChanged();
    };
}

MessageClient::Action MessageClient::ReadLobbyDestroyed(Message& message)
{
    return [this, owner = message.ReadVarUint()] {
        // Erasing an owner who has no entry does nothing, and the screen is told all the same.
        mLobbies.erase(owner);
        NotifyLobbiesChanged();
    };
}

MessageClient::Action MessageClient::ReadLobbyInitial(Message& message)
{
    std::vector<BasicLobby> lobbies;
    while (message.UnreadBytes() != 0) {
        // The reference is valid only until the next emplace_back may move the vector's elements,
        // so it must not be used beyond this round of the loop.
        BasicLobby& lobby = lobbies.emplace_back(ReadLobbyHead(message));
        // A count is needed here because another lobby may follow the players. A 3 reads three
        // ids, and the next number is then the owner of the next lobby; a 0 leaves the list empty.
        for (int left = message.ReadByte(); left > 0; --left)
            lobby.mPlayers.push_back(message.ReadVarUint());
    }
    return [this, lobbies] {
        for (const BasicLobby& lobby : lobbies) {
            // Stored by owner as in ReadLobbyCreated, so a lobby that is already known is replaced
            // and not doubled.
            mLobbies[lobby.mOwner] = lobby;
            // The player is seated already, so the session is opened without joining anything.
            if (std::ranges::any_of(lobby.mPlayers, IsOwn) && !MatchmakerClient::self->Connected())
                MatchmakerClient::self->ConnectAndJoin(0);
        }
        // Once for the whole batch, after the last lobby is stored.
        NotifyLobbiesChanged();
    };
}
