// The club screen's frame: setting up, sliding in and out, and the work of each frame.

#include "screens/clubs/SocialPanel.h"
#include "screens/clubs/SocialPanelMB.h"

#include "clubs/Auction.h"
#include "profile/RosterHero.h"
#include "ui/Gfx.h"

#include "clubs/GuildsManager.h"
#include "content/design/GameValues.h"
#include "engine/widgets/ScrollView.h"
#include "guided/tutorial/ScreenHooks.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIMan.h"
#include "ui/buttons/UIKeyboardBut.h"
#include "ui/text/TextFilters.h"

using namespace Screens;

// Sets up the club screen, slides it in and out, and runs its work each frame. Init builds the
// play view at once, while four other views are loaded on demand or, one per frame, by Update in
// the background. Open and _OnCloseBut only set a target through _SetState; Update then moves the
// panel there and ends the overlay once a closing slide arrives. News from outside comes in as
// flags, which _ApplyNews turns into redraws on the next frame.
REGISTER_PANEL(SocialPanel);
REGISTER_COMPONENT(SocialPanelMB);

namespace {

/// Above the lesson's overlay.
constexpr int kLessonOrder = 205;
// Distance to the target at which a slide counts as finished, on top of the step of the current
// frame.
constexpr float kArrived = 1.0f;
const Color kOnlineTint = Color::FromBytes(70, 201, 221, 225);

/// The sub-screens under the root, in the order in which they lie there whenever they are built.
constexpr std::array<std::string_view, 5> kSubScreens{"GuildCreateTab", "InvitesTab", "LadderTab", "PlayTabTest",
                                                      "AuctionTab"};

/// Moves a sub-screen that has just been put last under the root to its own place among the others.
void PlaceAmongSubScreens(const UIElement& root, Node& screen)
{
    // The name has to be one of kSubScreens, since the search result is used without a check.
    const auto own = std::ranges::find(kSubScreens, screen.Name());
    // The nearest later sub-screen already present gives up its place. If PlayTabTest lies at 6
    // and LadderTab is added, LadderTab takes 6 and PlayTabTest moves on to 7.
    for (const auto* later = own + 1; later != kSubScreens.end(); ++later) {
        if (const UIElement next = root.Optional(*later); next && next.GetNode().Get() != &screen)
            return screen.SetSiblingIndex(next->SiblingIndex());
    }
    // With no later one present, the screen goes right behind the nearest earlier one. The reverse
    // iterator starts at the entry just before its own.
    for (auto earlier = std::make_reverse_iterator(own); earlier != kSubScreens.rend(); ++earlier) {
        if (const UIElement previous = root.Optional(*earlier))
            return screen.SetSiblingIndex(previous->SiblingIndex() + 1);
    }
}

/// Puts a sub-screen from its own template under the root, in place of any child of that name.
UIElement AttachSubScreen(const UIElement& root, std::string_view name, bool replace = true)
{
    // Removing the old child first keeps lookups by name from finding it instead of the new
    // screen.
    if (replace)
        root.Optional(name).Destroy();
    const Ref<Node> screen = Gfx::Load("UI/Panels/Social/" + std::string(name), root);
    // The name has to be set before the placing, which finds the screen's position in kSubScreens
    // by it.
    screen->SetName(std::string(name));
    PlaceAmongSubScreens(root, *screen);
    return screen;
}

} // namespace

