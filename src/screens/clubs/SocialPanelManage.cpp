// The owner's Manage page (the club's settings and the invitation field) and the message of the day.

#include "screens/clubs/SocialPanel.h"

#include "content/design/GameValues.h"
#include "engine/widgets/TextField.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "online/wire/Protocols.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"
#include "ui/buttons/UIKeyboardBut.h"

using namespace Screens;
using enum Protocols::Common::GuildRank;
using namespace ClubTexts;

namespace {

// Fills the settings pickers from the account, sends the picked values to the server and handles
// the message of the day. The account keeps the playtime as a UTC hour and counts join modes and
// languages from 1, while the pickers show local hours and count from 0, so values are converted
// on the way in and back on the way out. Replies arrive in static handlers that hold a Ref to the
// panel and redraw through _GuildUpdate only if the panel still exists.
bool AgeRestricted()
{
    return GameValues::self->m_IsCoppaRestricted;
}

// These values are sent when the page lacks a picker or, for join mode and language, when nothing
// is picked.
struct Settings {
    int playtime = 1;
    int joinMode = 1;
    int language = 1;
};

} // namespace

// Builds the page once, when it is first opened. The pickers take the account's values only then,
// so later visits keep what was last picked.
void SocialPanel::_InitClubManage()
{
    if (mIsManageInit)
        return;
    const UserData& account = Account();
    if (const UIElement field = mGuildManageRT.Optional("InputField")) {
        field["SendBut"].OnClick(Guard(this, &SocialPanel::_OnInviteBut));
        field["Placeholder"].SetText(Tr(Str::Guild_Info_EnterUsername));
    }
    mGuildManageRT.Optional("Invite").SetText(Tr(Str::Guild_Info_Invite));
    mGuildManageRT.Optional("InviteTitle").SetText(Tr(Str::Guild_Info_InviteTitle));
    mGuildManageRT.Optional("SettingsTitle").SetText(Tr(Str::Guild_Info_ClubSettings));
    SetUpPicker(mGuildManageRT.Optional("PlayTime"), Str::Guild_Info_Playtime,
                TagsUpToFirstMissing("Guild_Create_TimeChoice{0}"), LocalHour(account.GuildPlaytimeIndex()));
    // Stored modes count from 1 and picker entries from 0: mode 3 selects entry 2.
    // _OnSettingsSaveBut adds the 1 back.
    SetUpPicker(mGuildManageRT.Optional("JoinMode"), Str::Guild_Create_JoinMode,
                TagsUpToFirstMissing("Guild_Create_JoinChoice{0}"), account.GuildJoinMode() - 1);
    SetUpPicker(mGuildManageRT.Optional("Language"), Str::Guild_Create_LangTitle, Languages(),
                account.GuildLanguageID() - 1);
    mGuildManageRT["SaveBut"].OnClick(Guard(this, &SocialPanel::_OnSettingsSaveBut));
    mGuildManageRT["SaveBut/Text"].SetText(Tr(Str::Save));
    mIsManageInit = true;
}

void SocialPanel::_OnSettingsSaveBut()
{
    Settings chosen;
    if (const UIElement picker = mGuildManageRT.Optional("PlayTime")) {
        // A picker without a pick counts as local hour 0, which is still converted to UTC.
        chosen.playtime = UtcHour(PickedIndex(picker).value_or(0));
        Log::Warning(Format("PLAYTIME CHOSEN: {0}", chosen.playtime));
    }
    if (const auto mode = PickedIndex(mGuildManageRT.Optional("JoinMode"))) {
        chosen.joinMode = *mode + 1;
        Log::Warning(Format("JOIN MODE CHOSEN: {0}", chosen.joinMode));
    }
    if (const auto language = PickedIndex(mGuildManageRT.Optional("Language"))) {
        chosen.language = *language + 1;
        Log::Warning(Format("LANGUAGE ID CHOSEN: {0}", chosen.language));
    }
    // The choices are captured by value because the reply comes after this function has returned,
    // and the handler needs them to update the account.
    WebAPI::self->GuildUpdate(
        [panel = Ref(this), chosen](const WebRequest& request) {
            _OnSettingsSaveWeb(request, panel, chosen.playtime, chosen.joinMode, chosen.language);
        },
        chosen.playtime, chosen.joinMode, chosen.language);
}

void SocialPanel::_OnSettingsSaveWeb(const WebRequest& request, const Ref<SocialPanel>& panel, int playtime,
                                     int joinMode, int languageId)
{
    if (!request.IsOK())
        return ShowRequestError(request, Str::Guild_UpdateFailed, "Settings Save failed ");
    // The sent values are written to the account only after the server accepts them. This happens
    // before the panel is tested, so the account stays right even when the screen has been closed
    // meanwhile.
    UserData& account = Account();
    account.SetGuildPlaytimeIndex(playtime);
    account.SetGuildLanguageID(languageId);
    account.SetGuildJoinMode(joinMode);
    if (panel)
        panel->_GuildUpdate();
}

void SocialPanel::_DrawMessageOfTheDay()
{
    const int rank = Account().GuildRank();
    const auto& motd = Account().GuildMessageOfTheDay();
    std::string text;
    // The age restriction comes first: such a player sees the default text even when the club has
    // a message, and gets no edit button below, whatever the rank.
    if (AgeRestricted())
        text = Tr(Str::Guild_Info_MotD_Default_Member);
    else if (motd)
        text = *motd;
    else
        text =
            Tr(rank < GUILDRANK_OFFICER ? Str::Guild_Info_MotD_Default_Member : Str::Guild_Info_MotD_Default_Officer);
    ShowTheirWords(mGuildInfoMessageRT.Optional("Text"), std::move(text));

    const UIElement edit = mGuildInfoMessageRT.Optional("But");
    if (!edit)
        return;
    const bool mayEdit = !AgeRestricted() && rank >= GUILDRANK_OFFICER;
    edit.Show(mayEdit);
    if (!mayEdit)
        return;
    // GetOrAdd reuses the component, so repeated draws do not pile up keyboards on the same
    // button.
    edit->GetOrAdd<UIKeyboardBut>()->SetFunc(Guard(this, &SocialPanel::_UpdateGuildMessageOfTheDay));
}

void SocialPanel::_UpdateGuildMessageOfTheDay(const std::string& text)
{
    WebAPI::self->GuildUpdateMotd(
        [panel = Ref(this)](const WebRequest& request) { _OnGuildUpdateMotd(request, panel); }, text);
}

void SocialPanel::_OnGuildUpdateMotd(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ShowApiError(request, "Guild MotD update failed ");
    if (panel)
        panel->_GuildUpdate();
}
