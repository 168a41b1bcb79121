// Earning gold and gems, spending gold on hero levels, and the fairy's gifts.

#include "battle/flow/Player.h"

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "battle/units/SpawnGoldOperation.h"
#include "content/Locale.h"
#include "content/SpriteManager.h"
#include "content/design/GameValues.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/NetPlayer.h"
#include "online/WebAPI.h"
#include "profile/QuestManager.h"
#include "profile/Roster.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/shop/ShopPanel.h"
#include "store/ads/AdOperation.h"
#include "ui/PopupOperations.h"
#include "ui/UIMan.h"

namespace {

constexpr int kQuestBuyLevels = 6;

} // namespace

double Player::Gold() const
{
    return mUserData->Gold();
}

// A bonus multiplies the gold before it is thrown: 100 gold with a drop stat of 1.5 and a roster
// bonus of 2 becomes 300. Without `addBonus` the amount goes out as given.
void Player::AddGold(double gold, Vec3 startPos, int coinCount, bool addBonus)
{
    if (addBonus) {
        gold = mRoster->GetSelectedTeam()->GetStat(RosterHero::kStat::ActiveGoldDrop) * gold *
               mRoster->GetTotalHeroLevelsBonus(Roster::kBonus::OnlineExp);
    }
    ThrowGold(gold, startPos, coinCount);
}

// The return value is for display or logging; the account has not grown yet when this returns,
// because the gold still has to arrive coin by coin.
double Player::AddOfflineGold(double gold, Vec3 startPos, int coinCount)
{
    const double amount = mRoster->GetSelectedTeam()->GetStat(RosterHero::kStat::GoldFromIdle) * gold *
                          mRoster->GetTotalHeroLevelsBonus(Roster::kBonus::OfflineExp);
    ThrowGold(amount, startPos, coinCount);
    return amount;
}

// The server is told the total that the coins will have made once they are all in.
void Player::ThrowGold(double amount, Vec3 startPos, int coinCount)
{
    // With 500 on the account and 200 thrown, the server hears 700 while `Gold()` still answers
    // 500. `AddClientGold` therefore adds to the account only and sends nothing.
    WebAPI::self->UpdateGold(amount + Gold());
    // Each coin carries an equal share: 200 gold in 8 coins makes 25 apiece. `coinCount` must be
    // above zero, since the share is found by dividing by it.
    OperationsManager::self->Enqueue<SpawnGoldOperation>(coinCount, amount / coinCount, startPos,
                                                         GoldUnit::kCoinType::Gold);
}

void Player::AddClientGold(double gold)
{
    mUserData->SetGold(Gold() + gold);
    SessionMetrics().mXpEarned += gold;
    // Gold can come in while no battle panel exists, so the panel is optional here; the account
    // and the session total are already up to date by then.
    if (GamePanel::self)
        GamePanel::self->RefreshGold();
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(Quest::kEarnGold, gold);
}

void Player::OnFairyGems(int gems, Vec3 pos)
{
    // Counted when the gems are thrown, not when they are collected. `OfferFairyAd` compares this
    // count with `kMaxDailyFairyGems` to decide whether premium gifts are still allowed. Each gem
    // flies as a coin of its own, worth 1.
    mUserData->mDailyFairyGems += gems;
    OperationsManager::self->Enqueue<SpawnGoldOperation>(gems, 1, pos, GoldUnit::kCoinType::Gem);
}

void Player::AddClientGems(int gems, RewardSource source)
{
    mUserData->AddGems(gems, source);
    if (GamePanel::self)
        GamePanel::self->RefreshGems();
    // The cast gives null both when there is no overlay and when the overlay is another panel, so
    // one test covers both.
    if (auto* shop = dynamic_cast<ShopPanel*>(UIMan::self->OverlayPanel()))
        shop->Refresh();
}

// Works on a local copy of the gold and changes neither hero nor account. With 100 gold and next
// levels costing 30, 40 and 50, it pays 30 and 40, stops at 50 because only 30 is left, and
// returns 2 with `goldCost` at 70. A count of zero or less gives 0 levels at no cost.
int Player::CalcLevelUps(const RosterHero* hero, int levelUpCount, double& goldCost) const
{
    double goldLeft = Gold();
    double total = 0;
    int levels = 0;
    for (; levels < levelUpCount; ++levels) {
        const double cost = hero->CalcNextLevelCost(hero->Level() + levels);
        if (cost > goldLeft)
            break;
        goldLeft -= cost;
        total += cost;
    }
    // Summed, because beside a great fortune the difference would round to nothing.
    goldCost = std::min(total, Gold());
    // The cost was capped at the gold in hand, so a rounding error in the sum cannot push the
    // account below zero when `BuyLevels` subtracts it.
    return levels;
}