// Runs before the other methods here can work: it fills the element members that they use. mRoot
// comes early because the lookups below start from it, and the filters are fetched before a form
// or a chat row can need them.
void SocialPanel::Init(Ref<Node> obj)
{
    Panel::Init(obj);
    self = this;
    mRoot = obj;
    mFontFilter = TextFilters::self->GetFilter<FontFilter>(TextFilters::kFontFilter);
    mChatFilter = TextFilters::self->GetFilter<BadWordFilter>(TextFilters::kChatFilter);
    if (MessageClient::self)
        MessageClient::self->SetNewMessages(0);
    InitButton(obj, "CloseBut/But", Guard(this, &SocialPanel::_OnCloseBut));
    if (MatchmakerClient::self)
        Data().SetIsInLobby(MatchmakerClient::self->IsInLobby());
    mRoot["Header/Text"].SetText(Tr(Str::Game_Club));

    const UIElement tabs = mRoot["Tabs"];
    mSocialTabBut = tabs["btnSocial"];
    mAuctionsTabBut = tabs["btnAuctions"];
    mLadderTabBut = tabs["btnLadder"];
    mInfoTabBut = tabs["btnInfo"];
    _SetupTabs();

    // The play view is not left to the background building, because the screen opens on it and the
    // boss timer and the chat's member count are looked up inside it.
    mPlayRT = AttachSubScreen(mRoot, "PlayTabTest");
    mBossTimer = mPlayRT["Boss/Info/Timer"];
    mPlayRT["Social/Chat/ChatButs/Button"]->GetOrAdd<UIKeyboardBut>()->SetFunc(
        Guard(this, &SocialPanel::_OnChatEndEdit));

    mNoGuildRT = mRoot["NoGuildTab"];
    mGuildRT = mRoot["GuildTab"];
    mGuildInfoTopRT = mGuildRT["Info/InfoBG"];
    mGuildInfoBotRT = mGuildRT["Info/ExtraInfo"];
    mGuildInfoMessageRT = mGuildRT["Info/MotD"];
    const UIElement members = mGuildRT["Members"];
    mInfoMembers = members["MembersTab"];
    mInfoRequests = members["RequestsTab"];
    // Both members refer to the same element, so hiding or showing one affects the other.
    mInfoManager = mGuildManageRT = members["ManageTab"];
    mInfoMemBut = members.Optional("Header/InfoTabs/btnMembers");
    mInfoReqbut = members.Optional("Header/InfoTabs/btnRequests");
    mInfoManBut = members.Optional("Header/InfoTabs/btnManage");
    mGuildRankText = mGuildInfoTopRT["Lvl"];
    mGuildVIPBar = mGuildInfoTopRT["ClubVIPBarBG/Bar"];
    int page = 0;
    for (const auto& [button, text] : {std::pair{mInfoMemBut, Str::Members}, std::pair{mInfoReqbut, Str::Requests},
                                       std::pair{mInfoManBut, Str::Manage}}) {
        // The page number is captured by value as each handler is made, giving 0 for members, 1
        // for requests and 2 for management; a captured reference would dangle after Init.
        button.OnClick(Guard(this, [this, index = page++] {
            _SetInfoTabView(index);
            _HighlightInfoTab(index);
        }));
        button["Text"].SetText(Tr(text));
    }

    mAuctionCooldown = Account().AuctionCooldown();
    mGuildMembersT = mGuildRT["Members/MembersTab/GuildMemberList/Players"];
    mChatMembersT = mPlayRT["Social/Header/Players"];

    // The view is chosen before Opened is raised, so listeners find the play view in place.
    _SetTabView(kViewPlay);
    _HighlightTab(0);
    Opened.Raise();
}

// Builds the view on first use and stores it in the member passed by reference, so later calls
// just return it. A view built ahead of time stays hidden unless its index is that of the current
// tab.
const UIElement& SocialPanel::_Built(UIElement& view, std::string_view name, int index, bool replace)
{
    if (!view) {
        view = AttachSubScreen(mRoot, name, replace);
        view.Show(mTabIndex == index);
    }
    return view;
}

const UIElement& SocialPanel::CreateView()
{
    return _Built(mCreateRT, "GuildCreateTab", kViewCreate);
}

const UIElement& SocialPanel::InvitesView()
{
    return _Built(mInvitesRT, "InvitesTab", kViewInvites);
}

// The rank text and icon are looked up along with the building, so code that uses mLadderRankText
// or mLadderRankImage has to call this first. Passing false skips the removal of an existing child
// of that name.
const UIElement& SocialPanel::LadderView()
{
    if (!mLadderRT) {
        _Built(mLadderRT, "LadderTab", kViewLadder, false);
        mLadderRankText = mLadderRT["Top/Division/Container/Rank"];
        mLadderRankImage = mLadderRT["Top/Division/Container/Icon"];
    }
    return mLadderRT;
}

const UIElement& SocialPanel::AuctionView()
{
    return _Built(mAuctionRT, "AuctionTab", kViewAuctions);
}

