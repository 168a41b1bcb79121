// The two screens inside the auctions view: putting up soulstones of one hero, and offering soulstones of any heroes
// on another member's auction. Holding a plus or minus button repeats it; the frame's update does the repeating.

#include "screens/clubs/SocialPanel.h"

#include "clubs/Auction.h"
#include "online/WebAPI.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"
#include "ui/buttons/UITimedBut.h"

using namespace Screens;

namespace {

constexpr int kBuyoutFactor = 10;
/// The end of an auction reports its final bid in one byte, so no offer goes above it.
constexpr int kHighestBid = 255;

// The offer that buys an auction outright, at ten stones for each one on sale up to the highest
// bid. Three stones cost 30 and 25 cost 250, but 26 would come to 260 and are held at 255.
int Buyout(const Auction& auction)
{
    return std::min(auction.mQuantity * kBuyoutFactor, kHighestBid);
}

// MakeHeroCards, ForEachHeroCard and the clearing in _SetupAuctionBidPopup all use this one path,
// so they work on the same cards.
constexpr const char* kHeroCards = "Cards/Scroll/Viewport/Content";

/// The hero cards of a screen: a copy of "Cards/0" for each hero with soulstones.
template <class Fill>
int MakeHeroCards(const UIElement& screen, const Fill& fill)
{
    const UIElement content = screen[kHeroCards];
    const UIElement cardTemplate = screen["Cards/0"];
    cardTemplate.Hide();
    for (Node* child : content->Children())
        child->Destroy();
    int made = 0;
    for (RosterHero* hero : LocalRoster().HeroList()) {
        if (hero->SoulStones() < 1)
            continue;
        // The card's name is the hero's id, and ForEachHeroCard parses it to find the hero again.
        // Renaming cards would cut that link.
        const UIElement card = cardTemplate.Copy(std::to_string(hero->Id()), content);
        card["BidNum"].SetText(std::to_string(hero->SoulStones()));
        card["PortraitMask/Portrait"].SetSprite(hero->GetPortrait());
        // The callback receives the roster's own hero, not a copy. Handlers that capture it by
        // reference read its current stones at each click, and rely on the hero staying in place
        // while the card exists.
        fill(card, *hero);
        card.Show();
        ++made;
    }
    return made;
}

/// Runs `each` on every hero card that MakeHeroCards made on the screen, with the card's hero.
template <class Each>
void ForEachHeroCard(const UIElement& screen, const Each& each)
{
    for (Node* child : screen[kHeroCards]->Children()) {
        // A name that is not a number becomes 0. Children named "0", and those whose hero is not
        // found, are skipped.
        const RosterHero* hero = LocalRoster().GetHero(ParseNumber<int>(child->Name()).value_or(0));
        if (child->Name() != "0" && hero)
            each(UIElement(child), *hero);
    }
}

/// Sends the button's hold reports, with the datum that the handler reads back from it.
void OnHold(const UIElement& button, UITimedBut::func handler, std::any datum = {})
{
    // A button without a UITimedBut keeps its plain click and gets no repeat.
    if (const auto timed = button.Get<UITimedBut>())
        timed->SetFunc(std::move(handler), std::move(datum));
}

/// Only the reports that start and end a repeat count: a plain press is the button's click.
std::optional<bool> HoldStarts(UITimedBut::kState state)
{
    switch (state) {
    case UITimedBut::kState::DownLong: return true;
    case UITimedBut::kState::Up: return false;
    default: return std::nullopt;
    }
}

} // namespace

void SocialPanel::_AuctionCreationPopup()
{
    _SetupAuctionCreationPopup();
    _UpdateAuctionCreationPopup();
}

