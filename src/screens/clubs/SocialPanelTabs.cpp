// The club screen's four top tabs, whose meaning depends on whether the player is in a club, and its views.

#include "screens/clubs/SocialPanel.h"

#include "content/design/GameValues.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "online/MessageClient.h"
#include "online/wire/Protocols.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "ui/widgets/HoverTooltip.h"

using namespace Screens;
using enum Protocols::Common::GuildRank;
using Quorvane::TeachingMoments::TeachingMomentsManager;

namespace {

constexpr int kTooltipTextSize = 24;

// The part of the panel that asks for the club's name, since a running lesson answers each one
// differently. With real clubs not shown and the facade club not yet joined, Frame gets a
// make-believe name while View and Play fall back to the account, so a clubless player sees a
// member's tabs over the no-club view.
enum class FacadeRule { Frame, View, Play };

/// The name by which the frame tells a club member, with the lesson's make-believe club in its place.
std::optional<std::string> ClubNameFor(FacadeRule rule)
{
    const TeachingMomentsManager& lessons = *TeachingMomentsManager::self;
    if (lessons.IsExecuting()) {
        if (rule == FacadeRule::Frame && !lessons.ShowRealGuilds())
            return "My Fake Club";
        if (rule == FacadeRule::View && !lessons.ShowRealGuilds() && lessons.HasJoinedFacadeGuild())
            return "My Fake Club";
        // Play asks only whether the facade club was joined, so it keeps its name even while the
        // lesson shows real clubs, where Frame and View already read the account.
        if (rule == FacadeRule::Play && lessons.HasJoinedFacadeGuild())
            return "My Facade Club";
    }
    return Account().GuildName();
}

bool AgeRestricted()
{
    return GameValues::self->m_IsCoppaRestricted;
}

} // namespace

bool SocialPanel::IsInClubForFrame() const
{
    return ClubNameFor(FacadeRule::Frame).has_value();
}

// Relabels and rewires the tabs for the present membership. _SetTabView calls it on every switch
// it carries out, so joining or leaving a club takes effect at the next one.
void SocialPanel::_SetupTabs()
{
    const bool inClub = IsInClubForFrame();
    const auto choose = [this](int view, int tab) {
        return Guard(this, [this, view, tab] {
            _SetTabView(view);
            _HighlightTab(tab);
        });
    };

    mSocialTabBut["Text"].SetText(Tr(inClub ? Str::Guild_Social : Str::Guild_Search));
    // One handler serves both meanings, because _SetTabView picks the chat or the no-club view
    // itself.
    mSocialTabBut.OnClick(choose(kViewPlay, 0));
    mAuctionsTabBut["Text"].SetText(Tr(inClub ? Str::Guild_Auctions : Str::Guild_Invites));
    mLadderTabBut["Text"].SetText(Tr(inClub ? Str::Guild_Ladder : Str::Guild_Create));
    mInfoTabBut["Text"].SetText(Tr(Str::Guild_Info));
    mInfoTabBut.Show(inClub);
    if (!inClub) {
        mAuctionsTabBut.OnClick(choose(kViewInvites, 1));
        mLadderTabBut.OnClick(choose(kViewCreate, 2));
        mInfoTabBut.OnClick([] {});
        return;
    }

    mAuctionsTabBut.OnClick(Guard(this, [this] {
        if (Account().GuildVIPRank() >= kAuctionVIP) {
            _SetTabView(kViewAuctions);
            _HighlightTab(1);
        }
    }));
    mLadderTabBut.OnClick(Guard(this, [this] {
        _SetTabView(kViewLadder);
        _HighlightTab(2);
        TournamentButton_Clicked.Raise();
    }));
    mInfoTabBut.OnClick(Guard(this, [this] {
        _SetTabView(kViewInfo);
        _HighlightTab(3);
        _SetInfoTabView(0);
        _HighlightInfoTab(0);
        InfoButton_Clicked.Raise();
    }));
    if (mInfoReqbut && mInfoManBut) {
        const int rank = Account().GuildRank();
        mInfoReqbut.SetInteractable(rank >= GUILDRANK_OFFICER);
        mInfoManBut.SetInteractable(rank >= GUILDRANK_OWNER);
    }
}

