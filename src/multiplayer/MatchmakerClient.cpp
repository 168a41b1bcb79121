// The connection, the requests and the queries.

#include "multiplayer/MatchmakerClient.h"

#include "app/GameVersion.h"
#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "metrics/MetricsManager.h"
#include "online/Shortcuts.h"
#include "online/wire/Session.h"
#include "profile/Roster.h"
#include "screens/battle/GamePanel.h"
#include "screens/clubs/SocialPanel.h"

#include <algorithm>

using namespace Protocols::Matchmaker;
using LocaleIds::kStrings;
using Protocols::Common::HERO_MAX;
using Protocols::Common::LOBBY_MAX;

namespace {

// Keeps the connection to the matchmaker and the state of the player's lobby. A connect request is
// stored as Joining or Creating, the hello goes out once connected, and the stored request is
// carried out after the team has been accepted. Requests pair a message with a handler that gets
// an error code or none, and handlers change the lobby state. Anything meant for screens or
// metrics is deferred and runs in FrameUpdate. Public methods lock around shared state, and some
// call each other while holding the lock, so it must be re-entrant.
constexpr const char* kNoUsername = "Attempting to connect to matchmaker before username is set, refusing!";

const RosterTeam* SelectedTeam()
{
    const Player* player = Game::self->GetPlayer();
    return player ? player->GetRoster()->GetSelectedTeam() : nullptr;
}

// Without a selected team the heroes stay 0, the same value that marks a gap in a team.
LobbySlot LocalPlayersSlot()
{
    LobbySlot slot{GameValues::self->m_UserID, Online::Account()->IconID(), GameValues::self->Username()};
    const RosterTeam* team = SelectedTeam();
    for (int i = 0; team && i < HERO_MAX; ++i)
        slot.mHeroes[i] = team->GetHero(i) ? team->GetHero(i)->Id() : 0;
    return slot;
}

// Codes without a text of their own get the general lobby error.
kStrings CreationErrorText(std::uint8_t error)
{
    switch (error) {
    case MM_ERR_NOGUILD: return kStrings::Matchmaker_NoGuild;
    case MM_ERR_NOTICKET: return kStrings::Matchmaker_NoTicket;
    default: return kStrings::Matchmaker_LobbyError;
    }
}

} // namespace

bool LobbySlot::IsLocalPlayers() const
{
    // The test for emptiness comes first, so an empty slot is not taken for the player's even if
    // the user ID is the invalid one.
    return !Empty() && mId == GameValues::self->m_UserID;
}

void MatchmakerClient::Init()
{
    static Lazy<MatchmakerClient> instance;
    self = instance.Get();
}

MatchmakerClient::~MatchmakerClient()
{
    // Done here because this class's members and overrides are already gone when the base
    // destructor runs.
    DropSession();
}

void MatchmakerClient::FrameUpdate()
{
    const auto lock = Lock();
    // Runs before the checks below, so a state changed by a deferred action already counts in this
    // frame.
    RunDeferredActions();
    UpdateSwitch();
    if (!mReady)
        return;
    // Only an Active lobby stops the idle clock. With mLastInLobby at 100, the client disconnects
    // once the time has passed 190, even if it is still Joining or Creating.
    if (mLobbyState != kLobbyState::Active && Game::AppTime() - mLastInLobby > kIdleTimeout)
        Disconnect(true);
    else if (SilentFor(kKeepaliveInterval))
        Send(Message(MMC_NOP));
}

// The connection

void MatchmakerClient::ConnectAndJoin(std::uint64_t lobbyId)
{
    if (GameValues::self->Username().empty())
        return LogManager::Warning(LogTypes::Matchmaker, kNoUsername);
    // An id of 0 still connects, but SetLobbyState turns the request into Idle.
    ConnectFor(kLobbyState::Joining, lobbyId);
}

void MatchmakerClient::ConnectAndCreateLobby()
{
    if (GameValues::self->Username().empty())
        return LogManager::Error(LogTypes::Matchmaker, kNoUsername);
    ConnectFor(kLobbyState::Creating, 0);
}

