// The Play view: the boss panel with the lobby button, and the club's lobbies as rows after the chat.

#include "screens/clubs/SocialPanel.h"

#include "battle/units/BossManager.h"
#include "content/design/GameValues.h"
#include "engine/widgets/Text.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"
#include "ui/Gfx.h"
#include "ui/buttons/UIKeyboardBut.h"
#include "ui/widgets/HoverTooltip.h"

using namespace Screens;

namespace {

// Draws the Play view through ChatUpdate: wiring on the first call, then messages, lobby rows,
// tickets, the lobby button and the shown boss. Rows live in mLobbyTs under their lobby id, so a
// redraw reuses the row of a lobby that still exists and destroys the others. Join, create, start
// and leave go to MatchmakerClient, which is told to connect first if it is not ready to join or
// create. In a guided lesson a made-up lobby can join the rows, and the created-match flag in
// TeachingMomentsManager links its create, draw and start steps.
constexpr Color kJoinedLobbyColor{0, 1, 1, 1};
/// The id of the lesson's lobby, which no server ever hears of.
constexpr std::uint64_t kFacadeLobby = 0;

bool LessonRuns()
{
    return TeachingMomentsManager::self->IsExecuting();
}

std::uint64_t OwnId()
{
    return GameValues::self->m_UserID;
}

} // namespace

// The boss of the current lobby wins. An id below 1 counts as none and falls back to the message
// client's boss: lobby boss 0 and message boss 4 give 4. Without either client the result is 0.
int SocialPanel::_ShownBossId()
{
    const int lobbyBoss = MatchmakerClient::self ? MatchmakerClient::self->CurrentBossId() : 0;
    if (lobbyBoss >= 1)
        return lobbyBoss;
    return MessageClient::self ? static_cast<int>(MessageClient::self->MpBossID()) : 0;
}

SpritePtr SocialPanel::_BossBanner(int bossId)
{
    if (SpritePtr banner = Gfx::TryLoad<Sprite>(Format("UI/Boss/Banners/Boss{0}", bossId)))
        return banner;
    return Gfx::TryLoad<Sprite>("UI/ItemIcons/icon_QQ");
}

std::string SocialPanel::_BossName(int bossId)
{
    const SQL::Bosses* boss = BossManager::self->GetBossData(bossId);
    return boss ? Tag("DisplayName_Bosses{0}", boss->Id) : Tr(Str::Common_Unknown);
}

// Called on each ChatUpdate but wires only once, as mIsPlayInit turns later calls into no-ops.
void SocialPanel::_InitPlay()
{
    if (mIsPlayInit)
        return;
    mPlayRT["Boss/Header/InfoBut"].OnClick([this] { _CreateGameInfoPopup(); });
    mPlayRT["Social/Chat/ChatButs/Button"]->GetOrAdd<UIKeyboardBut>()->SetFunc(
        Guard(this, &SocialPanel::_OnChatEndEdit));
    if (const UIElement title = mPlayRT.Optional("Boss/Info/TimerTitle"))
        title.SetText(Tr(Str::Guild_Chat_Timer));
    mIsPlayInit = true;
}

void SocialPanel::ChatUpdate()
{
    _InitPlay();
    // _PlayInitLobbies adds to mLobbyCount instead of setting it, so without this reset the count
    // would grow with each redraw.
    mMessageCount = 0;
    mLobbyCount = 0;
    if (MessageClient::self)
        MessageClient::self->SetNewMessages(0);
    _PlayInitMessages();
    _PlayInitLobbies();
    ShowTheirWords(mPlayRT["Social/Header/Text"],
                   Format("{0} {1}", Account().GuildName().value_or(""), Tr(Str::Guild_Chat_Chat)));
    // The list's content takes the height of its rows by itself.
    mScrollToBottom = true;

    const UserData& account = Account();
    // The placeholders go by number, not by order: {3} is the label and {2} the colour. With 7
    // tickets and a cap of 5 the 7 is drawn in #3AF9B3FF; 5 of 5 keeps the plain colour, as the
    // test is strict.
    mPlayRT["Boss/Header/Tickets"].SetText(
        Format("{3} <sprite=7><color={2}>{0}</color>/{1}", account.Tickets(), account.TicketCap(),
               account.Tickets() > account.TicketCap() ? "#3AF9B3FF" : "#EEEBF6FF", Tr(Str::Tickets)));
    _UpdateMatchmakingButs(mPlayRT["Boss/Info/TicketButBG/TicketBut"]);
    const int bossId = _ShownBossId();
    mPlayRT["Boss/Info/Mask/BossBG/Image"].SetSprite(_BossBanner(bossId));
    mPlayRT["Boss/Header/Text"].SetText(_BossName(bossId));
}