// Resets the choice, then builds the cards and wires their buttons. _UpdateAuctionCreationPopup
// has to follow, because it fills in the counters and the confirm button's state from the values
// reset here.
void SocialPanel::_SetupAuctionCreationPopup()
{
    const UIElement screen = mCreationScreen;
    screen["Bid/Header/Text"].SetText(Tr(Str::Auction_Create));
    screen["Cards/Header/Text"].SetText(Tr(Str::Guild_Auction_MyFragments));
    mAuctionStones = 0;
    mAuctionHeroId = 0;
    // The most stones one auction may hold is the account's VIP level, but at least one: level 0
    // allows 1 and level 4 allows 4.
    mAuctionMax = std::max(Account().AccountVIP(), 1);
    const int made = MakeHeroCards(screen, [this](const UIElement& card, RosterHero& hero) {
        card["AddBut"].OnClick([this, &hero] { _AddCreationStone(hero); });
        card["RemoveBut"].OnClick([this] { _RemoveCreationStone(); });
        // The cast matters because std::any remembers the exact type put into it, and
        // _OnHoldDownAddBut asks for a const RosterHero*.
        OnHold(card["AddBut"], Guard(this, &SocialPanel::_OnHoldDownAddBut), static_cast<const RosterHero*>(&hero));
        OnHold(card["RemoveBut"], Guard(this, &SocialPanel::_OnHoldDownDecreaseBut));
    });
    const UIElement noStones = screen["NoStonesText"];
    noStones.Show(made == 0);
    noStones.SetText(Tr(Str::Auction_NoSoulstones));
    if (const UIElement confirm = screen.Optional("Bid/HeroDetails/ConfirmBut")) {
        confirm["Text"].SetText(Tr(Str::Confirm));
        confirm.OnClick([this] { _CreateAuction(); });
    }
    screen.Show();
}

void SocialPanel::_OnHoldDownAddBut(UITimedBut& button, UITimedBut::kState state)
{
    const auto starts = HoldStarts(state);
    if (!starts)
        return;
    // The hero is taken from the button only when a hold begins. The report that ends it just
    // clears the flags.
    if (*starts)
        mAuctionHero = button.UserData<const RosterHero*>();
    _StartHold(mIsIncreaseHeldDown, *starts);
}

void SocialPanel::_OnHoldDownDecreaseBut(UITimedBut& /*button*/, UITimedBut::kState state)
{
    if (const auto starts = HoldStarts(state))
        _StartHold(mIsDecreaseHeldDown, *starts);
}

void SocialPanel::_OnHoldDownBidAddBut(UITimedBut& button, UITimedBut::kState state)
{
    const auto starts = HoldStarts(state);
    if (!starts)
        return;
    if (*starts)
        mAuctionHero = button.UserData<const RosterHero*>();
    _StartHold(mIsIncreaseBidHeldDown, *starts);
}

// Unlike the plus button, this one carries a hero id and not a pointer, matching the int stored by
// _SetupAuctionBidPopup. It goes into mAuctionHeroId, the same field that holds the chosen hero on
// the creation screen, whose setup resets it to 0.
void SocialPanel::_OnHoldDownDecrementBut(UITimedBut& button, UITimedBut::kState state)
{
    const auto starts = HoldStarts(state);
    if (!starts)
        return;
    if (*starts)
        mAuctionHeroId = button.UserData<int>();
    _StartHold(mIsDecreaseBidHeldDown, *starts);
}

// The reference picks which of the four buttons' flags to change, and mIsHolding follows it. A
// start also notes the current time and sets the wait to zero, so no timing carries over from an
// earlier hold. An end leaves both times as they are.
void SocialPanel::_StartHold(bool& held, bool isDown)
{
    held = mIsHolding = isDown;
    if (isDown) {
        mHoldTimer = static_cast<float>(Time::Now());
        mWaitTime = 0;
    }
}

void SocialPanel::_AddCreationStone(const RosterHero& hero)
{
    // Two limits apply: the stones the hero has and the most allowed in one auction. With 5 stones
    // and a limit of 3 the fourth press is refused, and with 2 stones the third is.
    if (hero.SoulStones() - mAuctionStones <= 0 || mAuctionStones >= mAuctionMax)
        return;
    ++mAuctionStones;
    mAuctionHeroId = hero.Id();
    _UpdateAuctionCreationPopup();
}