void MatchmakerClient::ConnectFor(kLobbyState state, std::uint64_t lobbyId)
{
    const auto lock = Lock();
    // A connection that is open or under way is kept, and only the request changes.
    if (!mConnected && !mConnecting) {
        mAPIToken = GameValues::self->m_APIToken;
        InitSession(MakeSession(GameVersion::MatchmakerHostTLS()), GameVersion::MatchmakerHost(),
                    GameVersion::MatchmakerPort());
        mConnecting = true;
    }
    // The state remembers the request until the matchmaker has accepted the team.
    SetLobbyState(state, lobbyId);
    mReady = false;
    mActive = false;
    // Clears the lobby's data but leaves mLobbyState alone. ExitLobby would set it to Idle here
    // and lose the request just stored.
    ClearLobbyState();
}

void MatchmakerClient::Disconnect(bool deactivate)
{
    const auto lock = Lock();
    NotifyMemberCount(0);
    mReady = false;
    mLastInLobby = 0;
    SetLobbyState(kLobbyState::Idle);
    NotifyClub(SocialPanel::kMatchMakerLobbyGone);
    CloseSession(deactivate);
}

// Being connected is not yet being ready: mReady waits for the authentication result in
// OnAuthResult.
void MatchmakerClient::OnConnect()
{
    mReconnectDelay = 0;
    mActive = true;
    mConnected = true;
    mConnecting = false;

    Message hello(MMC_HELLO);
    hello.WriteByte(VERSION).WriteBuffer(GameVersion::GameId()).WriteString(mAPIToken).WriteByte(MM_TYPE_PLAYER);
    // A refused token shows its message and then goes on to the second test, so every error closes
    // the connection.
    Request(hello, [this](std::optional<std::uint8_t> error, Message&) {
        if (error == MM_ERR_AUTH)
            ShowError(kStrings::Matchmaker_BadAuth);
        if (error)
            OnError();
    });
    mSession->Receive();
}

void MatchmakerClient::OnError()
{
    Disconnect(false);
}

void MatchmakerClient::OnDisconnect()
{
    mHandlers.clear();
    // The handler that would have reset this was dropped with the others. Left true, it would
    // block StartLobbyMatch on the next connection.
    mStartPending = false;
    mSubscribed = false;
    mIsInQueue = false;
    mLobbies.clear();
    mReady = false;
    mActive = false;
    mConnected = false;
    mConnecting = false;
    ExitLobby();
    // Must follow ExitLobby, which sets this to the current time.
    mLastInLobby = 0;
    NotifyClub(SocialPanel::kMatchMakerLobbyKicked);
}

// The lobby's state

void MatchmakerClient::SetLobbyState(kLobbyState state, std::uint64_t lobbyId)
{
    if (state == kLobbyState::Joining && lobbyId == 0) {
        LogManager::Error(LogTypes::Matchmaker, "Attempting to join lobby ID 0, ignoring");
        state = kLobbyState::Idle;
    }
    // Active keeps the id that was stored before it: Joining 42 and then Active leaves 42, while
    // Idle resets it to 0. A lobby being created takes the player's own user ID.
    mLobbyState = state;
    // Only the main thread asks for Creating.
    if (state != kLobbyState::Active)
        mLobbyId = state == kLobbyState::Creating ? GameValues::self->m_UserID : lobbyId;
}

// Starts with empty slots. Having slots at all is what LeaveLobby and OnLobbyUpdate take as being
// in a lobby.
void MatchmakerClient::SetupLobbyState()
{
    SetLobbyState(kLobbyState::Active);
    mLobbySlots = LobbySlots{};
}

void MatchmakerClient::ClearLobbyState()
{
    mLobbyOwner = false;
    Defer([] { SessionMetrics().PlayerLobbyEvent(false); });
    mLobbySlots.reset();
    mLobbyDifficulty = -1;
}

void MatchmakerClient::ExitLobby()
{
    ClearLobbyState();
    SetLobbyState(kLobbyState::Idle);
    // Restarts the idle clock, so a player who leaves a lobby has the whole idle time to find
    // another.
    mLastInLobby = Game::AppTime();
    NotifyMemberCount(0);
}

void MatchmakerClient::NotifyClub(int kind)
{
    // The panel is tested when the action runs, not when it is queued, since it may close in
    // between.
    Defer([this, kind] {
        if (mSocialPanel)
            mSocialPanel->MatchMakerChanged(kind);
    });
}

