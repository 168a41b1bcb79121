// The auction view, its chest and its creation and bid screens.

#include "screens/clubs/SocialPanel.h"

// The auctions' drawing is its own work; until then the view shows its template.
void SocialPanel::_AuctionUpdate() {}

void SocialPanel::_ClearBidAndCreate()
{
    mCreationScreen.Hide();
    mBidScreen.Hide();
}

void SocialPanel::_AuctionUpdateTimes() {}

void SocialPanel::_PointsEffect() {}

void SocialPanel::_UpdateBidScreenTimes() {}

void SocialPanel::_UpdateAuctionCreationPopup() {}

void SocialPanel::_UpdateAuctionBidPopup() {}

void SocialPanel::_UpdateAuctionChest() {}
