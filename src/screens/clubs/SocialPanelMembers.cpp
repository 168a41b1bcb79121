// The club information view: the club's header, the member list with the buttons that each rank may use, and leaving.

#include "screens/clubs/SocialPanel.h"

#include "content/design/GameValues.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "online/wire/Protocols.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"

using namespace Screens;
using enum Protocols::Common::GuildRank;
using namespace ClubTexts;

namespace {

// Shows the club to its members: _GuildUpdate wires the fixed buttons once, then redraws the
// member rows, tabs, message of the day and header from the account. Each row gets buttons
// according to the viewer's rank and the member's. A press sends a request through WebAPI, and its
// static reply handler gets a Ref to the panel, since the panel may be gone by then. Successful
// kicks and rank changes lead back to _GuildUpdate, while leaving clears the club from the account
// and switches to the Play view.
std::string LabelledValue(Str label, const std::string& value)
{
    return Labelled(Tr(label), Format("<color=#E4E2F6FF>{0}</color>", value));
}

/// Whether the viewer of a rank may kick, promote and demote a member of another.
bool Outranks(int viewer, int member)
{
    // Both tests are needed: rank must reach officer, and the comparison is strict, so two
    // officers cannot act on each other.
    return viewer >= GUILDRANK_OFFICER && member < viewer;
}

} // namespace

// From one day up only whole days are shown: 3 days and 5 hours give 3 with the day unit. Below a
// day, largestUnit picks the first unit above zero, so 2 hours and 40 minutes give 2 hours.
// Without largestUnit, or for an empty span, the text is the unknown one.
std::string SocialPanel::_TimeSpanToString(TimeSpan span, bool largestUnit)
{
    if (span.Days() >= 1)
        return Format("{0}{1}", span.Days(), Tr(Str::Time_Unit_Days));
    if (largestUnit) {
        for (const auto& [amount, unit] :
             {std::pair{span.Hours(), Str::Time_Unit_Hours}, std::pair{span.Minutes(), Str::Time_Unit_Minutes},
              std::pair{span.Seconds(), Str::Time_Unit_Seconds}}) {
            if (amount > 0)
                return Format(" {0}{1}", amount, Tr(unit));
        }
    }
    return Tr(Str::Common_Unknown);
}

// Common end of the successful requests that change the club, and so callable at any time: it
// wires what is not yet wired and draws from the current account.
void SocialPanel::_GuildUpdate()
{
    _InitGuildInfo();
    // Choosing the Info view draws its rows anew, so news that come while it is hidden leave them for then.
    if (mGuildRT.IsShown())
        _InfoInitGuildList();
    _SetupTabs();
    _DrawMessageOfTheDay();
    _DrawGuildHeader();
}

void SocialPanel::_InitGuildInfo()
{
    if (mIsGuildInfoInit)
        return;
    mGuildInfoTopRT["InfoBut"].OnClick(Guard(this, &SocialPanel::_OpenVIPPopup));
    mGuildInfoTopRT.Optional("VIPText").SetText(Tr(Str::VIP));
    mGuildRT.Optional("Members/Header/Text").SetText(Tr(Str::Members));
    mIsGuildInfoInit = true;
}

void SocialPanel::_DrawGuildHeader()
{
    const UserData& account = Account();
    mGuildInfoBotRT.Optional("Time").SetText(
        LabelledValue(Str::Guild_Info_Playtime, LocalHourText(account.GuildPlaytimeIndex()).value_or("")));
    const int language = account.GuildLanguageID();
    // A language without a translated name leaves the text on screen as it is.
    if (auto text = Locale::self->GetByTagOrNull(Format("Guild_Create_Language{0}", language)))
        mGuildInfoBotRT.Optional("Lang").SetText(LabelledValue(Str::Guild_Create_LangTitle, *text));
    mGuildRankText.SetText(std::to_string(account.GuildVIPRank()));

    const int forNext = account.GuildVipPointsForNext();
    const int sinceLast = account.GuildVipPointsSinceLast();
    const UIElement needed = mGuildVIPBar.Parent()["PointsNeeded"];
    // Below 1 there is no next level: the bar is full, and the division in the other branch cannot
    // meet a zero. With 30 points since the last level and 120 needed, the bar stands at 0.25 and
    // the text reads 30/120.
    if (forNext < 1) {
        mGuildVIPBar.SetFill(1);
        needed.SetText(Tr(Str::Max_Level));
    } else {
        mGuildVIPBar.SetFill(std::clamp(static_cast<float>(sinceLast) / static_cast<float>(forNext), 0.0f, 1.0f));
        needed.SetText(Format("{0}/{1}", sinceLast, forNext));
    }
    ShowTheirWords(mGuildRT.Optional("Info/Header/Text"),
                   Format("{0} {1}", account.GuildName().value_or(""), Tr(Str::Info)));
}