// Pairs each view's tab index with its member and its builder, so that one loop can serve them
// all. The order is also the order of background building, with the auctions first. The play view
// is absent because Init has already built it.
const std::array<SocialPanel::HiddenView, 4>& SocialPanel::_HiddenViews()
{
    static const std::array<HiddenView, 4> views{{{kViewAuctions, &SocialPanel::mAuctionRT, &SocialPanel::AuctionView},
                                                  {kViewLadder, &SocialPanel::mLadderRT, &SocialPanel::LadderView},
                                                  {kViewInvites, &SocialPanel::mInvitesRT, &SocialPanel::InvitesView},
                                                  {kViewCreate, &SocialPanel::mCreateRT, &SocialPanel::CreateView}}};
    return views;
}

// Builds at most one view per call, which spreads the loading over several frames. Views already
// opened by the player are skipped, and once all four exist the call does nothing.
void SocialPanel::_BuildAHiddenView()
{
    const auto& views = _HiddenViews();
    const auto unbuilt = std::ranges::find_if(views, [this](const HiddenView& view) { return !(this->*view.element); });
    if (unbuilt != views.end())
        (this->*unbuilt->build)();
}

// The chosen view goes through its builder and the others through their members, so hiding a view
// does not cause it to be built. An index outside the table, such as the play view's, hides all
// four.
void SocialPanel::_ShowHiddenViews(int index)
{
    for (const HiddenView& view : _HiddenViews()) {
        // Show is needed besides the building, because a view built in the background was left
        // hidden.
        if (view.index == index)
            (this->*view.build)().Show();
        else
            (this->*view.element).Hide();
    }
}

void SocialPanel::Open(const std::string&)
{
    if (MatchmakerClient::self)
        MatchmakerClient::self->SetSocialPanel(this);
    if (MessageClient::self)
        MessageClient::self->SetSocialPanel(this);
    // The panel starts at the hidden height, so that the slide set up by the next line has a way
    // to go.
    ObjT()->SetLocalPosition(Vec3(0, kHiddenY, 0));
    _SetState(kState::Full);
}

void SocialPanel::Close()
{
    Panel::Close();
    if (MessageClient::self) {
        // The newest message becomes the last seen one, behind which _PlayInitMessages puts the
        // marker next time. Without any message the earlier value stays.
        if (auto newest = MessageClient::self->LastMsg())
            Account().SetLastMessage(std::move(newest));
        // The clients hold a plain pointer set by Open, so it has to be taken back before the
        // panel goes.
        MessageClient::self->SetSocialPanel(nullptr);
    }
    if (MatchmakerClient::self)
        MatchmakerClient::self->SetSocialPanel(nullptr);
}

// Starts the slide that belongs to the state. Opening hides the game's top UI, but closing does
// not bring it back here; _OnCloseBut does that.
void SocialPanel::_SetState(kState state)
{
    mState = state;
    if (state == kState::Full) {
        _MoveTo(0, 0);
        if (GamePanel::self)
            GamePanel::self->SetTopUIActive(false);
    } else {
        _MoveTo(0, kHiddenY);
    }
}

// Only records the target; the movement itself happens in Update.
void SocialPanel::_MoveTo(float x, float y)
{
    mMovePos = Vec3(x, y, 0);
    mIsMoving = true;
}

// While the auction view shows its creation or bid screen, the button closes just that, and a
// second press leaves the club screen. Both elements have to exist before they are asked whether
// they are shown.
void SocialPanel::_OnCloseBut()
{
    if (mTabIndex == kViewAuctions && mCreationScreen && mBidScreen &&
        (mCreationScreen.IsShown() || mBidScreen.IsShown()))
        return _ClearBidAndCreate();
    CloseButton_Clicked.Raise();
    if (GamePanel::self)
        GamePanel::self->SetTopUIActive(true);
    _SetState(kState::Closed);
}

