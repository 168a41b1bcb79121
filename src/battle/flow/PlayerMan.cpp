/*
 * Keeps the battle's players in two places that must agree: a list that owns them and a table of
 * plain pointers by team index for quick lookup. Adding, moving and removing a player go through
 * methods here that keep both in step. Calls that may change the list run over a copy of it, while
 * plain questions walk it directly. Teams for networked players wait in a queue that is emptied
 * once the scene has loaded, and rosters are scaled once, after the whole match has arrived.
 */
#include "battle/flow/PlayerMan.h"

#include "app/LogManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "battle/flow/World.h"
#include "battle/units/Hero.h"
#include "content/design/GameValues.h"
#include "content/design/HeroValues.h"
#include "engine/core/HeldCopy.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "screens/battle/GamePanel.h"

namespace {

/// A game server has a local player like every process, but it takes no part.
bool IsBystander(const std::shared_ptr<Player>& player)
{
    return ManagerClient::self && player->IsLocal();
}

/// The player's team stands, and its client has asked for the battle's state.
bool HasArrived(const std::shared_ptr<Player>& player)
{
    // The server's own player never loads a team or asks for state; without this exception the
    // checks over all players would wait for it forever.
    if (IsBystander(player))
        return true;
    return player->IsLoaded() && player->GetNetPlayer() && player->GetNetPlayer()->InitialSync();
}

} // namespace

PlayerMan::PlayerMan()
{
    self = this;
}

void PlayerMan::Destruct()
{
    // Players finish while the list, the table and `self` are still in place, so code they reach
    // can still look things up. The table is emptied before the list, because its pointers do not
    // keep the players alive.
    CallPlayers(&Player::Finish);
    mTeamIndexToPlayer = {};
    mPlayers.clear();
    self = nullptr;
}

Player* PlayerMan::AddPlayer(int teamIndex)
{
    // A negative index makes the local player, which has no place in the table until
    // `SetTeamIndex` gives it one.
    const auto player = std::make_shared<Player>(teamIndex < 0);
    mPlayers.push_back(player);
    if (teamIndex >= 0)
        SetTeamIndex(player.get(), teamIndex);
    return player.get();
}

void PlayerMan::SetTeamIndex(Player* player, int teamIndex)
{
    LOG_INFO(Multiplayer, " Setting the Player's Team Index to {0}\n", teamIndex);
    // Checked before the old slot is cleared, so a bad index leaves the player where it was.
    if (teamIndex < 0 || teamIndex >= kTeamMax) {
        LOG_ERROR(Multiplayer, "There is no team slot {0}", teamIndex);
        return;
    }
    // A player that changes team leaves its old slot, or lookups by team would still find it there.
    ClearTeamSlot(player);
    mTeamIndexToPlayer[teamIndex] = player;
    player->SetTeamIndex(teamIndex);
}

void PlayerMan::ClearTeamSlot(const Player* player)
{
    std::ranges::replace(mTeamIndexToPlayer, player, nullptr);
}

void PlayerMan::RemovePlayer(Player* player)
{
    LogManager::InfoFormat(LogTypes::Player, "RemovePlayer {0}\n", player->TeamIndex());
    // The local player outlasts matches and leaves only in `Destruct`.
    if (player->IsLocal())
        return;
    // Holds the player to the end of this method. Erasing it from the list may drop the last other
    // owner, yet its pointer and `NetId` are still used afterwards.
    const std::shared_ptr<Player> held = player->shared_from_this();
    player->DestroyUnits();
    player->Finish();
    std::erase(mPlayers, held);
    ClearTeamSlot(player);
    if (GamePanel::self)
        GamePanel::self->RemovePlayer(player->NetId());
}

int PlayerMan::FindUnusedTeamIndex() const
{
    const auto slot = std::ranges::find(mTeamIndexToPlayer, nullptr);
    // Gives -1 when the table is full. A caller must test for that before passing the result to
    // `AddPlayer`, where a negative index means the local player.
    return slot == mTeamIndexToPlayer.end() ? -1 : static_cast<int>(slot - mTeamIndexToPlayer.begin());
}

