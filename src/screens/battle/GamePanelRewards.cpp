/*
 * Presents the battle screen's rewards in popups: gold earned while away, instant gold from a
 * powerup, the daily login calendar and subscription rewards. Each is loaded by name, given up
 * quietly if that fails, and then filled in through paths inside it. The away gold travels from
 * ShowPassiveProgression through mPendingPassiveGold to the button handler, which copies it into
 * the video's callback. For the calendar, _DailyRewardPopup writes the heading and
 * _ShowDailyReward builds a card per scheduled reward; claiming today's card asks the server for
 * it. Callbacks that can finish late check GamePanel::self before refreshing the screen.
 */
#include "screens/battle/GamePanel.h"

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Level.h"
#include "battle/units/Numeric.h"
#include "content/design/GameValues.h"
#include "content/design/ItemValues.h"
#include "engine/widgets/RectTransform.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/DayCards.h"
#include "store/Store.h"
#include "store/ads/AdOperation.h"
#include "ui/UIMan.h"
#include "ui/widgets/HoverTooltip.h"
#include "ui/widgets/Lists.h"

using namespace Screens;

namespace {

// The design data must hold a powerup with this id whose Params are a plain number of seconds;
// OnInstantGoldBut gives up otherwise.
constexpr int kInstantGoldPowerup = 15;
/// New players are not offered videos.
constexpr std::uint32_t kFirstLoginWithAds = 3;
/// The game's day turns at this hour, UTC.
constexpr int kDayStartHour = 10;
// Used both after a claim and when the calendar has no card to claim today.
constexpr float kCalendarLingerSeconds = 2;

// Decides both the wording of the video offer and the amount paid, so the two agree as long as
// both ask here.
bool HasTripleAdRewards()
{
    return Account().HasFeature(UserData::kFeatures::TripleAdRewards);
}

// Pays only the extra part. For 500 offline gold it adds 500, or 1000 with the triple feature; the
// first 500 is not included and has to be counted elsewhere.
void GrantAdBonus(double offlineGold)
{
    const double bonus = HasTripleAdRewards() ? 2 * offlineGold : offlineGold;
    Account().SetGold(Account().Gold() + bonus);
    SessionMetrics().mXpEarned += bonus;
    if (GamePanel::self)
        GamePanel::self->RefreshGold();
    // Sends the new total, not the bonus, so it has to follow SetGold.
    WebAPI::self->UpdateGold(Account().Gold());
    Account().Save();
}

// Receives the name of the pressed button; any other than YesBut uses up nothing.
void InstantgoldCallback(const std::string& name)
{
    if (name == "YesBut")
        LocalPlayer().RequestActivatePowerups({kInstantGoldPowerup});
}

/// How a calendar card presents its reward.
struct RewardLook {
    // Remains for reward kinds that LookOf does not know, which also get no icon.
    std::string tooltip = "?";
    SpritePtr icon;
    /// For rewards that have a frame of their own: its name, and the path of the picture within it.
    std::string frame = {};
    std::string picture = {};
};

// Which field matters depends on the kind: heroes, items and powerups are looked up by resource
// id, while star levels and rarities use the tier. Gold, tickets and gems need neither.
RewardLook LookOf(const SQL::LoginIncentiveRewards& reward)
{
    const int id = reward.ResourceId;
    const int tier = reward.ResourceTierId;
    switch (reward.RewardTypeId) {
    case Store::REWARD_TYPE_HERO_FRAGMENTS: {
        // A hero who is not in the roster still gets a name in the tooltip, but no portrait.
        const RosterHero* hero = LocalRoster().GetHero(id);
        return {Format("{0} {1}", Tag("DisplayName_Heroes{0}", id), Tr(Str::Fragments)),
                hero ? hero->GetPortrait() : nullptr, "Hero", "Mask/Image"};
    }
    case Store::REWARD_TYPE_ITEM_FRAGMENTS: return {Tag("DisplayName_Items{0}", id), ItemValues::self->LoadIcon(id)};
    case Store::REWARD_TYPE_GOLD: return {Tr(Str::XP), Resources::Load<Sprite>("UI/Sprites/icon_xporb_03")};
    case Store::REWARD_TYPE_TICKETS: return {Tr(Str::Tickets), Resources::Load<Sprite>("UI/Sprites/icon_ticket")};
    case Store::REWARD_TYPE_GEMS: return {Tr(Str::Coins), Resources::Load<Sprite>("UI/Sprites/icon_gem")};
    case Store::REWARD_TYPE_HERO_FRAGMENTS_BASE_STAR_LEVEL:
        return {Format("{0} <sprite=8> {1}", tier, Tr(Str::Soulstones)), SkillStarsSprite(tier)};
    case Store::REWARD_TYPE_ITEM_FRAGMENTS_RARITY: return {Tr(Str::Adventure_TI, tier), RaritySprite(tier)};
    case Store::REWARD_TYPE_POWERUPS:
        if (const auto powerup = GameValues::self->GetPowerup(id))
            return {Tag("DisplayName_Powerups{0}", id), PowerupSprite(powerup->PowerupTypeId), "Pup",
                    "Image/Mask/PupImg"};
        // An id without a powerup falls back to the default look, a question mark and no picture.
        return {};
    default: return {};
    }
}

/// Notes the kinds of reward that a calendar is not expected to hold, and gems.
void LogRewardType(int rewardType)
{
    // Only writes to the log; the card is filled in whatever the kind.
    switch (rewardType) {
    case Store::REWARD_TYPE_HERO_FRAGMENTS: Log::Info("Soulstone reward should not be here"); break;
    case Store::REWARD_TYPE_ITEM_FRAGMENTS: Log::Info("fragment reward should not be here"); break;
    case Store::REWARD_TYPE_LADDER_POINTS: Log::Info("ladder points reward should not be here"); break;
    case Store::REWARD_TYPE_GEMS: Log::Info("gems reward"); break;
    default: break;
    }
}

} // namespace