void MatchmakerClient::NotifyMemberCount(int members)
{
    Defer([members] {
        if (GamePanel::self)
            GamePanel::self->LobbyUpdated(members);
    });
}

void MatchmakerClient::ShowError(kStrings text)
{
    Defer([text] { Online::ShowError(text); });
}

// Requests

void MatchmakerClient::Request(Message request, Handler handler)
{
    // The error code is read off the reply before the handler runs, so a handler reads on from the
    // byte after it. No value means success.
    SendRequest(std::move(request), [handler = std::move(handler)](std::uint8_t code, Message& reply) {
        handler(code == MMS_ERROR ? std::optional(reply.ReadByte()) : std::nullopt, reply);
    });
}

void MatchmakerClient::SendHeroes()
{
    // The matchmaker reads a hero for each of the five slots, so a team with an empty slot waits until it is whole.
    const RosterTeam* team = SelectedTeam();
    // The loop below dereferences each hero, so a gap must not get past this test.
    if (!team || team->HeroCount() != HERO_MAX || std::ranges::count(team->HeroList(), nullptr) != 0)
        return;
    Message request(MMC_SETHEROES);
    for (const RosterHero* hero : team->HeroList())
        request.WriteVarUlong(hero->Id());
    // Success needs no action here: the matchmaker's verdict on the team arrives separately and is
    // handled in OnHeroResult.
    Request(request, [this](std::optional<std::uint8_t> error, Message&) {
        if (error)
            ShowError(kStrings::Matchmaker_HeroesRejected);
    });
}

void MatchmakerClient::JoinLobby(std::uint64_t lobbyId)
{
    Log::Info(Format("TRYING TO JOIN LOBBY {0}", lobbyId));
    const auto lock = Lock();
    SetLobbyState(kLobbyState::Joining, lobbyId);
    Request(Message(MMC_LOBBY_JOIN).WriteVarUlong(lobbyId), [this](std::optional<std::uint8_t> error, Message& reply) {
        if (!error) {
            reply.ReadByte();
            // The slots are not filled here. The first lobby update creates them, and until then
            // GetLobbySlotsNames returns nothing although IsInLobby is true.
            SetLobbyState(kLobbyState::Active);
            return NotifyClub(SocialPanel::kMatchMakerLobby);
        }
        // The state may have moved on while the reply was under way, and a late refusal must not
        // overwrite it.
        if (mLobbyState == kLobbyState::Joining)
            SetLobbyState(kLobbyState::Idle);
        ShowError(kStrings::Matchmaker_JoinError);
    });
}

void MatchmakerClient::CreateLobby(std::uint8_t flags)
{
    const auto lock = Lock();
    mLobbyFlags = flags;
    SetLobbyState(kLobbyState::Creating);
    // The reply comes on the socket thread, which must not look at the roster.
    Request(Message(MMC_LOBBY_CREATE).WriteByte(flags & MASK_SLOTFLAGS),
            [this, localPlayer = LocalPlayersSlot()](std::optional<std::uint8_t> error, Message&) {
                error ? ShowError(CreationErrorText(*error)) : OnLobbyCreated(localPlayer);
            });
}

// The order matters: SetupLobbyState creates the slots that front() needs, and mLobbyOwner must be
// true before SetLobbySlotFlags, which otherwise throws.
void MatchmakerClient::OnLobbyCreated(const LobbySlot& localPlayer)
{
    Log::Info("MatchmakerClient: Client successfully created a lobby");
    SetupLobbyState();
    mLobbyOwner = true;
    Defer([] { SessionMetrics().PlayerLobbyEvent(true); });
    mLobbySlots->front() = localPlayer;
    NotifyClub(SocialPanel::kMatchMakerLobby);
    SetLobbySlotFlags(kClosedLobby);
}

void MatchmakerClient::SetLobbySlotFlags(int flags)
{
    const auto lock = Lock();
    if (!mLobbyOwner)
        throw ClientException("Not lobby owner");
    // Bits outside the mask are dropped, and the reply is ignored even if it is an error.
    Request(Message(MMC_LOBBY_SLOTFLAGS).WriteByte(flags & MASK_SLOTFLAGS),
            [](std::optional<std::uint8_t>, Message&) {});
}

