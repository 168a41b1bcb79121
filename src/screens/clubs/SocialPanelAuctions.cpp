// The auctions view: the player's own auction or the button that creates one, the spendable points, and a grid of
// cards for the club's running auctions and the ended ones that the player took part in. The rules are UserData's.

#include "screens/clubs/SocialPanel.h"

#include "clubs/Auction.h"
#include "clubs/AuctionsManager.h"
#include "content/design/GameValues.h"
#include "engine/widgets/Layout.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"
#include "ui/Gfx.h"

#include <algorithm>

using namespace Screens;

namespace {

// Fills the auctions view and keeps it current. _AuctionUpdate rebuilds everything: it sets the
// view up once, covers it during a join cooldown, clears the grid and lets _RefreshAuctions place
// the player's own auction at the top and copies of a card template in the grid. Cards carry their
// auction's id as their name, by which _AuctionUpdateTimes later finds them to renew the
// countdowns without a rebuild. Confirming an ended auction of one's own releases its points and
// starts the count-up that _PointsEffect advances step by step.
constexpr float kGridPaddingShare = 0.01724138f;
constexpr float kGridRowSpacing = 10;
constexpr int kAuctionColumns = 3;
constexpr int kLeastParallelBids = 3;
// Length in seconds of the growing and of the shrinking phase. _PointsEffect multiplies the
// elapsed time by 2 to get a share from 0 to 1, so a change here needs a matching factor there.
constexpr float kEffectPhase = 0.5f;
constexpr float kEffectScale = 1.25f;
constexpr Color kGoodColor = Color::FromBytes(163, 244, 138);
constexpr Color kBadColor = Color::FromBytes(255, 160, 150);

bool IsOwn(const Auction& auction)
{
    return auction.mUserId == GameValues::self->m_UserID;
}

std::string HeroName(int heroId)
{
    return Tag("DisplayName_Heroes{0}", heroId);
}

/// The points the owner of an auction earns for its highest bid.
int OwnerPoints(int bid)
{
    return bid < 1 ? 0 : bid * Quorvane::Auctions::AuctionsManager::kPointsPerBid + 10;
}

} // namespace

void SocialPanel::_InitAuction()
{
    // Each rebuild calls this, but the handlers, sprites, fixed texts and kept elements are set up
    // on the first call only.
    if (mIsAuctionInit)
        return;
    const UIElement& view = AuctionView();
    view["Top/Creation/CreateBut"].OnClick([this] { _AuctionCreationPopup(); });
    mPointsText = view["Top/PointsText"];
    view["Bottom/Chest/ChestBut"].OnClick([this] { _BuyAuctionChest(); });
    mAuctionRed = Gfx::Load<Sprite>("UI/Sprites/frame_auctioncard_01b");
    mAuctionGreen = Gfx::Load<Sprite>("UI/Sprites/frame_auctioncard_01c");
    mBidScreen = view["BidScreen"];
    mBidTimerText = mBidScreen["Bid/Header/Time"];
    mCreationScreen = view["CreateScreen"];
    // Labels are looked up as optional, so a layout that lacks one of them still gets the others.
    for (const auto& [path, text] : {std::pair{"Top/PlayerAuction/ConfirmBut/Text", Str::Confirm},
                                     {"Top/Header/Text", Str::Auction_MyAuction},
                                     {"Top/Creation/CreateBut/Text", Str::Auction_Create},
                                     {"Top/Creation/Description", Str::Auction_CreateDesc},
                                     {"Bottom/Header/Text", Str::Auction_BotTitle},
                                     {"Bottom/Chest/Title", Str::Auction_ChestProgress}}) {
        if (const UIElement element = view.Optional(path))
            element.SetText(Tr(text));
    }
    mIsAuctionInit = true;
}