void SocialPanel::Update()
{
    if (mIsMoving) {
        const Vec3 position = ObjT()->LocalPosition();
        const Vec3 way = mMovePos - position;
        const float step = kMoveSpeed * Time::Delta();
        // Ending the slide when the rest fits into this step prevents overshooting: with a step of
        // 20, a distance of 21 or less is the end. It also keeps a zero distance away from
        // normalize, which has no direction to give for it.
        if (glm::length(way) <= kArrived + step) {
            mIsMoving = false;
            if (mState == kState::Closed) {
                // The overlay ends only now, after the slide out, and the return skips the
                // remaining work for this frame.
                UIMan::self->SetOverlayState(UIMan::kState::None, -1, -1);
                return;
            }
            ObjT()->SetLocalPosition(mMovePos);
        } else {
            ObjT()->SetLocalPosition(position + glm::normalize(way) * step);
        }
    }

    // The frame that opens the screen has built the view that it shows; the hidden ones follow while it slides in.
    if (std::exchange(mHasUpdated, true))
        _BuildAHiddenView();
    _UpdateHeaderCount();
    _ApplyNews();
    if (mIsEffectRunning)
        _PointsEffect();
    const UserData& account = Account();
    // These conditions are tested every frame, so the flag is set before the request goes out;
    // otherwise the next frame would ask again.
    if (account.GuildVIPRank() >= kAuctionVIP && !account.HasAuctions() && account.GuildID()) {
        Account().SetHasAuctions(true);
        Account().GetAuctions();
    }
    _UpdateAuctionCreationLine();
    _AuctionUpdateTimes();
    _UpdateBidScreenTimes();
    _UpdateAuctionChest();
    _UpdateChatScroll();
    if (MessageClient::self && MessageClient::self->HasNewMessages()) {
        // The flag is lowered after the redraw, so one batch of news leads to one redraw and not
        // to one per frame.
        ChatUpdate();
        MessageClient::self->SetHasNewMessages(false);
    }
    mBossTimer.SetText(BossTimerText(Time::UtcNow()));
    _UpdateHoldRepeat();
}

// Outside a club the count stays empty, which clears both texts. With 3 of 20 members online it
// reads 3/20, and without a connection 0/20.
void SocialPanel::_UpdateHeaderCount()
{
    std::string count;
    const UIElement image = mPlayRT.Optional("Social/Header/Image");
    if (IsInClubForFrame()) {
        image.Show();
        const int members = static_cast<int>(Account().GuildMemberList().size());
        if (image) {
            const bool connected = MessageClient::self && MessageClient::self->Connected();
            image.Tint(connected ? kOnlineTint : Color::Gray());
            count = connected ? Format("{0}/{1}", Quorvane::Guilds::GuildsManager::self->GuildMembersOnline(), members)
                              : Format("0/{0}", members);
        }
        LadderUpdateTime();
    } else {
        image.Hide();
    }
    mGuildMembersT.SetText(count);
    mChatMembersT.SetText(count);
}

// mIsMatchMakerChanged is the gate: whoever raises one of the other flags has to raise it too, or
// nothing happens. Each flag is read and lowered in one step.
void SocialPanel::_ApplyNews()
{
    if (!mIsMatchMakerChanged)
        return;
    if (std::exchange(mIsForceIntoPlay, false)) {
        _SetTabView(kViewPlay);
        _HighlightTab(0);
    }
    // Clearing has to come before the update below, which would otherwise have its new rows wiped
    // again.
    if (std::exchange(mShouldClearChat, false))
        ClearChat();
    if (std::exchange(mIsUpdatingPlay, false))
        IsInClubForFrame() ? ChatUpdate() : _NoGuildUpdate();
    if (std::exchange(mIsUpdatingGuild, false)) {
        _GuildUpdate();
        // News of an application is fetched and shown while the player looks on.
        _CheckForTabNotifs();
    }
    mIsMatchMakerChanged = false;
}

void SocialPanel::_UpdateChatScroll()
{
    const auto scroll = mPlayRT["Social/Chat/Scroll"].Get<ScrollView>();
    // The request stays while the list sits at its end, so that rows laid out later are still brought into view.
    if (mScrollToBottom && scroll && scroll->VerticalNormalizedPosition() != 0) {
        scroll->SetVerticalNormalizedPosition(0);
        mScrollToBottom = false;
    }
}

// Counts down to the next daily mark in UTC. If the mark were at 10:00, 09:30 would give 00:30:00
// from today's mark, and 10:30 would give 23:30:00 from tomorrow's.
std::string SocialPanel::BossTimerText(DateTime utcNow)
{
    const DateTime today = utcNow.Date().AddHours(kBossTimerUtcHours);
    const TimeSpan left = (utcNow.Hour() < kBossTimerUtcHours ? today : today.AddDays(1)) - utcNow;
    return Format("{0:00}:{1:00}:{2:00}", left.Hours(), left.Minutes(), left.Seconds());
}