void SocialPanel::_RemoveCreationStone()
{
    // Taking off the last stone also drops the hero, so that no hero stays chosen with a count of
    // zero. A call at zero falls to -1 and is brought back to 0 in the same way.
    if (--mAuctionStones < 1) {
        mAuctionStones = 0;
        mAuctionHeroId = 0;
    }
    _UpdateAuctionCreationPopup();
}

// Redraws the details and every hero card from mAuctionHeroId and mAuctionStones, so whatever
// changes those two must call it afterwards.
void SocialPanel::_UpdateAuctionCreationPopup()
{
    const UIElement details = mCreationScreen["Bid/HeroDetails"];
    const RosterHero* chosen = mAuctionHeroId != 0 ? LocalRoster().GetHero(mAuctionHeroId) : nullptr;
    const UIElement portrait = details["PortraitBG/Image"];
    if (chosen) {
        portrait.SetSprite(chosen->GetPortrait());
        details["Name"].SetText(Tag("DisplayName_Heroes{0}", mAuctionHeroId));
    } else if (mAuctionHeroId == 0) {
        details["Name"].SetText(Tr(Str::Guild_Auction_Choose));
    }
    portrait.SetDrawn(chosen != nullptr);
    details["Amount"].SetText(Format("<sprite=0>{0}", Tr(Str::Inventory_Multiplier, mAuctionStones)));
    ForEachHeroCard(mCreationScreen, [this](const UIElement& card, const RosterHero& hero) {
        // An auction holds stones of one hero, so once one is chosen the other cards are covered.
        // If the chosen hero has 5 stones and 2 are put up, its card shows 2 on the counter and 3
        // left, while the others show 0 and their full number.
        const bool isChosen = mAuctionStones != 0 && hero.Id() == mAuctionHeroId;
        card["Screen"].Show(mAuctionStones != 0 && !isChosen);
        card["RemoveBut"].Show(isChosen);
        card["Counter"].SetText(std::to_string(isChosen ? mAuctionStones : 0));
        card["BidNum"].SetText(std::to_string(hero.SoulStones() - (isChosen ? mAuctionStones : 0)));
    });
    details["ConfirmBut"].SetInteractable(mAuctionHeroId != 0);
}

void SocialPanel::_CreateAuction()
{
    // The answer applies what was sent, whatever the screen shows by then.
    const int heroId = mAuctionHeroId;
    const int stones = mAuctionStones;
    WebAPI::self->CreateAuction([panel = Ref(this), heroId, stones](
                                    const WebRequest& request) { _OnCreateAuctionWeb(request, heroId, stones, panel); },
                                heroId, stones);
}

void SocialPanel::_OnCreateAuctionWeb(const WebRequest& request, int heroId, int stoneCount,
                                      const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ClubTexts::ShowApiError(request, "_OnCreateAuctionWeb id, ");
    // The account takes in the new auction before the panel is tested, so closing the screen does
    // not lose it.
    Account().AuctionCreated(request.GetJSONData(), heroId, stoneCount);
    if (!panel)
        return;
    // The screen's copy of the cooldown was taken when it opened, before this auction began it.
    panel->mAuctionCooldown = Account().AuctionCooldown();
    if (!LocalRoster().GetHero(heroId))
        return;
    panel->mAuctionStones = 0;
    panel->mAuctionHeroId = 0;
    panel->_ClearBidAndCreate();
    panel->_AuctionUpdate();
}

void SocialPanel::_AuctionBidPopup()
{
    _SetupAuctionBidPopup();
    _UpdateAuctionBidPopup();
}

