// Giving up a run for lasting rewards: the review, the exchange with the server, the reset and the reward popup.

#include "battle/flow/Player.h"

#include "app/Game.h"
#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/BattleOperations.h"
#include "battle/flow/Level.h"
#include "battle/flow/RewardRows.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/Hero.h"
#include "content/Locale.h"
#include "engine/core/Json.h"
#include "engine/core/Reversed.h"
#include "engine/input/Input.h"
#include "engine/widgets/Text.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/QuestManager.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/PopupOperations.h"
#include "ui/UIMan.h"
#include "ui/buttons/UILinkText.h"
#include "ui/widgets/HoverTooltip.h"

namespace {

using enum LocaleIds::kStrings;

constexpr float kLockHours = 24;
// 24 hours times 0.9 is 21.6 hours, which is the "21h 36m" that LockText shows.
constexpr float kVipLockFactor = 0.9f;
constexpr int kShortLockVip = 3;
constexpr int kPrestigeAdPowerup = 13;
constexpr int kAchievementPrestiges = 4;

/// The share of the usual lock that a running occasion leaves, in percent.
int LockPercent()
{
    // 100 leaves the full lock and 50 halves it. Both the text of the review and the lock itself
    // are worked out from this value.
    return OccasionsManager::self->GetActiveOccasionFeature(OccasionsManager::ACTIVE_OCCASION,
                                                            OccasionsManager::OCCASION_FEATURE_SUPERCHARGE_REDUCTION);
}

std::string LockText(bool isVip, int percent)
{
    if (percent < 2)
        return isVip ? "21h 36m" : "24h";
    // At 50 percent the lock is 12 hours: "12h" for most players, and for a VIP 10.8 hours, shown
    // as "10h48m". Without VIP a broken hour is rounded up, so 33 percent, or 7.92 hours, reads
    // "8h".
    const double hours = percent / 100.0 * kLockHours;
    if (!isVip)
        return Format("{0}h", CeilToInt(hours));
    const double vipHours = 0.9 * hours;
    return Format("{0}h{1}m", FloorToInt(vipHours), RoundToInt((vipHours - std::floor(vipHours)) * 60));
}

/// Lists the heroes whose match level the prestige will raise. False when there is none.
bool ListRisingHeroes(UIPopup& popup, const Roster& roster)
{
    const Ref<Node> cardTemplate = popup.Find("BG/Rewards/Heroes/0");
    const Ref<Node> grid = popup.Find("BG/Rewards/Heroes/Scroll/Viewport/Content/GLG");
    bool any = false;
    for (const RosterHero* hero : roster.UnlockedHeroes()) {
        // A hero rises when the current level is above the highest one so far: 40 against 55 is
        // listed as 40→55, while equal levels are left out.
        if (hero->HighestLevel() >= hero->Level())
            continue;
        // Set before the portrait check, so a rising hero without a picture still counts, though
        // it gets no card.
        any = true;
        if (!hero->GetPortrait())
            continue;
        const Ref<Node> card = cardTemplate->Clone(grid);
        // Each new card goes to the front, so the grid shows the roster in reverse order.
        card->SetAsFirstSibling();
        popup.SetSprite(hero->GetPortrait(), "Mask/Image", card);
        popup.SetText(Format("{0}→<color=#3DECB2FF>{1}</color>", hero->HighestLevel(), hero->Level()),
                      card->Find("Lvl/Text"));
        card->SetActive(true);
    }
    return any;
}

void CountPrestigeQuests(int round)
{
    QuestCollection& quests = QuestManager::self->CurrentQuests();
    // Works on a copy, so that IncrementQuest may change the collection during the loop.
    const std::vector<Quest> list = quests.GetQuests();
    for (const Quest& quest : Reversed(list)) {
        const std::optional<int> leastRound = ParseNumber<int>(quest.mParams);
        // A quest asking for round 50 counts at round 50 or 60, but not at 49. Parameters that are
        // not a number never match.
        if (quest.mTypeID == Quest::kPrestigeAtStage && leastRound && *leastRound <= round)
            quests.IncrementQuest(quest.mID, 1);
    }
}

// Every 11th to 13th place of a hundred takes the plain ending, as the ordinals are spoken: 13th, 111th, 112th.
LocaleIds::kStrings RankText(int rank)
{
    if (rank % 100 >= 11 && rank % 100 <= 13)
        return Rank_PlaceN;
    // With 11 to 13 out of the way the last digit decides: 21 takes Rank_Place1, while 10 and 24
    // take the plain text.
    switch (rank % 10) {
    case 1: return Rank_Place1;
    case 2: return Rank_Place2;
    case 3: return Rank_Place3;
    default: return Rank_PlaceN;
    }
}

} // namespace