// Days count from 1, and the streak is the number of today's card. With a streak of 3, cards 1 and
// 2 are shaded and checked, card 3 sparkles and card 4 onwards stays plain.
void FillDayCard(const UIElement& card, const SQL::LoginIncentiveRewards& reward, int day, int streak)
{
    card["Number"].SetText(std::to_string(day));
    card["Text"].SetText(Format("x{0}", reward.Quantity));
    card["Shadow"].Show(day < streak);
    card["Check"].Show(day < streak);
    card["ChestSparkle"].Show(day == streak);

    LogRewardType(reward.RewardTypeId);
    const RewardLook look = LookOf(reward);
    UIElement picture = card["Reward"];
    if (!look.frame.empty()) {
        // The frame is a child of this element, so only the element's own drawing is turned off;
        // hiding it whole would take the frame along.
        picture.SetDrawn(false);
        picture[look.frame].Show();
        // From here on the variable means the image inside the frame, so the lines below serve
        // both kinds of card.
        picture = picture[look.frame][look.picture];
    }
    picture.SetSprite(look.icon);
    // Without an icon the image is not drawn at all, rather than left as an empty box.
    picture.SetDrawn(look.icon != nullptr);

    if (const auto tooltip = card.Get<HoverTooltip>()) {
        // The outer columns hang their tooltips inwards, to keep them on the screen.
        const int column = day % 7;
        tooltip->SetTooltip(look.tooltip);
        // Assumes seven cards to a row. Day 8 gives column 1, the left edge, and pivot 0; day 14
        // gives column 0, the right edge, and pivot 1; day 10 is in between and stays centred.
        tooltip->SetPivot(column == 1 ? 0.0f : column == 0 ? 1.0f : 0.5f, 0);
        tooltip->FormatText(18, Align::Center);
    }
}