void SocialPanel::_PlayInitLobbies()
{
    const bool inLobby = Data().IsInLobby();
    // This map is a local copy, so the lesson's entry added below stays out of MessageClient.
    std::map<std::uint64_t, BasicLobby> lobbies =
        MessageClient::self ? MessageClient::self->Lobbies() : std::map<std::uint64_t, BasicLobby>{};
    // Dead rows go before the lesson's lobby is added to the map. Its id is therefore not found
    // here, and its row is rebuilt on each draw instead of being reused.
    std::erase_if(mLobbyTs, [&](auto& entry) {
        if (lobbies.contains(entry.first))
            return false;
        entry.second.Destroy();
        return true;
    });
    if (LessonRuns() && TeachingMomentsManager::self->HasCreatedFacadeMatch()) {
        const auto own = static_cast<std::uint32_t>(OwnId());
        lobbies[kFacadeLobby] = {.mName = "Fake Lobby", .mPlayers = {own}, .mOwner = own};
    }
    mLobbyCount += static_cast<int>(lobbies.size());

    const UIElement content = mPlayRT["Social/Chat/Scroll/Viewport/Content"];
    const UIElement rows = content["GLG"];
    // The template sits beside GLG, not inside it, so the lesson's row can bear the same name,
    // Lobby0, among the rows.
    const UIElement rowTemplate = content["Lobby0"];
    rowTemplate.Hide();
    for (const auto& [id, lobby] : lobbies) {
        if (const auto known = mLobbyTs.find(id); known != mLobbyTs.end()) {
            _SetupLobbyPlayerImages(known->second, lobby.mPlayers);
            // No name is passed for a known row, so the lobby name written when the row was made
            // stays.
            _SetupLobbyButton(known->second, id, inLobby, std::nullopt);
            known->second->SetAsLastSibling();
            continue;
        }
        const UIElement row = rowTemplate.Copy(Format("Lobby{0}", id), rows);
        mLobbyTs[id] = row;
        _SetupLobbyButton(row, id, inLobby, lobby.mName);
        _SetupLobbyPlayerImages(row, lobby.mPlayers);
        row.Show();
    }
}

void SocialPanel::_SetupLobbyPlayerImages(const UIElement& row, const std::vector<std::uint32_t>& players)
{
    // Walks the seats, not the players: with 2 players, seats 0 and 1 are filled and the higher
    // ones hidden.
    for (int seat = 0; seat < LobbyData::kSeats; ++seat) {
        const UIElement image = row.Optional(Format("BG/{0}/Image", seat));
        if (!image)
            continue;
        HoverTooltip& tooltip = HoverTooltip::On(image);
        if (seat >= std::ssize(players)) {
            image.Hide();
            continue;
        }
        const UserData::GuildMember* member = Account().GetGuildMember(players[static_cast<std::size_t>(seat)]);
        tooltip.SetTooltip(member ? engine::Text::Escape(member->mUsername) : "???");
        image.SetSprite(member ? ClubTexts::AccountIcon(member->mIconID)
                               : Gfx::TryLoad<Sprite>("UI/ItemIcons/icon_QQ"));
        image.Show();
    }
}