void SocialPanel::_InfoInitGuildList()
{
    const UIElement scroll = mGuildRT["Members/MembersTab/GuildMemberList/Scroll"];
    const UIElement rowTemplate = scroll["Viewport/0"];
    const UIElement content = scroll["Viewport/Content"];
    rowTemplate.Hide();
    // The template lies outside Content, so clearing the old rows leaves it in place for the
    // copies below.
    for (Node* row : content->Children())
        row->Destroy();

    const int viewer = Account().GuildRank();
    const DateTime now = Time::UtcNow();
    int position = 1;
    for (const auto& [id, member] : Account().GuildMembersSorted()) {
        // Rows are named after the account id, which is distinct for each member.
        const UIElement row = rowTemplate.Copy(std::to_string(id), content);
        ShowTheirWords(row["Name"], member.mUsername);
        // Without either sprite the template's picture stays.
        if (const SpritePtr icon = AccountIcon(member.mIconID))
            row["Icon"].SetSprite(icon);
        if (member.mAccountVip != 0)
            row["Icon/Frame"].SetSprite(VipFrame());
        row["Title"].SetText(Locale::self->GetByTagOrNull(Format("Guild_Info_Title{0}", member.mRank)).value_or(""));
        std::string online;
        // The last activity is shown only to officers and above, and only if a check-in is known;
        // other viewers see an empty text for an offline member.
        if (member.mIsOnline)
            online = Tr(Str::Guild_Info_Online);
        else if (viewer >= GUILDRANK_OFFICER && member.mLastCheckin > 0)
            online = Tr(Str::Guild_Info_LastActive,
                        _TimeSpanToString(now - _UnixTimeStampToDateTime(member.mLastCheckin), true));
        row["Online"].SetText(online);
        row["Online"].Tint(member.mIsOnline ? Color::White() : Color::FromBytes(195, 185, 240));
        row["Points"].SetText(Labelled(Tr(Str::Points), member.mPoints));
        // Rows alternate by position, starting with gray: position 1 is gray, 2 white, 3 gray.
        row.Tint(position++ % 2 == 1 ? Color::Gray() : Color::White());
        _FillMemberButtons(row, id, member.mRank, viewer);
    }
}

// Wires one member row. LeaveBut serves two purposes: on the viewer's own row it leaves the club,
// on a lower-ranked member's row it kicks.
void SocialPanel::_FillMemberButtons(const UIElement& row, std::uint64_t id, int rank, int viewer)
{
    const UIElement buttons = row["Buts"];
    const bool own = id == GameValues::self->m_UserID;
    // EditBut only opens and closes the button group; what the group offers is decided further
    // down.
    if (own || viewer >= GUILDRANK_OFFICER) {
        row["EditBut"].OnClick([buttons] { buttons.Show(!buttons.IsShown()); });
        row["EditBut"].Show();
    }
    const UIElement demote = buttons["DemoteBut"];
    const UIElement promote = buttons["PromoteBut"];
    const UIElement leave = buttons["LeaveBut"];
    demote["Text"].SetText(Tr(Str::Demote));
    promote["Text"].SetText(Tr(Str::Promote));
    leave["Text"].SetText(Tr(Str::Kick));
    // Starts with an empty click, so the button does nothing unless one of the branches below
    // gives it an action.
    leave.OnClick([] {});

    if (own) {
        leave["Text"].SetText(Tr(Str::Guild_Info_LeaveGuild));
        leave.OnClick(Guard(this, &SocialPanel::_OnQuitBut));
        leave.Show();
        promote.Hide();
        demote.Hide();
    } else if (Outranks(viewer, rank)) {
        leave.OnClick(Guard(this, [this, member = id] { _OnKickBut(member); }));
        leave.Show();
        // Officers may kick lower ranks, but rank changes are wired for the owner alone.
        if (viewer >= GUILDRANK_OWNER) {
            promote.OnClick(Guard(this, [this, id] { _OnRankChangeBut(id, true); }));
            demote.OnClick(Guard(this, [this, id] { _OnRankChangeBut(id, false); }));
            promote.Show();
            demote.Show();
        }
    } else {
        leave.Hide();
        promote.Hide();
        demote.Hide();
    }
}