void Player::BuyLevels(int heroId, int count)
{
    // An id that is not in the roster ends like a level that is too dear: no levels, and nothing
    // is changed or sent.
    RosterHero* hero = mRoster->FindHero(heroId);
    double cost = 0;
    const int levels = hero ? CalcLevelUps(hero, count, cost) : 0;
    if (levels < 1)
        return;

    // Taken before `SetLevel`, because `BonusLevelCheck` at the end needs the total from before
    // the purchase.
    const int oldTotal = mRoster->CalcRosterTotalUnlockedHeroLevels();
    hero->SetLevel(hero->Level() + levels);
    mUserData->SetGold(Gold() - cost);
    SessionMetrics().mXpSpent += cost;
    WebAPI::self->UpdateHeroLevel(*hero);
    // Quests advance by the number of levels bought, not by one per purchase. The second call also
    // passes the hero's id, for quests tied to one hero.
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(kQuestBuyLevels, levels);
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(Quest::kLevelUpHero, levels, heroId);
    // Raised after both the level and the gold have changed, so a listener that reads either sees
    // the finished purchase.
    HeroLeveledUp.Raise(hero);

    // A client works the bonuses out when the call below reaches it.
    const bool isShown = mNetPlayer && mNetPlayer->IsClient();
    if (!isShown)
        mRoster->CalcTotalRosterBonuses();
    // A computer player has no client of its own to tell, so its purchase stays on this side.
    if (mNetPlayer && !IsAI())
        mNetPlayer->CallTargetHeroLevelUp(heroId, levels, cost);
    if (isShown)
        mRoster->BonusLevelCheck(oldTotal);
}

void Player::GiveFairyReward(Ref<Node> rewardAnchor)
{
    // While a tutorial runs, the fairy gives nothing unless the tutorial allows it.
    if (TutorialManager::self->IsRunning() && !TutorialManager::self->GiveFairyRewards())
        return;
    // With a daily ad left, about three visits in ten lead to the ad offer; the others give a
    // plain gift at once. With none left, the chance is not drawn and the plain gift is the only
    // way.
    if (mUserData->AvailableDailyFairyAds() > 0 && Random::Value() < kAdChance)
        OfferFairyAd(rewardAnchor);
    else if (const auto reward = GameValues::self->GetFairyReward(false, false))
        ActivatePowerup(reward->Id, kPowerupSource::Fairy, rewardAnchor);
}

void Player::OfferFairyAd(Ref<Node> rewardAnchor)
{
    using enum LocaleIds::kStrings;
    // Both limits must hold: a premium ad left for today and fewer than 50 fairy gems. At 49 gems
    // premium is still allowed, at 50 it is not.
    const bool allowPremium =
        mUserData->AvailableDailyPremiumFairyAds() > 0 && mUserData->mDailyFairyGems < kMaxDailyFairyGems;
    // The reward is chosen before the popup opens, because its text and icon show it. It then
    // waits in this member through the button press and the ad until `OnFairyAdVerify` takes it.
    mPendingAdReward = GameValues::self->GetFairyReward(true, allowPremium);
    if (!mPendingAdReward)
        return;

    const auto popup = UIPopup::Load("FairyAd", UIPopup::kPopupType::Menu);
    popup->SetText(Locale::self->GetString(FairyAd_Pass), "Background/NoBut/Text");
    popup->SetText(Locale::self->GetString(FairyAd_Watch), "Background/YesBut/Text");
    popup->SetText(Locale::self->GetString(FairyAd_Title), "Background/Title");
    popup->SetText(Locale::self->GetStringByTag(Format("FairyReward_{0}", mPendingAdReward->Id)),
                   "Background/MidPanel/Text");
    if (const auto icon = SpriteManager::self->GetSprite(Format("UI/Powerups/{0}", mPendingAdReward->PowerupTypeId)))
        popup->SetSprite(icon, "Background/MidPanel/Reward/Mask/Image");
    popup->SetButtonFunc(
        Guard(this, [this, rewardAnchor](const std::string& name) { FairyPopupCallback(name, rewardAnchor); }), true);
    // Counts offers shown, whatever button is pressed later; `OnFairyAdVerify` counts the rewards
    // really given.
    SessionMetrics().IncrementWhaleAdsOffered(mPendingAdReward->PowerupTypeId);
}

void Player::FairyPopupCallback(const std::string& name, Ref<Node> rewardAnchor)
{
    // Any button but the accepting one gives nothing. The declined reward stays in the member
    // until the next offer replaces it.
    if (name != "YesBut" || !mPendingAdReward)
        return;
    const auto onVerified = [this, rewardAnchor](const std::vector<std::uint32_t>& errors) {
        OnFairyAdVerify(errors, rewardAnchor);
    };
    OperationsManager::self->Enqueue<AdOperation>(Game::kAdSource::Fairy, mPendingAdReward->Premium != 0, false,
                                                  Guard(this, onVerified));
}

void Player::OnFairyAdVerify(const std::vector<std::uint32_t>& errors, Ref<Node> rewardAnchor)
{
    // Taken out and cleared in one step, so a second verification of the same ad finds nothing and
    // cannot pay twice.
    const std::optional<SQL::Powerups> reward = std::exchange(mPendingAdReward, std::nullopt);
    if (!reward)
        return LogManager::Error(LogTypes::Ads, "Player.OnFairyAdVerify called with no pending ad reward");

    // A failed check uses up the pending reward but returns before `ConsumeFairyAd`, so the player
    // keeps the daily ad.
    if (!errors.empty()) {
        std::string message = "Player.OnFairyAdVerify called with API errors: ";
        for (const std::uint32_t id : errors)
            message += Format(" {0}", id);
        LogManager::Error(LogTypes::Ads, message);
        OperationsManager::self->Enqueue<ErrorPopupOperation>(std::vector<std::int64_t>(errors.begin(), errors.end()));
        return;
    }
    LogManager::InfoFormat(LogTypes::Player, "Rewarding ad with {0}", reward->Name);
    ActivatePowerup(reward->Id, kPowerupSource::Fairy, rewardAnchor);
    SessionMetrics().IncrementWhaleAdsReceived(reward->PowerupTypeId);
    mUserData->ConsumeFairyAd(reward->Premium != 0);
}