void SocialPanel::_AuctionUpdate()
{
    // A dismissal inside a rebuild sends news of its own, which must not start another rebuild inside this one.
    if (mIsRebuildingAuctions)
        return;
    // Every path from here must reach the reset at the end, or later updates would return at the
    // check above and the view would stay as it is.
    mIsRebuildingAuctions = true;
    _InitAuction();
    Account().ClearAcionableAuctions();
    _AuctionBlur();
    const UIElement& view = AuctionView();
    const UIElement grid = view.Optional("Bottom/Scroll/Viewport/Content");
    const UIElement card = view.Optional("Bottom/0");
    const UIElement own = view.Optional("Top/PlayerAuction");
    // Without the grid, the template or the own area nothing is cleared or filled, but the flag is
    // still reset.
    if (grid && card && own) {
        _RefreshAuctionChest();
        card.Hide();
        _AuctionGLGSize(grid, card);
        // The card template lies beside the scroll area, not inside the grid, so it survives this
        // and can be copied again.
        for (Node* child : grid->Children())
            child->Destroy();
        _RefreshAuctions(grid, own, card);
    }
    mIsRebuildingAuctions = false;
}

void SocialPanel::_AuctionBlur()
{
    const UIElement blur = AuctionView().Optional("Blur");
    if (!blur)
        return;
    const DateTime until = _UnixTimeStampToDateTime(Account().GuildJoinCooldownTimer());
    // The cover goes away with the first rebuild after the cooldown has passed; a time equal to
    // now no longer counts as a cooldown.
    blur.Show(until > Time::UtcNow());
    if (const UIElement text = blur.Optional("Text"))
        text.SetText(Tr(Str::Guild_AuctionWithCooldown, ClubTexts::WeekdayAndTime(until)));
}

void SocialPanel::_AuctionGLGSize(const UIElement& grid, const UIElement& card)
{
    // The column gap grows with the grid while the row gap stays at 10: a grid 1160 wide gets a
    // column gap of about 20.
    const float padding = grid.Get<RectTransform>()->Width() * kGridPaddingShare;
    FitGridCells(grid, kAuctionColumns, {padding, kGridRowSpacing}, card);
}

void SocialPanel::_RefreshAuctions(const UIElement& grid, const UIElement& own, const UIElement& card)
{
    UserData& account = Account();
    // Tells of a running auction only. An ended one that still awaits confirmation fills the same
    // area but leaves this false.
    mHasAuction = false;
    std::vector<std::string> runningActive;
    int outbid = 0;
    // A copy, since a dismissal changes the list.
    const std::vector<UserData::AuctionPtr> auctions = account.AuctionList();
    for (const UserData::AuctionPtr& auction : auctions) {
        if (IsOwn(*auction)) {
            mHasAuction = _SetupPlayerAuction(own, auction, true);
            continue;
        }
        // An auction whose hero the local roster lacks has no portrait to show and gets no card.
        const RosterHero* hero = LocalRoster().GetHero(auction->mHeroId);
        if (!hero)
            continue;
        // The auction's id becomes the card's name, which _AuctionUpdateTimes relies on to find
        // it.
        const UIElement copy = card.Copy(auction->mAuctionId, grid);
        _FillAuctionCard(copy, *auction, *hero, "<sprite=0>");
        // Reads and clears the mark in one step. The auction object is shared with the account's
        // list, so the badge shows on one build and is gone on the next.
        copy["NewNotif"].Show(std::exchange(auction->mIsNew, false));
        copy["CurrentBid/Amount"].SetText(std::to_string(auction->mBidQuantity));
        copy["Time"].SetText(_TimeString(auction->mExpiration));
        copy["BidBut"].OnClick([this, auction] {
            mBidAuction = auction;
            _AuctionBidPopup();
        });
        // The default for an auction without a bid of the player's; _SetCardState overwrites it
        // below, so it has to come first.
        copy["BidBut/Text"].SetText(Tr(Str::Auction_BidNow));
        if (account.HasActiveAuction(auction->mAuctionId)) {
            runningActive.push_back(auction->mAuctionId);
            // The player leads while the highest bid is still their own last one: a last bid of 50
            // against a current 60 means outbid.
            const bool winning = auction->mBidQuantity == account.GetActiveAuction(auction->mAuctionId)->mLastBid;
            _SetCardState(copy, winning ? CardState::Winning : CardState::Outbid);
            if (!winning) {
                ++outbid;
                // Needed for outbid cards only, as _SetCardState hides the button on a winning
                // one. The card goes before the removal, whose news can start a rebuild of the
                // grid.
                copy["DiscardBut"].OnClick([copy, id = auction->mAuctionId] {
                    copy.Destroy();
                    Account().IncrementAcionableAuctions(-1);
                    Account().RemoveActiveAuction(id);
                });
            }
        }
        if (const UIElement title = copy.Optional("CurrentBid/Title"))
            title.SetText(Tr(Str::Auction_CurrentBid));
        copy.Show();
    }
    bool showsOwn = mHasAuction;
    // An ended auction is looked up only when no running one fills the area, since both use the
    // same elements.
    if (!mHasAuction) {
        if (const UserData::AuctionPtr ended = account.GetOwnedAuction())
            showsOwn = _SetupPlayerAuction(own, ended, false);
    }
    // Has to follow the loop, because it takes any auction with a bid of the player's that is not
    // in runningActive as ended.
    _HandleFinishedAuctions(runningActive, card, grid);

    // Each cutoff reached adds one bid to the base of 3: if the cutoffs were 2, 5 and 9, a VIP
    // level of 5 would allow 3 + 2 = 5.
    const int limit = kLeastParallelBids + static_cast<int>(std::ranges::count_if(mParallelBidCutoffs, [&](int level) {
                          return account.AccountVIP() >= level;
                      }));
    // Outbid auctions take up no place: four running ones with one outbid count as 3.
    AuctionView()["Bottom/Header/Bids"].SetText(
        Format("{2}: {0}/{1}", std::ssize(runningActive) - outbid, limit, Tr(Str::Auction_ActiveBids)));
    own.Show(showsOwn);
    AuctionView()["Top/Creation"].Show(!showsOwn);
}