// Opens the review and changes no progress. The button sends the request, _OnPrestigeWeb queues a
// PrestigeOperation with the answer, and PerformPrestige does the reset.
void Player::Prestige()
{
    if (UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu) || !HostsBattle())
        return;
    const auto popup = UIPopup::Load("PrestigeReview", UIPopup::kPopupType::Menu);
    _SetupPrestigePopup(*popup);
    if (const Ref<Node> time = popup->Find("BG/Time")) {
        const Ref<UILinkText> link = time->GetOrAdd<UILinkText>();
        link->SetFunc(&Player::_OnPrestigeLink);
        // Ties the link to this popup, which _OnPrestigeLink closes through DestroyPopup.
        link->LinkPopup(popup);
    }
    popup->SetButtonFunc(Guard(this, &Player::_OnPrestigeButton), !TeachingMomentsManager::self->ForcePrestige());
    // Raised last, so listeners get a popup that is filled and wired.
    PrestigeReviewPopup_Created.Raise(popup.Get());
}

void Player::_SetupPrestigePopup(UIPopup& popup) const
{
    Locale& locale = *Locale::self;
    const std::string content = "BG/Rewards/Heroes/Scroll/Viewport/Content/";
    // Both divisions drop their remainder separately, which counts the chest rounds passed since
    // the base round. With a chest every 10 rounds and a base of 75, say, round 92 gives 9 - 7 =
    // 2, while dividing the difference of 17 would give 1.
    const int chests =
        Level::self->Round() / Level::kChestEveryRounds - Level::kChestBaseRound / Level::kChestEveryRounds;
    popup.SetText(locale.GetString(Prestige_ChestCount, chests), "BG/Rewards/Chests/Text");
    popup.SetText(locale.GetString(Prestige_Title), "BG/Title");
    popup.SetText(locale.GetString(Prestige_Title), "BG/YesBut/Text");
    popup.SetText(locale.GetString(Prestige_Description), "BG/Desc");
    popup.SetText(locale.GetString(Prestige_MPLvls), content + "Text");
    popup.SetText(locale.GetString(Prestige_MultiplayerExplanation), content + "EmptyText");

    const int vip = mUserData->AccountVIP();
    const bool isVip = vip >= kShortLockVip;
    // The link id 0 must match the one that _OnPrestigeLink tests. The colour tells whether the
    // VIP level is high enough for the shorter lock.
    const std::string vipNote =
        Format("{0}<link=0>(VIP {1})</link></color>", isVip ? "<color=#3DECB2FF>" : "<color=#858585FF>", vip);
    popup.SetText(locale.GetString(Prestige_TimerFormatted, LockText(isVip, LockPercent()), vipNote), "BG/Time");
    HoverTooltip::SetTooltip(popup.Find("BG/Time"), locale.GetString(Prestige_VIPTooltip));

    if (!ListRisingHeroes(popup, *mRoster)) {
        // Stands in for the empty grid, so that the explanation does not cling to the heading.
        popup.SetActive(true, content + "Gap");
    }
}

void Player::_OnPrestigeButton(const std::string& name)
{
    // Other buttons send nothing, and the run goes on unchanged until the server has answered.
    if (name == "YesBut")
        WebAPI::self->SendPrestige(Guard(this, &Player::_OnPrestigeWeb));
}

// The VIP note of the lock text leads to the shop's VIP offers.
void Player::_OnPrestigeLink(UILinkText& linkText, Text& t)
{
    // The handler gets clicks on the text, but only the part inside the link tag leads to the
    // shop.
    if (t.LinkAt(Input::PointerPosition()) != "0")
        return;
    UIMan::self->SetOverlayState(UIMan::kState::Shop, 2, -1);
    linkText.DestroyPopup();
}

void Player::_OnPrestigeWeb(const WebRequest& request)
{
    if (request.IsOK()) {
        // The reset is queued as an operation instead of being run inside the web callback. On
        // failure an error popup is queued and the run is kept.
        OperationsManager::self->Enqueue<PrestigeOperation>(request.GetJSONData());
        return;
    }
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", request.GetErrorText(Prestige_Failed));
    Log::Warning(Format("Prestige Web failed: Code {0}", request.Code()));
}

void Player::PerformPrestige(const Json& data)
{
    // The round is read before ResetProgress sends the level back, and the increase is taken
    // before the record is overwritten, or it would always be 0. A record of 120 and a round of
    // 150 give 30.
    const int round = Level::self->Round();
    const int increase = round - mUserData->HighestPrestigeRound();
    mUserData->SetHighestPrestigeRound(round);

    OperationsManager::self->Enqueue<ChoosePowerupOperation>(std::vector{kPrestigeAdPowerup}, nullptr,
                                                             kPowerupSource::PrestigeAd);
    if (!data.is_null())
        mUserData->SetRewardData(data, RewardSource::Prestige, "chest_0", true);
    // Null data still opens the popup, just without reward rows.
    PopulateRewardPopup(data, nullptr, nullptr, "UI/Popups/PrestigeFanfare");

    ResetProgress();
    LockPrestige();
    RecordPrestige(round);
    SetIsReady(true);
    // Listeners run after the reset, the lock and the records, so they see the new state. The
    // finished round comes to them as an argument, since the level has already been reset.
    sOnPrestige.Raise(this, round, increase);
    Prestiged.Raise(this, round, increase);
    SalesManager::self->LoadSales();
}