Player* PlayerMan::FindPlayerIf(const std::function<bool(const Player&)>& matches) const
{
    const auto found = std::ranges::find_if(mPlayers, [&](const auto& player) { return matches(*player); });
    return found == mPlayers.end() ? nullptr : found->get();
}

Player* PlayerMan::FindPlayer(int netId) const
{
    // Negative ids stand for the local player, so the list is not searched for them; otherwise the
    // first player with the id is returned, or null.
    return netId < 0 ? LocalPlayer() : FindPlayerIf([netId](const Player& player) { return player.NetId() == netId; });
}

Player* PlayerMan::GetPlayerWithTeamIndex(int teamIndex) const
{
    // The mask wraps the index instead of rejecting it: with four teams, 5 becomes 1 and -1
    // becomes 3. This works only while `kTeamMax` is a power of two.
    return mTeamIndexToPlayer[teamIndex & (kTeamMax - 1)];
}

Player* PlayerMan::GetPlayerWithServerTeamIndex(int serverTeamIndex) const
{
    return FindPlayerIf([serverTeamIndex](const Player& player) {
        return player.GetNetPlayer() && player.GetNetPlayer()->ServerTeamIndex() == serverTeamIndex;
    });
}

Player* PlayerMan::GetPlayerByConnection(const NetConnection& connection) const
{
    return FindPlayerIf([&connection](const Player& player) {
        return player.GetNetPlayer() && player.GetNetPlayer()->ConnectionToClient().Get() == &connection;
    });
}

NetPlayer* PlayerMan::GetNetPlayerByUserId(std::uint64_t id) const
{
    // The local player is recognised by the stored user id rather than through its networked
    // object, which may be null; the result is then null too.
    const Player* found = id == GameValues::self->m_UserID ? LocalPlayer() : FindPlayerIf([id](const Player& player) {
        return player.GetNetPlayer() && player.GetNetPlayer()->UserId() == id;
    });
    return found ? found->GetNetPlayer() : nullptr;
}

Player* PlayerMan::GetLobbyOwner() const
{
    Player* owner = nullptr;
    for (const auto& player : mPlayers) {
        if (player->GetNetPlayer() && player->GetNetPlayer()->IsMatchOwner())
            owner = player.get();
    }
    return owner;
}

void PlayerMan::FrameUpdate()
{
    CallPlayers(&Player::FrameUpdate);
    // The flag stays set over as many frames as the scene takes to load, then the waiting teams
    // are spawned in one go. Clearing it afterwards keeps this from running each frame.
    if (mLoadingScene && World::self && World::self->IsSceneLoaded()) {
        if (IsInMatch())
            SpawnRemainingTeams();
        mLoadingScene = false;
    }
}

void PlayerMan::WorldLoaded()
{
    CallPlayers(&Player::WorldLoaded);
}

// Over a copy: the call may remove a player. A match has at most four, whom the copy holds without taking memory.
void PlayerMan::CallPlayers(const std::function<void(Player&)>& call) const
{
    for (const auto& player : HeldCopy<Player, 4>(mPlayers))
        call(*player);
}

void PlayerMan::RefreshDatabase()
{
    CallPlayers(&Player::RefreshDatabase);
}

bool PlayerMan::IsAnyPlayerLoaded() const
{
    return std::ranges::any_of(mPlayers, &Player::IsLoaded);
}

bool PlayerMan::AreAllPlayersLoaded() const
{
    // The count comes first, since `all_of` is also true for an empty or half-filled list. Outside
    // a match one player is enough.
    return std::ssize(mPlayers) >= (IsInMatch() ? kTeamMax : 1) && std::ranges::all_of(mPlayers, HasArrived);
}