void SocialPanel::_FillAuctionCard(const UIElement& card, const Auction& auction, const RosterHero& hero,
                                   std::string_view icon)
{
    card["HeroBG/Hero"].SetSprite(hero.GetPortrait());
    card["HeroBG/Amount/Text"].SetText(Format("{0}{1}", icon, Tr(Str::Inventory_Multiplier, auction.mQuantity)));
    card["Header/Name"].SetText(HeroName(auction.mHeroId));
}

void SocialPanel::_SetCardState(const UIElement& card, CardState state)
{
    const bool green = state == CardState::Winning || state == CardState::Won;
    card.SetSprite(green ? mAuctionGreen : mAuctionRed);
    card["Description"].Tint(green ? kGoodColor : kBadColor);
    // A leading bid cannot be discarded; outbid, won and lost cards can be dismissed.
    card["DiscardBut"].Show(state != CardState::Winning);
    const UIElement bid = card["BidBut"];
    switch (state) {
    case CardState::Winning:
        bid["Text"].SetText(Tr(Str::Auction_Buyout));
        return card["Description"].SetText(Tr(Str::Auction_Winning));
    case CardState::Outbid:
        bid["Text"].SetText(Tr(Str::Auction_BidAgain));
        return card["Description"].SetText(Tr(Str::Auction_Outbid));
    case CardState::Won:
    case CardState::Lost:
        // An ended auction takes no more bids, so the button stays only as a label.
        bid.SetInteractable(false);
        bid["Text"].SetText(Tr(Str::Guild_Auction_Ended));
        return card["Description"].SetText(Tr(state == CardState::Won ? Str::Auction_Won : Str::Auction_Lost));
    }
}

