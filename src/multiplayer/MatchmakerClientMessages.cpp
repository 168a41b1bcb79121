// What the matchmaker sends. All of this runs on the socket thread, under the lock.

#include "multiplayer/MatchmakerClient.h"

#include "online/Shortcuts.h"
#include "online/wire/Session.h"
#include "screens/battle/GamePanel.h"
#include "screens/clubs/SocialPanel.h"

using namespace Protocols::Matchmaker;
using LocaleIds::kStrings;

namespace {

// Reads each message from the matchmaker and applies it to the client's state. OnReceive picks a
// handler by the first byte, and the handler must read the fields in exactly the order they were
// sent, including those it has no use for. A good authentication leads to sending the team, and an
// accepted team to the join or creation that was asked for. Work that touches the roster, the
// account or a screen is deferred to the main thread.
int ReadInt(Message& message)
{
    return static_cast<int>(message.ReadVarUint());
}

std::optional<LobbySlot> ReadSlot(Message& message)
{
    LobbySlot slot{message.ReadVarUint()};
    // An empty slot consists of its id alone. Reading on would take the next slot's bytes for this
    // one's icon and name.
    if (slot.Empty())
        return std::nullopt;
    slot.mIconId = message.ReadVarUint();
    slot.mName = message.ReadString();
    for (int& hero : slot.mHeroes)
        hero = ReadInt(message);
    return slot;
}

} // namespace

void MatchmakerClient::OnReceive(Message& message)
{
    switch (const std::uint8_t code = message.ReadByte()) {
    case MMS_OK:
    case MMS_ERROR:
        // If DispatchReply returns false, the message is left as it is and not finished here.
        if (!DispatchReply(code, message))
            return;
        break;
    case MMS_LOBBY_UPDATE: OnLobbyUpdate(message); break;
    case MMS_LOBBY_START: OnLobbyStart(message); break;
    case MMS_LOBBY_KICKED: OnLobbyKicked(message); break;
    case MMS_LOBBY_PUBLISH: OnLobbyPublish(message); break;
    case MMS_MATCH_FAILED: ShowError(kStrings::Match_StartFailed); break;
    case MMS_AUTH_RESULT: OnAuthResult(message); break;
    case MMS_HERO_RESULT: OnHeroResult(message); break;
    case MMS_PROGRESSION: OnProgression(message); break;
    default: break;
    }
    message.FinishReading();
}

void MatchmakerClient::OnAuthResult(Message& message)
{
    const std::uint8_t result = message.ReadByte();
    if (result == MM_AUTH_OK) {
        NotifyClub(SocialPanel::kMatchMakerLobbyUpdate);
        mReady = true;
        // Set together with mReady, which switches on the idle check in FrameUpdate. Left at 0, it
        // would end the connection as idle as soon as the application had run for more than 90.
        mLastInLobby = Game::AppTime();
        return Defer([this] { SendHeroes(); });
    }
    // Every other refusal carries one more number, which is read past and not used.
    if (result != MM_AUTH_INVALID)
        message.ReadVarLong();
    mLastInLobby = 0;
    SetLobbyState(kLobbyState::Idle);
    NotifyClub(SocialPanel::kMatchMakerLobbyGone);
    mActive = false;
    mSession->Disconnect();
}

void MatchmakerClient::OnHeroResult(Message& message)
{
    const std::uint8_t result = message.ReadByte();
    if (result == HEROES_FAILED)
        message.ReadVarLong();
    if (result != HEROES_OK)
        return ShowError(kStrings::Matchmaker_HeroesRejected);
    // The state is looked at when the action runs, so a disconnect in the meantime, which sets
    // Idle, cancels the request. CreateLobby also reads the roster, which belongs to the main
    // thread.
    Defer([this] {
        if (mLobbyState == kLobbyState::Joining)
            JoinLobby(mLobbyId);
        else if (mLobbyState == kLobbyState::Creating)
            CreateLobby(kClosedLobby);
    });
}