bool PlayerMan::IsReadyForBoss() const
{
    return std::ranges::all_of(mPlayers, &Player::IsReady);
}

void PlayerMan::ClearIsReadyForBoss()
{
    CallPlayers([](Player& player) { player.SetIsReady(false); });
}

double PlayerMan::GetPlayersHealth() const
{
    constexpr double kInvincibleHealth = 1000;
    // A fixed figure replaces the real sum while the tutorial shields the team, so losses cannot
    // bring the total to zero.
    return TutorialManager::self->TeamInvincible() ? kInvincibleHealth : Sum(&Player::TeamHealth);
}

double PlayerMan::Sum(double (Player::*figure)() const) const
{
    double sum = 0;
    for (const auto& player : mPlayers)
        sum += (*player.*figure)();
    return sum;
}

double PlayerMan::Average(double (Player::*figure)() const) const
{
    // The server's own player is left out of the divisor: four participants with 400 between them
    // average 100, not 80. `Sum` still includes it, so the average is right only while it
    // contributes nothing. At least one participant is needed, or the division is by zero.
    return Sum(figure) / static_cast<double>(std::ranges::count_if(mPlayers, std::not_fn(IsBystander)));
}

double PlayerMan::GetAvePlayerTapDamage() const
{
    return Average(&Player::TapDamage);
}

double PlayerMan::GetAvePlayerPassiveDamage() const
{
    return Average(&Player::CalcTeamPassiveDamage);
}

double PlayerMan::GetAvePlayerDPS() const
{
    return Average(&Player::CalcActiveDPS);
}

int PlayerMan::CountPlayerEffects(const std::string& effectName) const
{
    int count = 0;
    for (const auto& player : mPlayers) {
        for (const auto& hero : player->SpawnedHeroes())
            count += hero->CountEffects(effectName);
    }
    return count;
}

void PlayerMan::RemovePlayerEffects(const std::string& effectName, int maxRemoves)
{
    CallPlayers([&](Player& player) {
        // The limit holds for each hero separately: with `maxRemoves` at 1, ten heroes can lose
        // ten effects in all.
        for (const auto& hero : player.SpawnedHeroes())
            hero->RemoveEffect(effectName, maxRemoves);
    });
}

void PlayerMan::AddAIPlayers()
{
    // Remembered so that `DeleteAIPlayers` knows there is something to take away.
    mIsAIAdded = true;
    // Each joins the registry at its networked player's first frame.
    for (int teamIndex = static_cast<int>(mPlayers.size()); teamIndex < kTeamMax; ++teamIndex) {
        LogManager::InfoFormat(LogTypes::AiMultiplayer, "AddAIPlayers #{0}\n", teamIndex);
        NetPlayer& netPlayer = NetMan::CreateNetPlayer(teamIndex);
        // Marked before `Spawn`, so the object is already a computer player when it enters the
        // network.
        netPlayer.SetIsAI(true);
        NetMan::self->Spawn(netPlayer);

        std::vector<int> heroes;
        for (const SQL::Heroes& hero : HeroValues::self->GetRandom(Player::kTeamSize))
            heroes.push_back(hero.Id);
        // The heroes only wait here; `SpawnNextTeam` hands them to the networked player later.
        StoreNetHeroes(&netPlayer, std::move(heroes));
    }
}

void PlayerMan::DeleteAIPlayers()
{
    // Reads and clears the flag together, so a second call does nothing.
    if (!std::exchange(mIsAIAdded, false))
        return;
    // A copy, because despawning may take players out of `mPlayers` during the loop. It also keeps
    // each player alive until the loop ends.
    const auto players = mPlayers;
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i]->IsAI()) {
            LogManager::InfoFormat(LogTypes::AiMultiplayer, "DeleteAIPlayers #{0}\n", i);
            NetMan::self->Despawn(*players[i]->GetNetPlayer());
        }
    }
}

