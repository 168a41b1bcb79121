/*
 * Handles the multiplayer side of the battle screen: the connection overlay and countdown, the
 * allies' hero icons, lobby notices and the choice of a reward after a victory. Allies are seated
 * on the first hero message from them, and mAllySlotNetIds records which slot belongs to which net
 * id until RemovePlayer frees it. Lobby news is only stored in mRequests under a lock. On the
 * reward popup mRewardsIndex holds the tier being browsed, and each change of tier fills the popup
 * anew from the crate tables. Both victory popups raise MultiplayerVictory when they are
 * destroyed.
 */
#include "screens/battle/GamePanel.h"

#include "app/audio/AudioManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Enemy.h"
#include "content/SpriteManager.h"
#include "content/design/ConstValues.h"
#include "content/design/ItemValues.h"
#include "content/design/SQLiteService.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetHeroMsg.h"
#include "multiplayer/NetPlayer.h"
#include "online/MessageClient.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/BossRewards.h"
#include "screens/battle/RewardTiers.h"
#include "store/Store.h"
#include "ui/widgets/HoverTooltip.h"

using namespace Screens;

namespace {

constexpr int kSeats = 4;
// Looking up this value with GetAllyIndex finds the first free slot, so it must not be a real
// player's net id.
constexpr int kFreeSlot = -1;
/// How long the player waits for a connection before being offered a way out.
constexpr double kDisconnectDelay = 3;

std::string MemberName(std::uint64_t userId)
{
    // The name is escaped because it can end up in text that carries markup, such as the colour
    // tag in the lobby toast.
    return Text::Escape(Account().GuildMemberUsername(userId));
}

/// Names the players, the local one first. Returns how many of them have an account.
int FillSeats(const UIElement& overlay, int localTeam)
{
    int realPlayers = 0;
    for (int team = 0; team < kSeats; ++team) {
        // Turns the order so that the local team lands on seat 0: for local team 2, teams 2, 3, 0
        // and 1 take seats 0, 1, 2 and 3. Adding kSeats first keeps the remainder from going
        // negative.
        const int seat = (team + kSeats - localTeam) % kSeats;
        const Player* player = PlayerMan::self->GetPlayerWithServerTeamIndex(team);
        const NetPlayer* netPlayer = player ? player->GetNetPlayer() : nullptr;
        overlay[seat].SetText(netPlayer ? MemberName(netPlayer->UserId())
                                        : Format("{0} {1}", Tr(Str::Game_Player), seat + 1));
        // A player without a net player, or with user id 0, fills a seat but is not counted.
        realPlayers += netPlayer && netPlayer->UserId() != 0;
    }
    return realPlayers;
}

Color AllyColor(Color current, kNetHeroMsg message)
{
    // Red for low health outranks the skill colours: a ready skill turns only a white icon yellow,
    // and a used skill leaves red alone. HealthSafe and Dead bring the icon back to white.
    switch (message) {
    case kNetHeroMsg::SkillReady: return current == Color::White() ? Color::Yellow() : current;
    case kNetHeroMsg::SkillUsed: return current == Color::Red() ? current : Color::White();
    case kNetHeroMsg::HealthLow: return Color::Red();
    case kNetHeroMsg::HealthSafe:
    case kNetHeroMsg::Dead: break;
    }
    return Color::White();
}

std::string DifficultyText(int tier)
{
    const int lowest = RewardTiers::LowestDifficulty(tier);
    // The last tier that can be reached has no upper end and is written with a plus. Otherwise the
    // range stops just below the next tier: if that starts at 20, a tier from 10 reads 10 - 19.
    if (!RewardTiers::ReachesNext(tier, ConstValues::MaxMp() - 1))
        return Format("{1} {0}+", lowest, Tr(Str::Game_Difficulty));
    return Format("{2} {0} - {1}", lowest, RewardTiers::LowestDifficulty(tier + 1) - 1, Tr(Str::Game_Difficulty));
}

void ShowCrateSoulstones(const UIElement& stoneBG, int crateId)
{
    const auto rewards = SQLiteService::Query<SQL::CrateFixedRewards>(
        "SELECT reward_type_id, resource_id FROM crate_fixed_rewards WHERE crate_id = ?;", {crateId});
    for (const auto& reward : rewards) {
        const RosterHero* hero = LocalRoster().GetHero(reward.ResourceId);
        // The crate may hold other kinds of reward, and a hero unknown to the local roster has no
        // portrait to show.
        if (reward.RewardTypeId != Store::REWARD_TYPE_HERO_FRAGMENTS || !hero)
            continue;
        // There is a single portrait, so if several rewards qualify the last one stays on show.
        const UIElement portrait = stoneBG["Stone/Mask/Hero"];
        portrait.SetSprite(hero->GetPortrait());
        HoverTooltip::SetSoulstoneTooltip(portrait, *hero);
        stoneBG.Show();
    }
}

/// Notes the kinds of reward for which the list has no entry.
void LogUnlistedReward(int rewardType)
{
    switch (rewardType) {
    case Store::REWARD_TYPE_HERO_FRAGMENTS: Log::Info("Soulstone reward"); break;
    case Store::REWARD_TYPE_GOLD: Log::Info("gold reward"); break;
    case Store::REWARD_TYPE_TICKETS: Log::Info("tickets reward"); break;
    case Store::REWARD_TYPE_LADDER_POINTS: Log::Info("ladder points reward"); break;
    case Store::REWARD_TYPE_GEMS: Log::Info("gems reward"); break;
    default: break;
    }
}

/// Named items, rarest first, and then the rarities from which any item may come.
void ShowCrateGear(const UIElement& cell, int crateId)
{
    std::vector<SQL::Items> items;
    std::vector<int> rarities;
    for (const auto& reward :
         SQLiteService::Query<SQL::CrateRewards>("SELECT * FROM crate_rewards WHERE crate_id = ?;", {crateId})) {
        if (reward.RewardTypeId == Store::REWARD_TYPE_ITEM_FRAGMENTS_RARITY) {
            rarities.push_back(reward.ResourceTierId);
        } else if (reward.RewardTypeId == Store::REWARD_TYPE_ITEM_FRAGMENTS) {
            // An item id without a design entry is left out of the list.
            if (const auto item = ItemValues::self->Get(reward.ResourceId))
                items.push_back(*item);
        } else {
            LogUnlistedReward(reward.RewardTypeId);
        }
    }
    // The sort is stable, so items of equal rarity stay in the order in which the query returned
    // them.
    std::ranges::stable_sort(items, std::greater(), &SQL::Items::RarityId);

    // Removes the entries of the tier shown before. The cell itself stays, since the new entries
    // are copied from it.
    cell.DestroySiblings();
    for (const SQL::Items& item : items) {
        const UIElement entry = cell.Copy(Format("item,{0}", item.Id));
        entry.SetSprite(ItemValues::self->LoadIcon(item.Id));
        HoverTooltip::SetGearTooltip(entry, LocalPlayer().GetInventory(), item.Id);
    }
    for (const int rarity : rarities) {
        const UIElement entry = cell.Copy(Format("rarity,{0}", rarity));
        entry.SetSprite(RaritySprite(rarity));
        HoverTooltip::SetTooltip(entry, Format("{0} {1}", Tag("ItemRarity_{0}", rarity), Tr(Str::Barracks_Items)));
    }
}

/// The tutorial's toast names no lobby (its id is 0): the match that it leads to is played here, so a tap on it joins
/// nothing and opens no matchmaker session.
void JoinLobby(std::uint64_t lobbyId)
{
    if (lobbyId == 0)
        return;
    if (MatchmakerClient::self->IsReady())
        MatchmakerClient::self->JoinLobby(lobbyId);
    else
        MatchmakerClient::self->ConnectAndJoin(lobbyId);
}

} // namespace