// Returns whether the area was filled, from which _RefreshAuctions decides between showing it and
// the creation button. The confirm button belongs to the ended form alone.
bool SocialPanel::_SetupPlayerAuction(const UIElement& area, const UserData::AuctionPtr& auction, bool isRunning)
{
    const RosterHero* hero = LocalRoster().GetHero(auction->mHeroId);
    if (!hero) {
        // Dismissed unfilled, so the area must not show what it held before.
        Account().RemoveActiveAuction(auction->mAuctionId);
        return false;
    }
    const UIElement confirm = area["ConfirmBut"];
    confirm.Show(!isRunning);
    area["Bid"].SetText(Format("{0} - {1}", Tr(Str::Auction_HighBid), auction->mBidQuantity));
    if (isRunning) {
        area["Time"].SetText(_OwnAuctionTimeText(auction->mExpiration));
        area["Title"].SetText(Tr(Str::Guild_Auction_TimeRemaining));
    } else {
        area["Title"].SetText(Tr(Str::Auction_Ended));
        // Undoes the disabling in _ConfirmOwnAuction, as the same button serves the next ended
        // auction.
        confirm.SetInteractable(true);
        confirm.OnClick([this, auction] { _ConfirmOwnAuction(auction); });
        area["Time"].SetText("");
    }
    area["Image/Text"].SetText(Format("<sprite=2> {0}", OwnerPoints(auction->mBidQuantity)));
    area["PortraitBG/Image"].SetSprite(hero->GetPortrait());
    // The name sits beside the area, not within it, so hiding the area leaves it;
    // _ConfirmOwnAuction empties it separately.
    area.Parent()["Header/Name"].SetText(Format("{0} <sprite=0>x{1}", HeroName(auction->mHeroId), auction->mQuantity));
    return true;
}

std::string SocialPanel::_OwnAuctionTimeText(std::int64_t end)
{
    const TimeSpan span = _UnixTimeStampToDateTime(end) - Time::UtcNow();
    // Counted from the total, so days turn into hours: 26 hours and 5 minutes left give 26 here,
    // where Hours() would give 2.
    const std::string hours =
        span.TotalHours() > 1 ? Format("{0}{1}", static_cast<int>(span.TotalHours()), Tr(Str::Time_Unit_Hours)) : "";
    if (span.Minutes() >= 1)
        return Format("{0} {1}{2}", hours, span.Minutes(), Tr(Str::Time_Unit_Minutes));
    // With no whole hour or minute left the seconds are shown, so 45 seconds read as 45 with its
    // unit, and zero reads as expired.
    if (span.Hours() == 0)
        return span.TotalSeconds() > 0 ? Format("{0}{1}", span.Seconds(), Tr(Str::Time_Unit_Seconds))
                                       : Tr(Str::Auction_Expired);
    return Format("{0}{1}", span.Hours(), Tr(Str::Time_Unit_Hours));
}

void SocialPanel::_ConfirmOwnAuction(const UserData::AuctionPtr& auction)
{
    UserData& account = Account();
    const UIElement area = AuctionView()["Top/PlayerAuction"];
    const UIElement confirm = area["ConfirmBut"];
    // Disabled before the release, so that a second click cannot release the points again.
    confirm.SetInteractable(false);
    // The count starts from the total before the release, so this must precede it. Zero means that
    // no count is under way; a confirmation during one lets it run on from the value shown.
    if (mEffectPoints == 0)
        mEffectPoints = account.AuctionPoints();
    account.AuctionReleasePoints();
    // A gain above 20 counts in fives to keep the effect short; a gain of exactly 20 still goes by
    // the current step, normally 1.
    if (account.AuctionPoints() - mEffectPoints > 20)
        mEffectIncrement = 5;
    mEffectTime = static_cast<float>(Time::Now());
    mIsEffectRunning = true;
    confirm.Hide();
    area.Parent()["Header/Name"].SetText("");
    account.RemoveActiveAuction(auction->mAuctionId);
}

