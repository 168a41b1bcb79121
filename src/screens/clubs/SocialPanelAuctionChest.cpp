// The auction chest at the foot of the auctions view: it fills with the spendable auction points, and opens for 50.

#include "screens/clubs/SocialPanel.h"

#include "engine/animation/Animator.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/RewardPopups.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"

#include <algorithm>

using namespace Screens;

namespace {

// One number serves as the price taken from the account, the points needed to enable the button
// and the full length of the bar. The purchase request does not carry it.
constexpr int kChestPrice = 50;

} // namespace

// Shows the full balance, unlike _UpdateAuctionChest, which caps it at the price. With 73 points
// this text reads 73 and the chest's own text counts 50.
void SocialPanel::_RefreshAuctionChest()
{
    const int points = Account().AuctionPoints();
    const UIElement button = AuctionView()["Bottom/Chest/ChestBut"];
    button.SetInteractable(points >= kChestPrice);
    // The idle flag is the reverse of the button's state: it is set while the points fall short of
    // the price.
    if (const auto animator = button.Get<Animator>())
        animator->SetBool("isIdle", points < kChestPrice);
    // While the effect runs, the points text is left alone, so a refresh in that time changes the
    // button but not the number.
    if (!mIsEffectRunning)
        mPointsText.SetText(std::to_string(points));
}

void SocialPanel::_UpdateAuctionChest()
{
    // After the clamp, points equal to the price mean "enough", which is why the button below can
    // test for equality. A balance of 73 becomes 50 and a negative one becomes 0.
    const int points = std::clamp(Account().AuctionPoints(), 0, kChestPrice);
    const UIElement chest = mAuctionRT["Bottom/Chest"];
    chest["Text"].SetText(Format("<sprite=2> {0}/{1}", points, static_cast<double>(kChestPrice)));
    // The cast keeps the fraction: 20 points fill 0.4 of the bar, where integer division would
    // give 0 for anything below the full price.
    chest["BarBG/Image"].SetFill(static_cast<float>(points) / kChestPrice);
    chest["ChestBut"].SetInteractable(points == kChestPrice);
}

void SocialPanel::_BuyAuctionChest()
{
    WebAPI::self->BuyAuctionChest(
        [panel = Ref(this)](const WebRequest& request) { _BuyAuctionChestWeb(request, panel); });
}

// A failed purchase returns before anything changes. On success the price is deducted here, and
// the answer's data is used only for the reward.
void SocialPanel::_BuyAuctionChestWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ClubTexts::ShowRequestError(request, Str::Auction_NotEnoughPoints,
                                           "Buy Auction Chest Web failed: Code ");
    ++SessionMetrics().mAuctionCasesOpened;
    UserData& account = Account();
    account.ModifyAuctionPoints(-kChestPrice);
    account.SetRewardData(request.GetJSONData(), UserData::kRewardSource::AuctionChest, RewardPopups::kPlainChest,
                          true);
    // The points are spent and the chest given whether or not the screen is still open.
    if (panel)
        panel->_AuctionUpdate();
}