// Clears what a countdown may have left on the overlay before it decides whether to show it. An
// empty text closes the overlay, and any other opens it with that text as its status.
void GamePanel::ShowConnecting(const std::string& connectText)
{
    const UIElement overlay = mRoot["Connecting"];
    overlay["Image"].Hide();
    overlay["TextBG"].Hide();
    for (int seat = 0; seat < kSeats; ++seat)
        overlay[seat].SetText("");
    overlay["Seats"].Hide();

    if (connectText.empty())
        overlay.Hide();
    else
        _OpenConnecting(connectText);
}

// Shows one step of the countdown to a match, with 0 as the start itself. Each step opens the
// overlay anew and so also restarts the wait for the disconnect button.
void GamePanel::ShowConnecting(int count)
{
    _OpenConnecting("");
    const UIElement overlay = mRoot["Connecting"];
    overlay["Seats"].Show();

    const NetPlayer* local = LocalPlayer().GetNetPlayer();
    // FillSeats needs a team from 0 to 3 for its seat order, so an index outside that range is
    // clamped, and without a net player team 0 is assumed.
    const int localTeam = local ? std::clamp(local->ServerTeamIndex(), 0, kSeats - 1) : 0;
    const int realPlayers = FillSeats(overlay, localTeam);

    // Only the start title is written out, and only in other languages. The numbers, and the
    // English start, are pictures named after the count.
    if (count == 0 && !Locale::self->IsEnglish()) {
        ShowWrittenTitle(overlay, Str::Multiplayer_Go);
    } else {
        overlay["TextBG"].Hide();
        overlay["Image"].SetSprite(SpriteManager::self->GetSprite(Format("UI/Sprites/title_n{0}", count)));
        overlay["Image"].Show();
    }
    // Every match start is counted, in English too, where the title is a picture and not the written word.
    if (count == 0)
        SessionMetrics().MultiplayerStarted(localTeam == 0 ? realPlayers : 0);
}

