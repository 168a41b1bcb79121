// The end of a match on a game server: the owner's pick of the reward, and the news of the result.

#include "multiplayer/NetPlayer.h"

#include "app/Game.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/RewardRows.h"
#include "engine/core/Json.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetState.h"
#include "profile/Inventory.h"
#include "profile/QuestManager.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIPopup.h"

namespace {

constexpr int kAchievementMatches = 5;
constexpr int kAchievementPoints = 8;
constexpr int kQuestWinMatches = 1;
constexpr int kQuestEarnPoints = 3;
/// The result comes up a moment after the owner's pick, with its button where the pick's was: taps that were meant
/// for the pick must not close it before it is seen.
constexpr float kResultIgnoreSeconds = 1;

struct Score {
    explicit Score(const Json& record) : points(json::Int(record, "points")), hostBonus(json::Int(record, "host_bonus"))
    {
    }

    int Total() const { return ToInt(static_cast<double>(points) + hostBonus); }

    int points;
    int hostBonus;
};

void ChargeOwner(bool isVictory)
{
    TheAccount().ConsumeTicket();
    if (GamePanel::self && GamePanel::self->EventRunning())
        TheAccount().IncrementEvent(GamePanel::self->EventID(), 1);
    ++(isVictory ? SessionMetrics().mMultiplayerGamesWon : SessionMetrics().mMultiplayerGamesLost);
}

void Credit(const Json& record, bool isVictory)
{
    ThePlayer().GetRoster()->SetSoulStonesRewardData(record, false, RewardSource::Multiplayer, "chest_0");
    ThePlayer().GetInventory()->SetRewardData(record, false, RewardSource::Multiplayer, "chest_0");

    const int total = Score(record).Total();
    QuestCollection& quests = QuestManager::self->CurrentQuests();
    SessionMetrics().mMultiplayerPointsEarned += total;
    TheAccount().IncrementAchievement(kAchievementPoints, total);
    quests.IncrementQuestsOfType(kQuestEarnPoints, total);
    if (!isVictory)
        return;
    quests.IncrementQuestsOfType(kQuestWinMatches, 1);
    for (const auto& currency : json::Object(record, "oc").items())
        TheAccount().AddCurrency(ParseNumber<int>(currency.key()).value_or(0), json::AsInt(currency.value()));
}

void ShowScore(UIPopup& popup, const Score& score, bool isVictory)
{
    const std::string table = isVictory ? "Points/" : "PointsBG/";
    popup.SetText(std::to_string(score.Total()), table + "TotalBG/Text");
    popup.SetText(std::to_string(score.points), table + "Numbers/Points");
    popup.SetText(std::to_string(score.hostBonus), table + "Numbers/HostBonus");
    for (const char* path : {"Numbers/HostBonus", isVictory ? "Labels/HostBonus" : "Label/HostBonus"})
        popup.SetActive(score.hostBonus >= 1, table + path);
}

void MPVictoryOrDefeatPopup_Destructed(UIPopup&)
{
    AudioManager::self->ReEvaluateInGameMusic();
}

// The popup outlives the networked player, which goes with the server.
void ShowResult(const Json& record, bool isVictory)
{
    const auto popup = UIPopup::Load(isVictory ? "TeamBattleFanfare" : "MPLossFanfare", UIPopup::kPopupType::Menu);
    popup->SetButtonFunc([](const std::string&) { Level::self->ReturnToSinglePlayer(); }, true);
    popup->SetIgnoreTime(kResultIgnoreSeconds);
    popup->Destructed.Add(&MPVictoryOrDefeatPopup_Destructed);
    ShowScore(*popup, Score(record), isVictory);
    if (!isVictory)
        return;
    if (!Locale::self->IsEnglish())
        Screens::ShowWrittenTitle(popup->PopupObj(), LocaleIds::kStrings::Multiplayer_Victory);
    RewardRows rows(*popup, ThePlayer());
    rows.AddFragments(json::Object(record, "fragments"));
    rows.AddRelics(json::Object(record, "relics"));
    rows.AddSoulstones(json::Object(record, "soulstones"));
    rows.AddCurrencies(json::Object(record, "oc"));
}

void Close(Ref<UIPopup>& popup)
{
    if (const auto open = std::exchange(popup, {}))
        open->Destruct();
}

} // namespace

void NetPlayer::TargetPickMPReward()
{
    if (GamePanel::self)
        GamePanel::self->CreateRewardPopup();
}

void NetPlayer::TargetPickingMPReward()
{
    if (GamePanel::self)
        mWaitingPop = GamePanel::self->CreateWaitingPopup();
}

void NetPlayer::CmdSendMPRewardSelection(int difficulty)
{
    if (mIsMatchOwner)
        Level::self->PickMPReward(difficulty);
}

void NetPlayer::TargetMultiplayerRewards(const std::string& json, bool isVictory, int /*guildPoints*/)
{
    if (!Game::self || !Game::self->GetUserData())
        return;
    NetMan::self->SetExpectingDisconnect(true);
    TheAccount().IncrementAchievement(kAchievementMatches, 1);

    const std::optional<Json> parsed = json::Parse(json);
    const bool isRecord = parsed && parsed->is_object();
    const Json record = isRecord ? *parsed : Json::object();
    if (isRecord)
        Log::Info("userData: " + json::Dump(record));
    if (mIsMatchOwner)
        ChargeOwner(isVictory);
    Credit(record, isVictory);

    ShowResult(record, isVictory);
    Close(mWaitingPop);
    AnnounceResult(isVictory ? kMultiplayerRewardStatus::Victory : kMultiplayerRewardStatus::Defeat);
}

void NetPlayer::RewardsFailed()
{
    Close(mWaitingPop);
    AnnounceResult(kMultiplayerRewardStatus::None);
}

void NetPlayer::AnnounceResult(kMultiplayerRewardStatus status)
{
    if (NetState::self && !NetState::self->MatchID().empty())
        sOnMultiplayerRewards.Raise(this, status, NetState::self->MatchID());
}
