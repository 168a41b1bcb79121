// Applications to the club, which its officers and owner answer, and the invitations of a player without a club.

#include "screens/clubs/SocialPanel.h"

#include "engine/core/Json.h"
#include "engine/widgets/TextField.h"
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

/// The account VIP level that an applicant's points reach.
int AccountVipLevel(std::int64_t points)
{
    // A level counts the thresholds at or below the points, given that the table ascends: the
    // index of the first threshold above them is the level. With thresholds 100, 300 and 600, 300
    // points stop at index 2 and give level 2, while 99 points give 0. Points past the last
    // threshold reach the end of the table, so the result is its size.
    const auto& thresholds = UserData::levels();
    return static_cast<int>(std::ranges::find_if(thresholds, [points](int at) { return at > points; }) -
                            thresholds.begin());
}

} // namespace

// Draws the requests tab and its two badges from the applications already stored, and asks for a
// new list when one is needed. The view does not wait for that request: _OnGuildApplicationsWeb
// stores the answer and calls this method again. The request would therefore repeat if
// NeedGuildApplications() were still true by then.
void SocialPanel::_CheckForNewApplications()
{
    const int rank = Account().GuildRank();
    if (Account().NeedGuildApplications() && rank >= GUILDRANK_OFFICER) {
        WebAPI::self->GuildGetApplications(
            [panel = Ref(this)](const WebRequest& request) { _OnGuildApplicationsWeb(request, panel); });
    }

    const bool any = !Account().GuildApplicationsData().empty();
    const UIElement list = mGuildRT["Members/RequestsTab/GuildApplications"];
    list.Optional("Empty").Show(!any);
    if (any) {
        _InfoInitApplications();
        // The rows are built for any rank, but the badges appear only from officer rank up, the
        // same bound that the request above uses.
        mInfoTabBut["Notif"].Show(rank >= GUILDRANK_OFFICER);
        mInfoReqbut["Notif"].Show(rank >= GUILDRANK_OFFICER);
        return;
    }
    mInfoTabBut["Notif"].Hide();
    mInfoReqbut["Notif"].Hide();
    // _InfoInitApplications clears old rows before it makes new ones, but it does not run for an
    // empty list, so rows left from an earlier list have to go here.
    for (Node* row : list["Scroll/Viewport/Content"]->Children())
        row->Destroy();
}

// Takes the panel as a reference that may have gone by the time the answer arrives. In that case
// the list is dropped and nothing is stored, unlike the answer to a decision, which changes the
// account either way.
void SocialPanel::_OnGuildApplicationsWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ShowApiError(request, "guild-applications Failed ");
    if (!panel)
        return;
    UserData::Applications applications;
    const Json& rows = request.GetJSONData();
    // An answer that is not an array skips the loop and leaves the map empty, which then replaces
    // the stored applications. If a user_id occurs twice, the later row wins. Each row is copied
    // to its own shared object, so it does not depend on the request's lifetime.
    for (std::size_t i = 0; rows.is_array() && i < rows.size(); ++i)
        applications.insert_or_assign(json::Long(rows[i], "user_id"), std::make_shared<const Json>(rows[i]));
    Account().SetGuildApplicationsData(std::move(applications));
    panel->_GuildUpdate();
    // Fetched rows that waited for the next change of view would leave an officer looking at an empty page: the rows
    // and badges show at once.
    panel->_CheckForNewApplications();
}

// Rebuilds the rows from scratch out of the stored map. The template "0" sits beside "Content" and
// not in it, so clearing the children of "Content" leaves the template for the copies.
void SocialPanel::_InfoInitApplications()
{
    const UIElement viewport = mGuildRT["Members/RequestsTab/GuildApplications/Scroll/Viewport"];
    const UIElement rowTemplate = viewport["0"];
    const UIElement content = viewport["Content"];
    // The button texts are set on the template before any copy is made, so the loop below need not
    // set them on each row.
    rowTemplate["AcceptBut/Text"].SetText(Tr(Str::Accept));
    rowTemplate["DeclineBut/Text"].SetText(Tr(Str::Decline));
    rowTemplate.Hide();
    for (Node* row : content->Children())
        row->Destroy();

    for (const auto& [id, application] : Account().GuildApplicationsData()) {
        const UIElement row = rowTemplate.Copy(std::to_string(id), content);
        const int vipLevel = AccountVipLevel(json::Long(*application, "vip_points"));
        ShowTheirWords(row["Text"], json::String(*application, "username"));
        row["Icon"].SetSprite(AccountIcon(json::ULong(*application, "icon_id")));
        // An applicant below the first threshold has level 0 and keeps the frame that came with
        // the template.
        if (vipLevel >= 1)
            row["Icon/Frame"].SetSprite(VipFrame());
        row["VIP"].SetText(Labelled(Tr(Str::Account_VIPLvl), vipLevel));
        // The id is copied into the handlers, because the map entry it comes from can be erased or
        // replaced while the row still exists.
        row["AcceptBut"].OnClick(Guard(this, [this, applicant = id] { _OnApplicationDecisionBut(applicant, true); }));
        row["DeclineBut"].OnClick(Guard(this, [this, applicant = id] { _OnApplicationDecisionBut(applicant, false); }));
    }
}

// Accepting and declining share one request and differ only in the flag. The account id travels
// with the callback because the answer handler needs it to know which application to remove.
void SocialPanel::_OnApplicationDecisionBut(std::int64_t accountId, bool accept)
{
    WebAPI::self->GuildApplicationAccept(
        [panel = Ref(this), accountId](const WebRequest& request) {
            _OnGuildApplicationAcceptWeb(request, panel, accountId);
        },
        accountId, accept);
}