void GamePanel::_OpenConnecting(const std::string& status)
{
    const UIElement overlay = mRoot["Connecting"];
    overlay.Show();
    overlay["Text"].SetText(status);
    overlay["DisconnectBut"].Hide();
    // Unscaled time keeps the wait at 3 real seconds even when the game's time scale is slowed or
    // stopped.
    mDisconnectButTime = Time::UnscaledNow() + kDisconnectDelay;
}

void GamePanel::_UpdateDisconnectBut()
{
    if (!mDisconnectButTime || Time::UnscaledNow() <= *mDisconnectButTime)
        return;
    // The time is used up before the other checks, so the button is offered at most once for each
    // opening, and not later if the overlay happens to be hidden now.
    mDisconnectButTime.reset();

    const UIElement overlay = mRoot["Connecting"];
    // A match against the AI has no connection to give up, and leaving it would strand the guide that began it.
    if (!overlay.IsShown() || Level::self->IsAIMatch())
        return;
    overlay["DisconnectBut"].Show();
    overlay["DisconnectBut"].OnClick([] { Level::self->ReturnToSinglePlayer(); });
}

void GamePanel::InitAllySlots()
{
    // Seating looks for slots that hold kFreeSlot, so this has to run before the first ally can be
    // given one.
    mAllySlotNetIds.fill(kFreeSlot);
}

int GamePanel::GetAllyIndex(int netId) const
{
    const auto slot = std::ranges::find(mAllySlotNetIds, netId);
    return slot == mAllySlotNetIds.end() ? -1 : static_cast<int>(slot - mAllySlotNetIds.begin());
}

UIElement GamePanel::FindAllyT(int teamIndex) const
{
    return mRoot.Optional(Format("AllyArea/Team{0}", teamIndex));
}

// Returns the ally's slot, taking the first free one if the ally has none yet. Repeated calls for
// the same net id give the same slot, and -1 means that the slots are all taken.
int GamePanel::_SeatAlly(int netId)
{
    if (const int seated = GetAllyIndex(netId); seated >= 0)
        return seated;
    const int slot = GetAllyIndex(kFreeSlot);
    if (slot < 0)
        return slot;

    mAllySlotNetIds.at(static_cast<std::size_t>(slot)) = netId;
    const Player* ally = PlayerMan::self->FindPlayer(netId);
    const UIElement team = FindAllyT(slot);
    for (int index = 0; index < Player::kTeamSize; ++index) {
        // An ally who is not found, or an empty place in the team, falls through to the plain
        // profile picture.
        const RosterHero* hero = ally ? ally->GetRoster()->GetSelectedTeam()->GetHero(index) : nullptr;
        // The local roster has every hero's portrait loaded.
        const RosterHero* own = hero ? LocalRoster().GetHero(hero->Id()) : nullptr;
        const UIElement icon = team[Format("Hero{0}", index)];
        icon.SetSprite(own && own->GetPortrait() ? own->GetPortrait() : Resources::Load<Sprite>("UI/Hud/Profile"));
        // The slot may have belonged to someone else, so the colour and the death mark of the
        // former hero are cleared.
        icon.Tint(Color::White());
        icon["DeadImage"].Hide();
    }
    team.Show();
    return slot;
}

void GamePanel::RemovePlayer(int netId)
{
    const int slot = GetAllyIndex(netId);
    if (slot < 0)
        return;
    FindAllyT(slot).Hide();
    // Freeing the slot lets the next new ally take it. The icons stay as they are, hidden, until
    // _SeatAlly fills them again.
    mAllySlotNetIds.at(static_cast<std::size_t>(slot)) = kFreeSlot;
}