// Switches the view but not the highlight: the tab handlers follow it with _HighlightTab, which
// also refreshes the auction lock.
void SocialPanel::_SetTabView(int index)
{
    if (index == kViewIgnored)
        return;
    _SetupTabs();
    // Must be set before _SocialPanelUpdate, which picks the view to fill from it.
    mTabIndex = index;
    _CheckForTabNotifs();
    _ClearBidAndCreate();

    if (ClubNameFor(FacadeRule::View)) {
        mRoot["Tabs/btnLadder"].Show();
        mNoGuildRT.Hide();
        mPlayRT.Show(index == kViewPlay);
        // Opening the chat only sets its buttons; a member's switch to any other view stores the
        // newest message in the account instead.
        if (index == kViewPlay)
            mPlayRT["Social/Chat/ChatButs"].Show(!AgeRestricted());
        else if (MessageClient::self)
            if (auto newest = MessageClient::self->LastMsg())
                Account().SetLastMessage(std::move(newest));
    } else {
        // Outside a club this button is the create tab, which age-restricted players don't get.
        mRoot["Tabs/btnLadder"].Show(!AgeRestricted());
        mNoGuildRT.Show(index == kViewPlay);
        mPlayRT.Hide();
    }
    mGuildRT.Show(index == kViewInfo);
    mGuildManageRT.Show(index == kViewManage);
    _ShowHiddenViews(index);
    _SocialPanelUpdate();
}

void SocialPanel::_SocialPanelUpdate()
{
    switch (mTabIndex) {
    // Filling follows the Play rule, not the View rule that chose the visible root, so a joined
    // facade club gets the chat update even while real clubs are shown.
    case kViewPlay: return ClubNameFor(FacadeRule::Play) ? ChatUpdate() : _NoGuildUpdate();
    case kViewInfo: return _GuildUpdate();
    case kViewResults: _NoGuildClearResults(); return _NoGuildInitResults();
    case kViewManage: return _InitClubManage();
    case kViewAuctions: return _AuctionUpdate();
    case kViewInvites: return _InvitesUpdate();
    case kViewLadder: _LadderLoad(); return _LadderUpdateUI();
    default: return;
    }
}

void SocialPanel::_HighlightTab(int index)
{
    mSocialTabBut.Tint(index == 0 ? mActiveTabColor : mNonActiveTabColor);
    mLadderTabBut.Tint(index == 2 ? mActiveTabColor : mNonActiveTabColor);
    mInfoTabBut.Tint(index == 3 ? mActiveTabColor : mNonActiveTabColor);

    // Reads the account and not the lesson's club. Without a club the same button opens the
    // invites, so it is not locked then; with one, a rank equal to kAuctionVIP is enough.
    const bool locked = Account().GuildName() && Account().GuildVIPRank() < kAuctionVIP;
    mAuctionsTabBut.Tint(locked ? mDisabledTabColor : index == 1 ? mActiveTabColor : mNonActiveTabColor);
    mAuctionsTabBut.SetInteractable(!locked);
    mAuctionsTabBut["Lock"].Show(locked);
    if (locked) {
        HoverTooltip& tooltip = HoverTooltip::On(mAuctionsTabBut);
        tooltip.SetEnabled(true);
        tooltip.SetTooltip(Tr(Str::Generic_ClubVIPUnlock, kAuctionVIP));
        tooltip.SetPivot(0.5f, 0);
        tooltip.FormatText(kTooltipTextSize, Align::Center);
    } else if (const auto tooltip = mAuctionsTabBut.Get<HoverTooltip>()) {
        // A tooltip left from an earlier locked pass would go on asking for the rank after the
        // unlock.
        tooltip->SetEnabled(false);
    }
}

void SocialPanel::_CheckForTabNotifs()
{
    // Goes by the account's club id, so a make-believe club brings no notification marks. In a
    // club the info mark is left to _CheckForNewApplications.
    const bool inClub = Account().GuildID().has_value();
    mAuctionsTabBut["Notif"].Show(inClub && Account().HasActionableAuctions());
    mLadderTabBut["Notif"].Show(inClub && Account().HasLadderReward());
    if (inClub)
        _CheckForNewApplications();
    else
        mInfoTabBut["Notif"].Hide();
}