namespace {

/// The day's login made its card due; Collect has the server hand it over, and its rewards come up as any others.
/// A refused collection leaves the card due, to be collected at the next login of the day or given with the next day's.
void CollectDay()
{
    WebAPI::self->CollectLoginReward([](const WebRequest& request) {
        if (!request.IsOK())
            return QueueError(request.GetErrorText(Str::LoginIncentive_CollectFailed));
        Account().SetRewardData(request.GetJSONData(), UserData::kRewardSource::DailyLogin, "chest_0", true);
        // The reply can arrive after the panel is gone; the reward is stored in the account either
        // way.
        if (GamePanel::self)
            GamePanel::self->RefreshGems();
    });
}

void ClaimDay(UIPopup& popup, const UIElement& scroll, const UIElement& card)
{
    CollectDay();
    // Disabled at once, so a second press cannot send another collection while the first is under
    // way.
    UIElement(popup.Find("BG/YesBut")).SetInteractable(false);
    const UIElement content = card.Parent();
    // How far the card lies below the content's origin. Both points are taken in the scroll's
    // space, so the current scroll offset cancels out. With the content at 0 and the card at -300
    // the depth is 300, and the content moves to 289, which brings the card near the top.
    const float depth = scroll->ToLocal(content->Position()).y - scroll->ToLocal(card->Position()).y;
    content.Get<RectTransform>()->SetAnchoredPosition({0, depth - 11});
    card.Animate();
    AudioManager::self->PlayRandomFx(AudioManager::UISource(), "DailyRewards");
    // The popup closes on this timer and does not wait for the server's answer.
    popup.SetAutoCloseTime(kCalendarLingerSeconds);
}

void _ShowDailyReward(const Ref<UIPopup>& popup)
{
    const UIElement scroll = popup->Find("BG/BG2/Cards/Scroll");
    const UIElement cardTemplate = scroll["Viewport/Content/0"];
    cardTemplate.Hide();

    const auto schedule = GameValues::self->GetDailyRewardSchedule();
    // With no schedule there is nothing to claim, so the button merely closes the popup.
    if (schedule.empty()) {
        popup->SetExitBut("BG/YesBut");
        return;
    }

    const int streak = Account().DailyLoginStreak();
    int day = 0;
    for (const auto& reward : schedule) {
        ++day;
        FillDayCard(cardTemplate.Copy(std::to_string(day)), reward, day, streak);
    }
    // After the loop, day equals the number of cards. With 28 cards, a streak of 0 or 29 has no
    // card of its own, so the popup closes by itself. The test must stay ahead of the lookup
    // below, which uses the streak as an index.
    if (streak < 1 || streak > day) {
        popup->SetAutoCloseTime(kCalendarLingerSeconds);
        return;
    }

    // The template holds place 0 and the copies follow in day order, so the streak itself picks
    // out today's card.
    const UIElement today = cardTemplate.Parent()[streak];
    UIElement(popup->Find("BG/YesBut")).OnClick([popup, scroll, today] { ClaimDay(*popup, scroll, today); });
    if (const auto autoScroll = scroll.Get<AutoScrollToElement>())
        autoScroll->SetupAutoScroll(scroll, today.Parent(), today, true);
}

// Other reward types have no unit, and their row shows just the amount.
std::string SubscriptionUnit(int rewardType)
{
    if (rewardType == Store::REWARD_TYPE_GEMS)
        return Tr(Str::Coins);
    return rewardType == Store::REWARD_TYPE_TICKETS ? Tr(Str::BattleTicket) : "";
}

} // namespace

void GamePanel::ShowPassiveProgression(double gold)
{
    if (TutorialManager::self->IsActive())
        return;
    // Kept in a member because the button handler is given only the name of the button.
    mPendingPassiveGold = gold;
    const auto popup = UIPopup::Load("ReturnFanfare", UIPopup::kPopupType::Menu);
    if (!popup)
        return;

    popup->SetText(Tr(Str::Return_Welcome), "TopBG/Title");
    popup->SetText(Tr(Str::Return_Away), "TopBG/Text");
    popup->SetText(Tr(Str::Return_Earned), "TextBG/TopText");
    popup->SetText(Format("<sprite=4>  {0}", Numeric::Format(gold)), "TextBG/Text");

    // At the second login the popup has just its continue button; from the third the video is
    // offered and the other button's text becomes the refusal.
    const bool offerAd = Account().LoginCount() >= kFirstLoginWithAds;
    popup->SetText(Tr(offerAd ? Str::Return_DontDouble : Str::Return_Continue), "GLG/ConfirmBut/Text");
    popup->SetActive(offerAd, "GLG/WatchBut");
    if (offerAd) {
        const bool triple = HasTripleAdRewards();
        popup->SetText(Tr(triple ? Str::Return_TripleUp : Str::Return_DoubleUp), "GLG/WatchBut/Text");
        popup->SetText(Tr(triple ? Str::Return_Desc_Triple : Str::Return_Desc), "Desc");
        if (triple)
            popup->SetText("<sprite=4> " + Tr(Str::Inventory_Multiplier, 3), "GLG/WatchBut/BonusText");
    }
    popup->SetButtonFunc(Guard(this, &GamePanel::_PassivePopButs), true);
}

void GamePanel::_PassivePopButs(const std::string& name)
{
    // Set by whichever button is pressed, not when the popup opens.
    mHasShownPassive = true;
    if (name != "WatchBut")
        return;

    // The video is owed its gold even if this screen has been rebuilt by the time it ends.
    OperationsManager::self->Enqueue<AdOperation>(
        Game::kAdSource::Passive, false, false,
        [gold = mPendingPassiveGold](const std::vector<std::uint32_t>& errors) mutable {
            // Gold is paid only if the video ended without errors. The callback empties its own
            // copy as it pays, so a second call would add 0.
            if (errors.empty())
                GrantAdBonus(std::exchange(gold, 0));
        });
}