// Views are 0 for members, 1 for requests and 2 for management. The management page is built only
// when first shown.
void SocialPanel::_SetInfoTabView(int index)
{
    mInfoMembers.Show(index == 0);
    mInfoRequests.Show(index == 1);
    mInfoManager.Show(index == 2);
    if (index == 2)
        _InitClubManage();
}

// The order of the list must match the indices of _SetInfoTabView, or the wrong tab lights up.
void SocialPanel::_HighlightInfoTab(int index)
{
    int position = 0;
    for (const UIElement& tab : {mInfoMemBut, mInfoReqbut, mInfoManBut})
        tab.Tint(position++ == index ? mActiveTabColor : mNonActiveTabColor);
}

void SocialPanel::_OnRankChangeBut(std::uint64_t accountId, bool isPromotion)
{
    WebAPI::self->GuildRankChange(
        [panel = Ref(this)](const WebRequest& request) { _OnGuildRankChangeWeb(request, panel); }, accountId,
        isPromotion);
}

void SocialPanel::_OnGuildRankChangeWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ShowRequestError(request, Str::Guild_RankChangeFailed, "Guild Rank change failed ");
    if (panel)
        panel->_GuildUpdate();
}

void SocialPanel::_OnKickBut(std::uint64_t accountId)
{
    const UserData::GuildMember* member = Account().GetGuildMember(accountId);
    // Check-in and points are read before the request and travel with it, so the metrics do not
    // depend on the member still being listed when the reply comes. For an unknown member both are
    // -1.
    const std::int64_t lastCheckin = member ? member->mLastCheckin : -1;
    const int points = member ? member->mPoints : -1;
    WebAPI::self->GuildKick([panel = Ref(this), lastCheckin, points](
                                const WebRequest& request) { _OnGuildKickWeb(request, panel, lastCheckin, points); },
                            accountId);
}

void SocialPanel::_OnGuildKickWeb(const WebRequest& request, const Ref<SocialPanel>& panel, std::int64_t lastCheckin,
                                  int points)
{
    if (!request.IsOK())
        return ShowRequestError(request, Str::Guild_KickFailed, "Guild Kick failed ");
    // Reported before the panel is tested, so a kick is counted even if the screen has closed.
    SessionMetrics().NewPlayerKicked(lastCheckin, points);
    if (panel)
        panel->_GuildUpdate();
}

// Leaves at once when the join cooldown is over, a cooldown ending right now included. While it
// still runs, the player is first told when it ends and must confirm.
void SocialPanel::_OnQuitBut()
{
    const DateTime cooldown = _UnixTimeStampToDateTime(Account().GuildJoinCooldownTimer());
    if (cooldown <= Time::UtcNow())
        return _SendQuit();

    AskChoice(Tr(Str::Guild_Leave), Tr(Str::Guild_LeaveWithCooldown, WeekdayAndTime(cooldown)),
              Guard(this, &SocialPanel::_OnGuildLeaveChoiceBut));
}

void SocialPanel::_OnGuildLeaveChoiceBut(const std::string& button)
{
    // Any other answer leaves the player in the club, with nothing sent.
    if (button == "YesBut")
        _SendQuit();
}

void SocialPanel::_SendQuit()
{
    WebAPI::self->GuildQuit([panel = Ref(this)](const WebRequest& request) { _OnGuildLeaveWeb(request, panel); });
}

void SocialPanel::_OnGuildLeaveWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ShowRequestError(request, Str::Guild_LeaveFailed, "Guild Leave failed ");
    // The account must forget the club before the views are switched, and must do so even when the
    // panel no longer exists.
    Account().LeftGuild();
    if (!panel)
        return;
    panel->_HighlightTab(0);
    panel->_SetTabView(kViewPlay);
}