void Player::ResetProgress()
{
    // Comes before the gold is set to 0, so that anything paid out on finishing is wiped with the
    // rest.
    GoldUnit::FinishAll();
    mUserData->SetGold(0);
    mRoster->Prestige();
    // The panel may be absent, and the reset must work without it.
    if (GamePanel::self) {
        GamePanel::self->RefreshGold();
        GamePanel::self->mHasShownPrestigeNotif = false;
    }
    // Must come before Level's own Prestige, because the quests are judged by the round just
    // finished.
    CountPrestigeQuests(Level::self->Round());
    Level::self->Prestige();

    for (const auto& hero : SpawnedHeroes()) {
        // Read after the roster's Prestige, so the hero and its label both take the level that the
        // roster holds now.
        const int level = hero->GetRosterHero()->Level();
        hero->SetLevel(level);
        if (GamePanel::self)
            GamePanel::self->HeroLvlsT().at(hero->HeroIndex())->Get<Text>()->SetText(std::to_string(level));
    }
}

// The prestige that a lesson forces on the player costs no waiting time.
void Player::LockPrestige()
{
    if (TeachingMomentsManager::self->CanRunForcePrestigeLesson())
        return;
    const float hours = mUserData->AccountVIP() >= kShortLockVip ? kLockHours * kVipLockFactor : kLockHours;
    // Stored as a point in UTC time. A VIP at 50 percent waits 24 × 0.9 × 0.5 = 10.8 hours.
    mUserData->SetPrestigeLock(Time::UtcNow().AddHours(hours * (LockPercent() / 100.0)));
}

void Player::RecordPrestige(int round)
{
    MetricsData& metrics = SessionMetrics();
    ++metrics.mSupercharges;
    metrics.mHighestSuperchargeRound = std::max(metrics.mHighestSuperchargeRound, round);
    // Tested before the count goes up below; the other way round, the first prestige would never
    // be seen as 0.
    if (mUserData->PrestigeCount() == 0)
        metrics.mLoginsUntilFirstSupercharge = static_cast<int>(mUserData->LoginCount());
    mUserData->IncrementAchievement(kAchievementPrestiges, 1);
    mUserData->SetPrestigeCount(mUserData->PrestigeCount() + 1);
}

void Player::PopulateRewardPopup(const Json& rewardsData, const Json& bonusData, const Json& rankData,
                                 const std::string& templateName)
{
    // Leaving here when no popup was made also leaves the music and the sound snapshot as they
    // were.
    const auto popup = UIPopup::Create(Gfx::Load(templateName), UIPopup::kPopupType::Rewards);
    if (!popup)
        return;
    popup->SetButtonFunc([](const std::string&) {}, true);
    AudioManager::self->TransitionToSnapshot("Boss");
    PlayBattleMusic("ChestOpenMusic", Game::self->Frozen());

    // The three parts are independent: a caller passes null for each one it does not have, as
    // PerformPrestige does for the bonus and the rank.
    if (!rewardsData.is_null())
        _RewardsData(*popup, rewardsData);
    if (!bonusData.is_null())
        _BonusData(*popup, bonusData);
    if (!rankData.is_null())
        _RankData(*popup, rankData);
}

void Player::_RewardsData(UIPopup& popup, const Json& rewards) const
{
    RewardRows rows(popup, *this);
    rows.AddCurrencies(json::Member(rewards, "oc"));
    if (json::Has(rewards, "gems")) {
        // The text is set before the badge is switched on, so it never shows an old number.
        popup.SetText(Locale::self->GetString(Inventory_Multiplier, json::Int(rewards, "gems")), "RankBG/Gem/Text");
        popup.SetActive(true, "RankBG/Gem");
    }
    rows.AddSoulstones(json::Member(rewards, "soulstones"));
    rows.AddFragments(json::Member(rewards, "fragments"));
}

void Player::_BonusData(UIPopup& popup, const Json& bonus)
{
    constexpr std::array kDays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // The bonus is a date given as text, of which only the weekday is shown: day 0 is Sunday and 3
    // is Wednesday. If it cannot be parsed, the label is left alone.
    if (const auto until = DateTime::Parse(json::AsString(bonus).value_or(""))) {
        popup.SetText(Locale::self->GetString(Bonus_Until, kDays[until->DayOfWeek()]),
                      "BG/Scroll/Viewport/Content/RankBG/BonusDuration");
    }
}

void Player::_RankData(UIPopup& popup, const Json& rank)
{
    const int place = json::AsInt(rank);
    // The place both picks the wording and fills it in: 22 goes into Rank_Place2, 112 into
    // Rank_PlaceN.
    popup.SetText(Locale::self->GetString(RankText(place), place), "RankBG/RankTextBG/Text");
}