void SocialPanel::_UpdateHoldRepeat()
{
    if (!mIsHolding)
        return;
    // The longer a button is held, the faster it repeats: every 0.4 seconds at first, every 0.2
    // after 1.5 seconds and every 0.1 after 4.
    const float interval = mWaitTime > 4.0f ? 0.1f : mWaitTime > 1.5f ? 0.2f : 0.4f;
    const auto now = static_cast<float>(Time::Now());
    if (now > mHoldTimer + interval) {
        if (mIsIncreaseHeldDown && mAuctionHero)
            _AddCreationStone(*mAuctionHero);
        if (mIsDecreaseHeldDown)
            _RemoveCreationStone();
        if (mIsIncreaseBidHeldDown && mAuctionHero)
            _OfferOneMore(*mAuctionHero);
        if (mIsDecreaseBidHeldDown)
            _OfferOneFewer(mAuctionHeroId);
        // Storing the current time, not the time when the repeat was due, means that a slow frame
        // causes one repeat and no burst to catch up.
        mHoldTimer = now;
    }
    mWaitTime += Time::Delta();
}

// Lifts the target above the lesson's overlay and shows its hand pointer, or undoes both. Each
// Activate method below needs its Deactivate counterpart to put the button back.
void SocialPanel::_Highlight(const UIElement& target, const UIElement& pointer, bool on)
{
    if (on)
        ScreenHooks::Highlight(target, kLessonOrder);
    else
        ScreenHooks::UnHighlight(target);
    pointer.Show(on);
}

void SocialPanel::ActivateTicketButton()
{
    const UIElement button = mPlayRT["Boss/Info/TicketButBG/TicketBut"];
    _Highlight(button, button.Optional(ScreenHooks::kHandPointer), true);
}

void SocialPanel::DeactivateTicketButton()
{
    const UIElement button = mPlayRT["Boss/Info/TicketButBG/TicketBut"];
    _Highlight(button, button.Optional(ScreenHooks::kHandPointer), false);
}

void SocialPanel::ActivateInfoButton()
{
    _Highlight(mInfoTabBut, mInfoTabBut.Optional(ScreenHooks::kHandPointer), true);
}

void SocialPanel::DeactivateInfoButton()
{
    _Highlight(mInfoTabBut, mInfoTabBut.Optional(ScreenHooks::kHandPointer), false);
}

void SocialPanel::ActivateLadderButton()
{
    _Highlight(mLadderTabBut, mLadderTabBut.Optional(ScreenHooks::kHandPointer), true);
}

void SocialPanel::DeactivateLadderButton()
{
    _Highlight(mLadderTabBut, mLadderTabBut.Optional(ScreenHooks::kHandPointer), false);
}

void SocialPanel::ActivateCloseButton()
{
    // The overlay's close button carries its own pointer, which so rises above the lesson with it.
    const UIElement button = mRoot.Optional("CloseBut/But");
    _Highlight(button, button.Optional(ScreenHooks::kHandPointer), true);
}

void SocialPanel::DeactivateCloseButton()
{
    const UIElement button = mRoot.Optional("CloseBut/But");
    _Highlight(button, button.Optional(ScreenHooks::kHandPointer), false);
}

// Shows at most one of two things: the way to create an auction, or the time until that is allowed
// again. An own auction hides both. With 90 seconds of cooldown left the timer ends in 00:01:30.
void SocialPanel::_UpdateAuctionCreationLine()
{
    const UIElement creation = mAuctionRT.Optional("Top/Creation");
    const UIElement timer = mAuctionRT.Optional("Top/Timer");
    const TimeSpan left = mAuctionCooldown - Time::UtcNow();
    // An ended own auction that waits to be confirmed holds the place as a running one does.
    const bool ownShown = mHasAuction || mAuctionRT.Optional("Top/PlayerAuction").IsShown();
    const bool coolingDown = !ownShown && left > TimeSpan();
    creation.Show(!ownShown && !coolingDown);
    timer.Show(coolingDown);
    // This line reads in English whatever the language.
    if (coolingDown)
        timer.SetText(Format("Auction creation available in: {0:00}:{1:00}:{2:00}", left.Hours(), left.Minutes(),
                             left.Seconds()));
}