void SocialPanel::_SetupLobbyButton(const UIElement& row, std::uint64_t lobbyId, bool inLobby,
                                    const std::optional<std::string>& name)
{
    const UIElement nameplate = row["BG/Nameplate/Text"];
    const UIElement button = row["BG/JoinBut"];
    const UIElement label = button["Text"];
    // Leaving is red, as closing is; joining is green.
    const auto offer = [&](bool leave) {
        label.SetText(Tr(leave ? Str::Guild_Chat_Leave : Str::Guild_Chat_Join));
        SetButtonColor(button, leave ? "red" : "green");
    };
    // A lobby whose id equals the user's own id is the player's own. The test comes before the
    // lesson check, so it holds during a lesson too.
    if (lobbyId == OwnId()) {
        nameplate.SetText(Tr(Str::Guild_Chat_YourLobby));
        offer(true);
        return button.OnClick([] { MatchmakerClient::self->LeaveLobby(); });
    }
    if (LessonRuns()) {
        if (TeachingMomentsManager::self->HasCreatedFacadeMatch()) {
            offer(true);
            button.OnClick([] {});
        }
        return;
    }
    if (name)
        ShowTheirWords(nameplate, *name);
    // Colour and label follow this match of ids, while the click follows inLobby, captured by
    // value: it acts on the state at drawing time, and only a redraw changes it.
    const bool isJoined =
        MatchmakerClient::self && MatchmakerClient::self->IsInLobby() && MatchmakerClient::self->LobbyId() == lobbyId;
    nameplate.Tint(isJoined ? kJoinedLobbyColor : Color::White());
    offer(isJoined);
    // While the player sits in a lobby, every row's button leaves it.
    button.OnClick([this, lobbyId, inLobby] {
        if (inLobby)
            MatchmakerClient::self->LeaveLobby();
        else
            _JoinChatLobby(lobbyId);
    });
}

void SocialPanel::_JoinChatLobby(std::uint64_t lobbyId)
{
    if (MatchmakerClient::self->IsReady())
        MatchmakerClient::self->JoinLobby(lobbyId);
    else
        MatchmakerClient::self->ConnectAndJoin(lobbyId);
}

// A player in a lobby gets Start as its owner or an unpressable Waiting as a guest, lesson or not.
// Only outside a lobby does the lesson choose between the real and the made-up one.
void SocialPanel::_UpdateMatchmakingButs(const UIElement& button)
{
    if (!MatchmakerClient::self)
        return;
    const UIElement label = button["Text"];
    const auto set = [&](Str text, bool pressable, std::function<void()> click) {
        label.SetText(Tr(text));
        button.SetInteractable(pressable);
        // A null click becomes an empty function, so that the action of an earlier state does not
        // stay on the button.
        button.OnClick(click ? std::move(click) : [] {});
    };
    if (Data().IsInLobby()) {
        if (MatchmakerClient::self->IsLobbyOwner())
            return set(Str::Lobby_Start, true, [] { MatchmakerClient::self->StartLobbyMatch(); });
        return set(Str::Lobby_Waiting, false, nullptr);
    }
    if (!LessonRuns())
        return set(Str::Lobby_Create, true, [] { _CreateLobby(); });
    if (TeachingMomentsManager::self->HasCreatedFacadeMatch())
        return set(Str::Lobby_Start, true, [this] { _StartFacadeLobby(); });
    set(Str::Lobby_Create, true, [this] { _CreateFacadeLobby(); });
}

void SocialPanel::_CreateLobby()
{
    Log::Info("Creating lobby");
    if (MatchmakerClient::self->IsReady())
        MatchmakerClient::self->CreateLobby(MatchmakerClient::kClosedLobby);
    else
        MatchmakerClient::self->ConnectAndCreateLobby();
}

void SocialPanel::_CreateFacadeLobby()
{
    Log::Info("Creating lobby");
    if (!LessonRuns())
        return;
    // The flag must be set before the redraw, since _PlayInitLobbies adds the made-up lobby only
    // when it finds it set. The event comes last, when the row is already there.
    TeachingMomentsManager::self->SetHasCreatedFacadeMatch(true);
    _PlayInitLobbies();
    PurchasedFacadeTicket.Raise();
}

void SocialPanel::_StartFacadeLobby()
{
    // Cleared before the event, so a redraw that the event leads to no longer adds the made-up
    // lobby.
    TeachingMomentsManager::self->SetHasCreatedFacadeMatch(false);
    StartFacadeMatch.Raise();
}