void MatchmakerClient::OnLobbyUpdate(Message& message)
{
    // A player who joined gets slots with the first update; the creator has had them since
    // OnLobbyCreated.
    if (!mLobbySlots) {
        NotifyClub(SocialPanel::kMatchMakerJoinedLobby);
        SetupLobbyState();
    }
    mLobbyFlags = message.ReadByte();
    mLobbyDifficulty = ReadInt(message);
    const int level = ReadInt(message);
    mSelectedBossId = ReadInt(message);
    // A boss not seen before is added with cooldown 0, and a known one keeps its cooldown.
    mBosses[mSelectedBossId].mNextLevel = level;
    Log::Info(Format("LobbyUpdate: Received boss id {0} at level {1} from matchmaker, difficulty {2}", mSelectedBossId,
                     level, mLobbyDifficulty));

    int members = 0;
    for (std::optional<LobbySlot>& slot : *mLobbySlots) {
        // Every slot is overwritten, so a member who has left disappears.
        slot = ReadSlot(message);
        if (!slot)
            continue;
        ++members;
        // The name is copied because the slot may have changed by the time the action runs.
        Defer([this, name = slot->mName] {
            if (mSocialPanel)
                mSocialPanel->LobbyAddPlayerName(name);
        });
    }
    NotifyMemberCount(members);
    mIsInQueue = false;
}

void MatchmakerClient::OnLobbyStart(Message& message)
{
    const std::string host4 = message.ReadString();
    const std::string host6 = message.ReadString();
    const std::uint16_t port = message.ReadUshort();
    const Message::Bytes key = message.ReadBuffer(Protocols::Common::MATCH_KEY_SIZE);
    Disconnect(true);
    // The arrival time is taken now rather than when the action runs, so a slow frame does not
    // make the match look newer. mTriggerConnect is set last, once the account holds the server's
    // address and key.
    Defer([=, this, arrived = Time::UtcNow()] {
        UserData& account = *Online::Account();
        account.mHost4 = host4;
        account.mHost6 = host6;
        account.mPort = port;
        account.mKey = key;
        account.mMatchTime = arrived;
        mTriggerConnect = true;
    });
}

void MatchmakerClient::OnLobbyKicked(Message& message)
{
    message.ReadByte(); // The reason.
    mIsInQueue = false;
    NotifyClub(SocialPanel::kMatchMakerLobbyKicked);
    // Leaves the lobby but not the connection, which stays open until the idle time runs out.
    ExitLobby();
}

void MatchmakerClient::OnLobbyPublish(Message& message)
{
    while (message.UnreadBytes() != 0) {
        const std::uint32_t id = message.ReadVarUint();
        const std::string name = message.ReadString();
        const std::uint8_t players = message.ReadByte();
        // A lobby with no players is gone, and its entry ends here without difficulty, level or
        // boss.
        if (players == 0) {
            mLobbies.erase(id);
        } else {
            // A known lobby keeps its name and first mPubTime. If it goes from 2 players to 3,
            // only the count and the fields below change, and it is not announced again.
            const auto [entry, isNew] = mLobbies.try_emplace(id, Lobby{.mName = name, .mPubTime = Game::AppTime()});
            Lobby& lobby = entry->second;
            lobby.mPlayers = players;
            lobby.mDifficulty = message.ReadVarUint();
            lobby.mBossLevel = message.ReadVarUint();
            lobby.mBossId = message.ReadVarUint();
            if (isNew)
                AnnounceLobby(id, name);
        }
        NotifyClub(SocialPanel::kMatchMakerLobbyListChanged);
    }
}

void MatchmakerClient::AnnounceLobby(std::uint64_t id, const std::string& name)
{
    Defer([id, name] {
        // A lobby that bears the player's own username is not announced.
        if (GamePanel::self && name != GameValues::self->Username())
            GamePanel::self->NewLobbyDetected(id);
    });
}

void MatchmakerClient::OnProgression(Message& message)
{
    while (message.UnreadBytes() != 0) {
        const int nextLevel = ReadInt(message);
        const int bossId = ReadInt(message);
        // Replaces level and cooldown together, whereas a lobby update changes only the level.
        mBosses[bossId] = {nextLevel, message.ReadTimestamp()};
    }
}