void SocialPanel::_SetupAuctionBidPopup()
{
    const UIElement screen = mBidScreen;
    // The auction must be set before the screen is set up, since it is read here straight away.
    const Auction& auction = *mBidAuction;
    screen["Bid/Header/Text"].SetText(Tr(Str::Guild_Auction_BiddingTitle));
    screen["Cards/Header/Text"].SetText(Tr(Str::Guild_Auction_MyFragments));
    mAuctionStones = 0;
    mBidStones.clear();
    // MakeHeroCards also clears the cards, but the return below for an unknown hero comes before
    // it. Without this loop, that path would leave the cards of the previous auction behind.
    for (Node* child : screen[kHeroCards]->Children())
        child->Destroy();
    const RosterHero* auctioned = LocalRoster().GetHero(auction.mHeroId);
    if (!auctioned)
        return;
    const UIElement details = screen["Bid/HeroDetails"];
    details["PortraitBG/Image"].SetSprite(auctioned->GetPortrait());
    details["Name"].SetText(Tag("DisplayName_Heroes{0}", auction.mHeroId));
    details["Amount"].SetText(Format("<sprite=0>{0}", Tr(Str::Inventory_Multiplier, auction.mQuantity)));
    // The bid screen's "Current Bid", "My Bid" and "Buyout" read in English whatever the language.
    details["Bid"].SetText(Format("Current Bid {0}", auction.mBidQuantity));
    const int made = MakeHeroCards(screen, [this](const UIElement& card, RosterHero& hero) {
        card["AddBut"].OnClick([this, &hero] { _OfferOneMore(hero); });
        card["RemoveBut"].OnClick([this, id = hero.Id()] { _OfferOneFewer(id); });
        OnHold(card["AddBut"], Guard(this, &SocialPanel::_OnHoldDownBidAddBut), static_cast<const RosterHero*>(&hero));
        // The minus button works by id because an offer is looked up by hero id, and the datum's
        // type is the int that _OnHoldDownDecrementBut reads.
        OnHold(card["RemoveBut"], Guard(this, &SocialPanel::_OnHoldDownDecrementBut), hero.Id());
    });
    const UIElement noStones = screen["BG/NoStonesText"];
    noStones.Show(made == 0);
    noStones.SetText(Tr(Str::Auction_NoSoulstones));
    screen.Show();
    if (const UIElement buyout = screen.Optional("Cards/MyBid/BuyoutBut")) {
        buyout["Text"].SetText(Format("{0} {1}", "Buyout", Format("({0})", Buyout(auction))));
        // Both this button and the confirm button send the same offer. What sets them apart is
        // _UpdateAuctionBidPopup, which enables this one at the buyout and the other below it. A
        // click while this one is disabled explains the reason instead.
        buyout.OnClick([this] { _BidOnAuction(); });
        buyout.OnRefusedClick([this] { _SayWhyNoBuyout(); });
    }
    if (const UIElement confirm = screen.Optional("Cards/MyBid/ConfirmBut")) {
        confirm["Text"].SetText(Tr(Str::Confirm));
        confirm.OnClick([this] { _BidOnAuction(); });
    }
}

// Keeps mAuctionStones equal to the sum of the counts in mBidStones, so both change together or
// not at all.
void SocialPanel::_OfferOneMore(const RosterHero& hero)
{
    // The total over all heroes stops at the buyout: for an auction of 3 stones the 30th is
    // accepted and the 31st refused.
    if (!mBidAuction || mAuctionStones + 1 > Buyout(*mBidAuction))
        return;
    if (auto offered = mBidStones.find(hero.Id()); offered != mBidStones.end()) {
        // The hero's own number is not lowered by an offer, so the stones already offered are
        // subtracted here. With 4 held and 4 offered, nothing is left and the press does nothing.
        if (hero.SoulStones() - offered->second < 1)
            return;
        ++offered.value();
    } else {
        // The first stone needs no check of the hero's number, because cards are made only for
        // heroes with at least one.
        mBidStones[hero.Id()] = 1;
    }
    ++mAuctionStones;
    _UpdateAuctionBidPopup();
}

void SocialPanel::_OfferOneFewer(int heroId)
{
    if (auto offered = mBidStones.find(heroId); offered != mBidStones.end()) {
        // An entry is erased when its count reaches zero, so each hero in the map offers at least
        // one stone and an empty map means no offer. The confirm button and the card highlights
        // rely on that.
        if (--offered.value() < 1)
            mBidStones.erase(offered);
        mAuctionStones = std::max(mAuctionStones - 1, 0);
    }
    _UpdateAuctionBidPopup();
}