// A successful answer removes the application whether it was accepted or declined, and a failed
// one leaves it stored.
void SocialPanel::_OnGuildApplicationAcceptWeb(const WebRequest& request, const Ref<SocialPanel>& panel,
                                               std::int64_t accountId)
{
    if (!request.IsOK())
        return ShowRequestError(request, Str::Guild_AcceptApplicationFailed, "Guild Application Accept failed ");
    // The erase comes before the panel test, so the stored list is right even if the panel closed
    // while the request was under way. Erasing an id that a newer list no longer holds does
    // nothing.
    Account().GuildApplicationsData().erase(accountId);
    if (panel)
        panel->_GuildUpdate();
}

// Draws the invitations from the account's stored list. If that list has to be fetched first,
// nothing is drawn now: _OnInvitesListWeb stores the answer and calls this method again.
void SocialPanel::_InvitesUpdate()
{
    if (Account().NeedGuildInvites())
        return _GetGuildInvites();
    const UIElement& view = InvitesView();
    const UIElement count = view.Optional("Header/Count");
    const UserData::JsonPtr& invites = Account().GuildInvitesData();
    // Both a missing list and a value that is not an array count as zero invitations, so the
    // header shows 0 and the "Empty" note appears.
    const std::size_t n = invites && invites->is_array() ? invites->size() : 0;
    count.SetText(std::to_string(n));
    view.Optional("Invitations/Empty").Show(n == 0);
    if (!invites)
        return;

    const UIElement content = view["Invitations/Scroll/Viewport/Content"];
    const UIElement rowTemplate = content["0"];
    // Here the template lies inside "Content", so the copies go into "VLG" and only that node is
    // cleared. Clearing "Content" itself would destroy the template.
    const UIElement rows = content["VLG"];
    rowTemplate.Hide();
    for (Node* row : rows->Children())
        row->Destroy();
    for (std::size_t i = 0; i < n; ++i) {
        const Json& invite = (*invites)[i];
        const UIElement row = rowTemplate.Copy(std::to_string(i), rows);
        // The badge shows this level plus one, while the member capacity is looked up with the
        // level as it stands. An invitation without a vip_level counts as level 1, so its badge
        // reads 2.
        const int vipLevel = json::Int(invite, "vip_level", 1);
        row["Time"].SetText(LocalHourText(json::Int(invite, "playtime")).value_or(""));
        if (const UIElement badge = row.Optional("Image")) {
            badge["Text"].SetText(std::to_string(vipLevel + 1));
            // Without an icon for the tier, the badge keeps the sprite it was copied with.
            if (SpritePtr icon = LadderIcon(json::Int(invite, "tier")))
                badge.SetSprite(std::move(icon));
        }
        ShowTheirWords(row["Text"], json::String(invite, "guild_name"));
        ShowTheirWords(row["Sender"], Labelled(Tr(Str::Gifting_From), json::String(invite, "username")));
        row["Membs"].SetText(Format("{0}/{1}", json::Int(invite, "members"), MemberCapacity(vipLevel)));
        row["AcceptBut/Text"].SetText(Tr(Str::Guild_Chat_Join));
        // The guild id is copied as a string, so the click does not depend on the stored list,
        // which a later fetch can replace.
        row["AcceptBut"].OnClick(
            Guard(this, [this, id = json::String(invite, "guild_id")] { _OnInviteDecisionBut(id, true); }));
    }
}

void SocialPanel::_GetGuildInvites()
{
    WebAPI::self->GuildGetInvites(
        [panel = Ref(this)](const WebRequest& request) { _OnInvitesListWeb(request, panel); });
}

void SocialPanel::_OnInvitesListWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ShowRequestError(request, Str::Guild_ListFailed, "Invites List failed ");
    if (!panel)
        return;
    // The list has to be stored before the redraw, since _InvitesUpdate reads it from the account
    // and not from the request.
    Account().SetGuildInvitesData(request.GetJSONData());
    panel->_InvitesUpdate();
}

void SocialPanel::_OnInviteDecisionBut(const std::string& guildId, bool accept)
{
    WebAPI::self->GuildInviteAccept(
        [panel = Ref(this)](const WebRequest& request) { _OnGuildInviteAcceptWeb(request, panel); }, guildId, accept);
}

void SocialPanel::_OnGuildInviteAcceptWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ShowRequestError(request, Str::Guild_AcceptInviteFailed, "Guild Invite Accept failed ");
    if (!panel)
        return;
    panel->_GuildUpdate();
    panel->_InvitesUpdate();
}

// The name is copied out before the field is cleared, so the request still has it. The field is
// emptied at once and stays empty even if the invitation fails.
void SocialPanel::_OnInviteBut()
{
    const auto field = mGuildManageRT["InputField"].Get<TextField>();
    const std::string username = field ? field->GetText() : "";
    if (field)
        field->SetText("");
    // The callback holds no reference to the panel: its handler only reports a failure and touches
    // nothing on the screen.
    WebAPI::self->GuildInvite(&SocialPanel::_OnInviteWeb, username);
}

void SocialPanel::_OnInviteWeb(const WebRequest& request)
{
    if (request.IsOK())
        return;
    Log::Error(Format("Guild Invite Web failed: {0} ", request.Code()));
    ShowApiError(request, "Guild Invite Web failed: ");
}