void SocialPanel::_HandleFinishedAuctions(const std::vector<std::string>& runningActive, const UIElement& card,
                                          const UIElement& grid)
{
    // A copy, since a discard changes the dictionary.
    const auto active = Account().ActiveAuctions();
    for (const auto& [id, auction] : active) {
        // Auctions still running already have a card, and the player's own are shown in the area
        // at the top.
        if (std::ranges::count(runningActive, id) > 0 || IsOwn(*auction))
            continue;
        const RosterHero* hero = LocalRoster().GetHero(auction->mHeroId);
        if (!hero)
            continue;
        const UIElement copy = card.Copy(id, grid);
        // Ended auctions go ahead of the running ones; each new one is put in front of those
        // placed before it.
        copy->SetSiblingIndex(0);
        _FillAuctionCard(copy, *auction, *hero, "<sprite=2>");
        copy["CurrentBid/Title"].SetText(Tr(Str::Auction_LastBid));
        copy["CurrentBid/Amount"].SetText(std::to_string(auction->mLastBid));
        copy["DiscardBut"].OnClick([copy, auctionId = id] {
            copy.Destroy();
            Account().RemoveActiveAuction(auctionId);
        });
        _SetCardState(copy, auction->mIsWinner ? CardState::Won : CardState::Lost);
        copy.Show();
    }
}

void SocialPanel::_AuctionUpdateTimes()
{
    const UIElement grid = mAuctionRT["Bottom/Scroll/Viewport/Content"];
    const std::vector<UserData::AuctionPtr> auctions = Account().AuctionList();
    for (const UserData::AuctionPtr& auction : auctions) {
        const std::string left = _TimeString(auction->mExpiration);
        if (const UIElement card = grid.Optional(auction->mAuctionId)) {
            // The card stays in place without its bid button until the next rebuild sorts it anew.
            if (left == "0")
                card["BidBut"].Hide();
            card["Time"].SetText(left);
        } else if (IsOwn(*auction)) {
            // The end of the player's own auction changes the layout, so the whole view is
            // rebuilt. That renews the other cards as well, and the rest of this pass is dropped.
            if (left == "0")
                return _AuctionUpdate();
            mAuctionRT["Top/PlayerAuction/Time"].SetText(left);
        }
    }
}

// Advances the effect by one frame: the text grows for half a second, counts up at full size, then
// shrinks back. Call it only while mIsEffectRunning is set; otherwise the count stands at 0 and
// the text would show that instead of the points.
void SocialPanel::_PointsEffect()
{
    const int points = Account().AuctionPoints();
    // Growing turns the text from white to green, shrinking back the other way.
    const auto step = [this](bool growing, float share) {
        const float grown = growing ? share : 1 - share;
        mPointsText.Tint(Color::White() + (Color::Green() - Color::White()) * grown);
        mPointsText->SetLocalScale(Vec3(std::lerp(1.0f, kEffectScale, grown)));
    };
    if (mEffectPoints >= points) {
        if (mTextEffextDuration > 0) {
            mTextEffextDuration -= Time::Delta();
            // The remaining time falls from 0.5 to 0, so at 0.25 the share is 0.5, the colour is
            // halfway back to white and the scale is 1.125.
            step(false, 1 - 2 * mTextEffextDuration);
        } else {
            mTextEffextDuration = 0;
            mEffectIncrement = 1;
            // Steps of 5 can pass the total: from 100 to 122 the count reaches 125, and this sets
            // it to 122.
            mEffectPoints = points;
            mIsEffectRunning = false;
        }
    } else if (mTextEffextDuration < kEffectPhase) {
        mTextEffextDuration += Time::Delta();
        step(true, 2 * mTextEffextDuration);
    } else {
        // Holds the time at exactly the phase length, since the last frame of growing can
        // overshoot it and the shrinking starts from this value.
        mTextEffextDuration = kEffectPhase;
        if (Time::Now() > mEffectTime + mEffectTimer) {
            mEffectTime = static_cast<float>(Time::Now());
            mEffectPoints += mEffectIncrement;
        }
    }
    mPointsText.SetText(std::to_string(mEffectPoints));
    // Cleared only after the text has been written, so the final total stays visible while the
    // next confirmation finds 0 and takes a new start value.
    if (!mIsEffectRunning)
        mEffectPoints = 0;
}

// Relies on _InitAuction having run, which is where both screens are looked up.
void SocialPanel::_ClearBidAndCreate()
{
    mCreationScreen.Hide();
    mBidScreen.Hide();
}