void PlayerMan::ConvertUnconnectedPlayersToAI()
{
    for (const auto& player : std::vector(mPlayers)) {
        // Skips players without a networked object, which the lines below need, and those who have
        // already arrived.
        if (!player->GetNetPlayer() || HasArrived(player))
            continue;
        // Converted first, because the server keeps a computer player's object when its connection closes.
        player->ConvertToAI();
        // The connection may be null, and then there is nothing to close.
        if (const Ref<NetConnection> connection = player->GetNetPlayer()->ConnectionToClient())
            NetMan::self->CloseConnection(*connection);
    }
}

void PlayerMan::GetPlayerStats(int& humans, int& bots) const
{
    humans = 0;
    bots = 0;
    for (const auto& player : mPlayers) {
        // A player without a networked object counts as neither human nor bot.
        if (player->GetNetPlayer())
            ++(player->IsAI() ? bots : humans);
    }
}

float PlayerMan::AverageLatency() const
{
    float sum = 0;
    float humans = 0;
    for (const auto& player : mPlayers) {
        if (player->GetNetPlayer() && !player->IsAI()) {
            sum += player->GetNetPlayer()->Latency();
            ++humans;
        }
    }
    // Computer players are left out, as they would distort the figure. With no humans the result
    // is 0 rather than a division by zero.
    return humans > 0 ? sum / humans : 0;
}

std::string PlayerMan::GetPlayersStatLog() const
{
    std::string text;
    for (std::size_t i = 0; i < mPlayers.size(); ++i)
        text += Format("Player: {0}\n{1}\n", i, mPlayers[i]->GetPlayerStatLog());
    return text;
}

bool PlayerMan::ScaleRosters()
{
    // Scaling is done once; later calls report success without touching the rosters again.
    if (mRosterScaled)
        return true;
    Player* owner = GetLobbyOwner();
    // False means not yet: the caller can ask again, since nothing has been changed at this point.
    if (!owner || std::ssize(mPlayers) < kTeamMax || !std::ranges::all_of(mPlayers, HasArrived))
        return false;

    int level = 0;
    double power = 0;
    // Measured before the loop, because the owner's own roster is scaled in it too; reading the
    // averages later would mix scaled and unscaled heroes.
    owner->GetMPAvgHeroStats(level, power);
    CallPlayers([&](Player& player) {
        player.ScaleRoster(owner, level, power);
        // Abilities are refreshed and reset only after the roster has its new figures, so they
        // start from the scaled values.
        player.Refresh(false, true, true);
    });
    mRosterScaled = true;
    return true;
}

void PlayerMan::StoreNetHeroes(NetPlayer* netPlayer, std::vector<int> heroes)
{
    mPendingNetHeroes.push_back({netPlayer, std::move(heroes)});
}

void PlayerMan::SpawnNextTeam()
{
    if (mPendingNetHeroes.empty())
        return Log::Warning("Team queue is empty");
    // Taken off the queue before anything is done with it, so an entry that is skipped cannot come
    // round again.
    const PendingHeroes team = std::move(mPendingNetHeroes.front());
    mPendingNetHeroes.pop_front();

    // The networked player may have gone while its team waited. Such an entry uses up the call;
    // the next team is left for the next call.
    if (!team.mNetPlayer)
        return Log::Warning("PlayerMan.SpawnNextTeam:  Player has no NetPlayer, skipping");
    // Only other players are given their heroes from here. An entry for the local player is
    // dropped and the call moves on to the next one.
    if (!team.mNetPlayer->IsLocalPlayer())
        return team.mNetPlayer->ForceHeroes(team.mHeroes);
    Log::Warning("Skipping local player");
    if (!mPendingNetHeroes.empty())
        SpawnNextTeam();
}

void PlayerMan::SpawnRemainingTeams()
{
    // This ends because each call takes at least one entry off the queue, even when it spawns
    // nothing.
    while (!mPendingNetHeroes.empty())
        SpawnNextTeam();
}