void SocialPanel::_UpdateAuctionBidPopup()
{
    if (!mBidAuction)
        return;
    const Auction& auction = *mBidAuction;
    const UIElement myBid = mBidScreen["Cards/MyBid"];
    // The colour changes only when the offer is above the current bid: against a bid of 5, an
    // offer of 5 still has the second colour and 6 gets the first.
    myBid["Text"].SetText(Format(auction.mBidQuantity < mAuctionStones ? "{0}: <color=#65FBE1FF>{1}</color>"
                                                                       : "{0}: <color=#E45252FF>{1}</color>",
                                 "My Bid", mAuctionStones));
    ForEachHeroCard(mBidScreen, [this](const UIElement& card, const RosterHero& hero) {
        const auto offered = mBidStones.find(hero.Id());
        const int count = offered == mBidStones.end() ? 0 : offered->second;
        card["BidNum"].SetText(std::to_string(hero.SoulStones() - count));
        card["Counter"].SetText(std::to_string(count));
        card["BGNorm"].Show(count == 0);
        card["BGHighlight"].Show(count != 0);
        card["RemoveBut"].Show(count != 0);
    });
    // At most one of the two buttons is enabled. With a buyout of 30, offers of 1 to 29 go through
    // the confirm button, 30 goes through the buyout button, and an empty offer enables neither.
    const bool isBuyout = mAuctionStones >= Buyout(auction);
    myBid["BuyoutBut"].SetInteractable(isBuyout);
    myBid["ConfirmBut"].SetInteractable(!isBuyout && !mBidStones.empty());
}

// Chooses between two reasons. With a buyout of 30, a player holding 20 stones in all gets the
// first message, while one holding 40 with 10 offered is told how many the offer needs.
void SocialPanel::_SayWhyNoBuyout() const
{
    if (!mBidAuction)
        return;
    const int buyout = Buyout(*mBidAuction);
    int held = 0;
    // Counts the stones of every hero, including those already offered, since an offer does not
    // lower a hero's number before it is accepted.
    for (const RosterHero* hero : LocalRoster().HeroList())
        held += std::max(hero->SoulStones(), 0);
    if (held < buyout)
        return ClubTexts::ShowErrorText(Tag("API_ERROR_{0}", 3));
    ClubTexts::ShowErrorText(Tr(Str::Auction_BuyoutNeedsOffer, buyout));
}

void SocialPanel::_BidOnAuction()
{
    if (!mBidAuction)
        return;
    // The answer applies what was sent, whatever the screen shows by then.
    const UserData::AuctionPtr auction = mBidAuction;
    const int stones = mAuctionStones;
    // The screen's map and the request's are filled separately, so the offer is copied entry by
    // entry. The same copy goes to the server and into the callback, so the stones later booked
    // are the ones that were sent.
    UserData::BidStones offer;
    for (const auto& [heroId, count] : mBidStones)
        offer[heroId] = count;
    WebAPI::self->BidAuction(
        [panel = Ref(this), auction, stones, offer](const WebRequest& request) {
            _OnBidAuctionWeb(request, auction, stones, offer, panel);
        },
        offer, auction->mAuctionId);
}

// A refused bid returns early and leaves the offer on the screen as it was. An accepted one is
// booked on the account first, and only then is the panel tested, so the booking does not depend
// on the screen being open.
void SocialPanel::_OnBidAuctionWeb(const WebRequest& request, const UserData::AuctionPtr& auction, int stones,
                                   const UserData::BidStones& offer, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ClubTexts::ShowApiError(request, "Auction error ");
    Account().AuctionBidPlaced(auction, stones, offer);
    if (!panel)
        return;
    panel->_ClearBidAndCreate();
    panel->_AuctionUpdate();
}

void SocialPanel::_UpdateBidScreenTimes()
{
    // The text is renewed only while the bid screen is visible. The last two tests cover a layout
    // without the timer text and the time when no auction is selected.
    if (mBidScreen.IsShown() && mBidTimerText && mBidAuction)
        mBidTimerText.SetText(_TimeString(mBidAuction->mExpiration));
}