void GamePanel::OnInstantGoldBut()
{
    if (InMultiplayer())
        return;

    const auto powerup = GameValues::self->GetPowerup(kInstantGoldPowerup);
    // A missing powerup, absent params and unreadable params all end up as no value, so the single
    // check below covers the three.
    const auto seconds = powerup ? ParseNumber<int>(powerup->Params.value_or("")) : std::nullopt;
    if (!seconds) {
        LOG_ERROR(UI, "Powerup {0} is missing, or its params are not a number of seconds\n", kInstantGoldPowerup);
        return;
    }
    const auto popup = UIPopup::Load("InstantGold", UIPopup::kPopupType::Menu);
    if (!popup)
        return;

    // An estimate for display: the gold farmed in that many seconds at the current round, times
    // the team's gold stat and the hero level bonus. Confirming sends only the powerup's id, so
    // changing this formula changes the text and not the request.
    const double gold = LocalPlayer().GoldFarm(*seconds, Level::self->Round(), true) *
                        LocalRoster().GetSelectedTeam()->GetStat(RosterHero::kStat::ActiveGoldDrop) *
                        LocalRoster().GetTotalHeroLevelsBonus(Roster::kBonus::OnlineExp);
    const int owned = Account().QtyPowerup(kInstantGoldPowerup);
    popup->SetText(Tr(Str::Inventory_Multiplier, owned), "Background/MidPanel/Image/Text");
    // As in the inventory: without one there is nothing to use, and the server would only refuse.
    UIElement(popup->Find("Background/YesBut")).SetInteractable(owned > 0);
    popup->SetText(Format("{0} {1}", Numeric::Format(gold), Tr(Str::XP)), "Background/MidPanel/Text");
    popup->SetButtonFunc(InstantgoldCallback, true);
}

void GamePanel::_DailyRewardPopup()
{
    const auto popup = UIPopup::Load("DailyRewards", UIPopup::kPopupType::Menu);
    if (!popup)
        return;

    // Moving the clock back ten hours makes the game's day turn at midnight. At 09:00 UTC on the
    // first of a month it reads 23:00 on the day before, so the popup still names the old month
    // and shows one hour left. At 12:00 UTC it reads 02:00, with 22 hours left.
    const DateTime gameTime = Time::UtcNow().AddHours(-kDayStartHour);
    const TimeSpan untilTomorrow = gameTime.Date().AddDays(1) - gameTime;
    popup->SetText(Tr(Str::Guild_Ladder_Collect), "BG/YesBut/Text");
    popup->SetText(Tr(Str::LoginIncentive_SubTitle), "BG/BG2/Header/Text");
    popup->SetText(Tag("Month_Name_{0}", gameTime.Month()), "BG/Month");
    popup->SetText(Labelled(Tr(Str::NextReward), LongTimeText(untilTomorrow)), "BG/BG2/Header/Time");
    _ShowDailyReward(popup);
}

void GamePanel::_SubscriptionRewardsPopup()
{
    const auto popup = UIPopup::Load("SubscriptionRewards", UIPopup::kPopupType::Menu);
    if (!popup)
        return;

    popup->SetExitBut("YesBut");
    popup->SetText(Tr(Str::Subscription_PopupTitle), "TopBG/Header");
    popup->SetText(Tr(Str::Subscription_PopupSubtitle), "TopBG/Subheader");
    popup->SetText(Tr(Str::Confirm), "YesBut/Text");
    for (const auto& [type, amount] : Account().SubRewards()) {
        // The popup's rows are named by reward type number, so a new type needs a row of that name
        // to be seen.
        const UIElement row = UIElement(popup->PopupObj()).Optional(Format("Content/{0}", type));
        row.Show();
        row["Text"].SetText(Format("+{0} {1}", amount, SubscriptionUnit(type)));
    }
}

// Pressing BG opens the shop on the gems tab with the pack's number passed along; other buttons
// lead nowhere from here.
void GamePanel::_FTBPPopup(const std::string& name)
{
    constexpr int kFirstTimeBuyerPack = 1;
    if (name == "BG")
        UIMan::self->SetOverlayState(UIMan::kState::Shop, kGemsTab, kFirstTimeBuyerPack);
}