void GamePanel::UpdateHero(int netId, int heroIndex, kNetHeroMsg message)
{
    // The local player has no ally slot, and an id equal to kFreeSlot would match an empty slot as
    // if it were seated.
    if (netId == LocalPlayer().NetId() || netId == kFreeSlot)
        return;
    // An ally is seated by its first message. With no slot left the index is -1, and the message
    // is dropped if no such element is found.
    const UIElement icon = FindAllyT(_SeatAlly(netId)).Optional(Format("Hero{0}", heroIndex));
    if (!icon)
        return;
    // The new colour depends on the current one, so the icon itself carries the hero's state
    // between messages.
    icon.Tint(AllyColor(icon.Get<Image>()->GetColor(), message));
    if (message == kNetHeroMsg::Dead)
        icon["DeadImage"].Show();
}

void GamePanel::LobbyUpdated(int count)
{
    {
        // Only the number is stored here, and a newer count replaces one not yet read. The inner
        // block releases the lock before the matchmaker is called, so the lock is not held during
        // that call.
        const std::scoped_lock lock(mRequestLock);
        mRequests.mLobbyMemberCount = count;
    }
    // The match starts once the fourth seat is filled, and only the lobby's owner asks for it, so
    // the members do not all send the request.
    if (count == kSeats && MatchmakerClient::self->IsLobbyOwner())
        MatchmakerClient::self->StartLobbyMatch();
}

void GamePanel::NewLobbyDetected(std::uint64_t id)
{
    const std::scoped_lock lock(mRequestLock);
    mRequests.mNewLobbyId = id;
}

void GamePanel::_LobbyCountDisplay(int count)
{
    // Three members read as 3/4, and a count below 1 leaves the text blank.
    mLobbyNotif["Text"].SetText(count < 1 ? "" : Format("{0}/{1}", count, kSeats));
}

void GamePanel::_DisplayLobbyToast(std::uint64_t lobbyId, const std::string& strMessage)
{
    const auto toast = UIPopup::Load("Achievement", UIPopup::kPopupType::Notification, UIPopup::kScreenSide::Top);
    if (!toast)
        return;

    const UIElement root = toast->PopupObj();
    root["MaskBG/Mask/Image"].SetSprite(
        Resources::TryLoad<Sprite>(Format("UI/Boss/Banners/Boss{0}", MessageClient::self->MpBossID())));
    root["MaskBG"].Show();
    // Without a message the lobby id is used as a guild member's user id to find the host's name.
    const std::string host = strMessage.empty() ? MemberName(lobbyId) : strMessage;
    root["Text"].SetText(Tr(Str::Game_JoinBattle, Format("<color=#902d47>{0}</color>", host)));
    // The name's dark red is lost on the dark toast, so the whole line is drawn dark within a light outline.
    if (const auto text = root["Text"].Get<Text>()) {
        text->SetColor(Color::FromBytes(0x24, 0x1a, 0x3a));
        text->SetOutlineColor(Color::White());
    }

    // An ordinary toast goes away after 6 seconds and, outside the tutorial, on an upward swipe.
    // One with its own message gets neither here, and points at itself with a hand instead.
    if (strMessage.empty()) {
        if (!TutorialManager::self->IsActive())
            toast->CloseOnSwipeUp();
        toast->SetAutoCloseTime(6);
    } else {
        root.Optional("HandPointer").Show();
        root.Animate();
    }
    toast->SetIgnoreTime(0.3f);
    toast->SetButtonFunc([lobbyId](const std::string&) { JoinLobby(lobbyId); }, true);
    if (TutorialManager::self->IsRunning())
        TutorialManager::self->SetLobbyToastPopup(toast->shared_from_this());
}

// Opens one of the two victory popups and ties onDestructed to its end. The result is empty if
// another menu popup is showing or the load fails, and then no handler is attached, so
// MultiplayerVictory is not raised through it.
Ref<UIPopup> GamePanel::_CreateVictoryPopup(const std::string& name, void (GamePanel::*onDestructed)(UIPopup&))
{
    if (MenuPopupShowing())
        return {};

    AudioManager::self->PlayRandomMusic("MultiplayerRewardsMusic", 0.2f, 0.2f, false);
    const auto popup = UIPopup::Load(name, UIPopup::kPopupType::Menu);
    if (!popup)
        return {};
    if (!Locale::self->IsEnglish())
        ShowWrittenTitle(popup->PopupObj(), Str::Multiplayer_Victory);
    popup->Destructed.Add(this, onDestructed);
    return popup;
}

void GamePanel::CreateRewardPopup_Destructed(UIPopup& uiPopup)
{
    // The handler takes itself off the popup before it raises the event, so it answers once for
    // each popup.
    uiPopup.Destructed.Remove(this, &GamePanel::CreateRewardPopup_Destructed);
    MultiplayerVictory.Raise();
}