void MatchmakerClient::LeaveLobby()
{
    const auto lock = Lock();
    // Without slots there is no lobby to leave, and nothing is sent. Otherwise the lobby's data
    // stays until the reply arrives.
    if (!mLobbySlots)
        return;
    Request(Message(MMC_LOBBY_PART), [this](std::optional<std::uint8_t> error, Message&) {
        if (error)
            ShowError(kStrings::Matchmaker_PartError);
        else
            NotifyClub(SocialPanel::kMatchMakerLobbyLeft);
        // A matchmaker that knows of no lobby has us out of it, so the state leaves Active with the slots; left
        // Active, the client would stay connected for good.
        if (!error || error == MM_ERR_NOLOBBY)
            ExitLobby();
    });
}

void MatchmakerClient::StartLobbyMatch()
{
    const auto lock = Lock();
    // Ownership is tested first, so a call by a non-owner does not set the flag. For the owner,
    // the exchange lets one request through and ignores further calls until its reply.
    if (!mLobbyOwner || std::exchange(mStartPending, true))
        return;
    Request(Message(MMC_LOBBY_START), [this](std::optional<std::uint8_t> error, Message&) {
        if (error)
            ShowError(kStrings::Matchmaker_MatchStartFailed);
        // Reset after success and failure alike, so a failed start can be tried again.
        mStartPending = false;
    });
}

void MatchmakerClient::ClearLobbies()
{
    const auto lock = Lock();
    // Lobbies published again after this count as new: they get a new mPubTime and are announced
    // again.
    mLobbies.clear();
}

void MatchmakerClient::Unsubscribe()
{
    const auto lock = Lock();
    mSubscribed = false;
}

void MatchmakerClient::SetSocialPanel(SocialPanel* panel)
{
    mSocialPanel = panel;
}

// Queries

std::uint64_t MatchmakerClient::LobbyId() const
{
    // Held across both reads, so the state and the id belong together. While Joining, an id is
    // stored but 0 is returned.
    const auto lock = Lock();
    return IsInLobby() ? mLobbyId : 0;
}

std::optional<MatchmakerClient::SlotNames> MatchmakerClient::GetLobbySlotsNames() const
{
    const auto slots = Locked(mLobbySlots);
    if (!slots)
        return std::nullopt;
    SlotNames names;
    // Positions are kept: if only the first and third slots are taken, the second entry is empty.
    std::ranges::transform(*slots, names.begin(),
                           [](const auto& slot) { return slot ? std::optional(slot->mName) : std::nullopt; });
    return names;
}

std::optional<LobbySlot::Heroes> MatchmakerClient::GetLobbySlotHeroes(int slot) const
{
    const auto slots = Locked(mLobbySlots);
    if (!slots || slot < 0 || slot >= LOBBY_MAX || !(*slots)[slot])
        return std::nullopt;
    return (*slots)[slot]->mHeroes;
}

int MatchmakerClient::LobbyCount() const
{
    return static_cast<int>(
        std::ranges::count_if(Lobbies(), [](const auto& entry) { return entry.second.mPlayers < LOBBY_MAX; }));
}

int MatchmakerClient::CurrentBossLevel() const
{
    // BossLvl locks again. The outer lock keeps the boss from changing between reading its id and
    // looking it up.
    const auto lock = Lock();
    const std::optional<BossProgression> progression = BossLvl(mSelectedBossId);
    return progression ? progression->mNextLevel : -1;
}

std::vector<int> MatchmakerClient::BossIDs() const
{
    std::vector<int> ids;
    // Loops over a copy in the map's ascending order of ids, so the lock is not held while
    // logging.
    for (const auto& [id, progression] : Bosses()) {
        Log::Info(Format("Boss: {0}", id));
        ids.push_back(id);
    }
    return ids;
}

std::optional<BossProgression> MatchmakerClient::BossLvl(int bossId) const
{
    const auto lock = Lock();
    const BossProgression* progression = FindValue(mBosses, bossId);
    // Returns a copy, because a pointer into the map could go stale once the lock is released.
    return progression ? std::optional(*progression) : std::nullopt;
}