void GamePanel::WaitingPopup_Destructed(UIPopup& uiPopup)
{
    uiPopup.Destructed.Remove(this, &GamePanel::WaitingPopup_Destructed);
    MultiplayerVictory.Raise();
}

Ref<UIPopup> GamePanel::CreateWaitingPopup()
{
    return _CreateVictoryPopup("Lobby/RewardWaiting", &GamePanel::WaitingPopup_Destructed);
}

void GamePanel::CreateRewardPopup()
{
    const auto popup = _CreateVictoryPopup("Lobby/RewardSelection", &GamePanel::CreateRewardPopup_Destructed);
    if (!popup)
        return;

    // The matchmaker's boss level comes first, and a value below 1 counts as unknown and is
    // replaced by the one from the message client.
    int bossLevel = MatchmakerClient::self->CurrentBossLevel();
    if (bossLevel < 1)
        bossLevel = ToInt(MessageClient::self->MpBossLvl());
    // Browsing begins at the tier the match has earned: boss level 3 and lobby difficulty 4 give 3
    // - 2 + 4 = 5, and TierOf turns that into a tier.
    mRewardsIndex = RewardTiers::TierOf(ToInt(bossLevel - 2.0 + MatchmakerClient::self->LobbyDifficulty()));

    popup->SetText(Tr(Str::Confirm), "BG/SelectBut/Text");
    popup->SetButtonFunc(Guard(this, [this, popup](const std::string& name) { _OnBossRewardsButtons(name, *popup); }),
                         false);
    _PopulateBossRewards(*popup);
    popup->SetAutoCloseTime(15);
    popup->SetTimerText(popup->PopupObj()->Find<Text>("BG/Timer").Get());
}

void GamePanel::_PopulateBossRewards(UIPopup& popup) const
{
    const Enemy* enemy = Level::self->EnemyUnit();
    // The enemy may be gone, or have no valid id, by the time the rewards are shown, so the
    // message client's boss id stands in for it.
    const int bossId = enemy && enemy->DBId() >= 1 ? enemy->DBId() : ToInt(MessageClient::self->MpBossID());
    ShowBossRewards(popup, bossId, mRewardsIndex);
}

void ShowBossRewards(UIPopup& popup, int bossId, int tier)
{
    const UIElement root = popup.Find("BG/Rewards");
    root["Lvl"].SetText(Format("{0} {1}", Tr(Str::Level), tier));
    root["Dif"].SetText(DifficultyText(tier));

    const auto crate =
        SQLiteService::QueryFirst<SQL::Crates>("SELECT id FROM crates WHERE boss_id = ? AND tier = ?;", {bossId, tier});
    // Without a crate for this boss and tier, only the level and difficulty lines are written.
    if (!crate)
        return;
    ShowCrateSoulstones(root["StoneBG"], crate->Id);
    ShowCrateGear(root["Scroll/Viewport/Content/0"], crate->Id);
}

// SelectBut and ExitBut both send a difficulty and close the popup, while the other buttons change
// the tier and redraw. Selecting sends the difficulty that represents the browsed tier, and
// leaving sends the difficulty of the match itself.
void GamePanel::_OnBossRewardsButtons(const std::string& name, UIPopup& popup)
{
    if (name == "SelectBut" || name == "ExitBut") {
        int difficulty = Level::self->MPDifficulty();
        if (name == "SelectBut") {
            difficulty = RewardTiers::Representative(mRewardsIndex);
            SessionMetrics().MultiplayerRewardChosen(difficulty);
            Log::Warning(Format("Request Reward: {0}", difficulty));
        }
        if (NetPlayer* netPlayer = LocalPlayer().GetNetPlayer())
            netPlayer->CallCmdSendMPRewardSelection(difficulty);
        popup.Destruct();
        return;
    }

    if (name == "RightBut") {
        // The player may move up only to tiers that the match's difficulty has reached. Otherwise
        // nothing changes and no redraw is needed.
        if (!RewardTiers::ReachesNext(mRewardsIndex, Level::self->MPDifficulty()))
            return;
        mRewardsIndex = std::min(mRewardsIndex + 1, RewardTiers::kHighestBrowsed);
    } else {
        // LeftBut steps down and stops at tier 1, so 3 becomes 2 and 1 stays 1. Any other button
        // name goes back to tier 1.
        mRewardsIndex = name == "LeftBut" ? std::max(mRewardsIndex - 1, 1) : 1;
    }
    _PopulateBossRewards(popup);
}
