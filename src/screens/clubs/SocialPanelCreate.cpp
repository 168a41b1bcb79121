// Founding a club: the create view's form and its request.

#include "screens/clubs/SocialPanel.h"

#include "engine/core/Json.h"
#include "engine/widgets/TextField.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "screens/clubs/ClubTexts.h"
#include "ui/text/TextFilters.h"

using namespace Screens;
using namespace ClubTexts;

// Prepares the form for founding a club, checks the chosen name, sends the request and books the
// result. The form is set up once, on the view that CreateView builds on demand; the button then
// reads the name and the pickers afresh at each press. The answer goes to a static handler that
// updates the account first and touches the panel only if it still exists.
void SocialPanel::_InitGuildCreateTab()
{
    // A second run would set the pickers up anew with their starting choices.
    if (mIsCreateInit)
        return;
    const UIElement& view = CreateView();
    if (const auto field = view["InputField"].Get<TextField>()) {
        // The callback keeps its own copy of the filter pointer, so mFontFilter has to be set
        // before this runs, as Init does. Without a filter the typed character passes unchanged.
        field->onValidateInput = [filter = mFontFilter](const std::string&, int, char32_t typed) {
            return filter ? filter->Filter(typed) : typed;
        };
    }
    view["YesBut"].OnClick(Guard(this, &SocialPanel::_GuildCreateBut));
    SetUpPicker(view.Optional("PlayTime"), Str::Guild_Create_TimeTitle,
                TagsUpToFirstMissing("Guild_Create_TimeChoice{0}"), 0);
    SetUpPicker(view.Optional("JoinMode"), Str::Guild_Create_JoinMode,
                TagsUpToFirstMissing("Guild_Create_JoinChoice{0}"), 0);
    // Language ids count from 1 and picker places from 0: id 3 preselects place 2, and
    // _GuildCreateBut adds the 1 back.
    SetUpPicker(view.Optional("Language"), Str::Guild_Create_LangTitle, Languages(), DeviceLanguageId() - 1);
    view["Header/Text"].SetText(Tr(Str::Guild_Create_Title));
    view["NameTitle"].SetText(Tr(Str::Guild_Create_ClubName));
    view["InputField/Placeholder"].SetText(Tr(Str::Guild_Create_InputPlaceholder));
    view["YesBut/Text"].SetText(Tr(Str::Guild_Create_CreateButton));
    mIsCreateInit = true;
}

void SocialPanel::_GuildCreateBut()
{
    const auto field = CreateView()["InputField"].Get<TextField>();
    // A missing field reads as an empty name and so ends in the same message.
    const std::string name = field ? field->GetText() : "";
    // The button stays live without a name, so it says what is missing rather than doing nothing.
    if (name.empty()) {
        Log::Info("No guild name entered");
        return ShowErrorText(Tag("API_ERROR_{0}", 152));
    }
    // A filter that is not ready flags every name, so nothing unscreened is sent.
    if (!mChatFilter || mChatFilter->Contains(name)) {
        Log::Warning(Format("Guild name is NAUGHTY: {0}", name));
        return ShowErrorText(Tag("API_ERROR_{0}", 14));
    }
    Log::Warning("GUILD NAME CHOSEN: " + name);
    // The place in the picker is itself the local hour, so unlike the two choices below it gets no
    // 1 added before the conversion to UTC.
    const int localHour = PickedIndex(CreateView().Optional("PlayTime")).value_or(1);
    const int playtime = UtcHour(localHour);
    Log::Warning(Format("PLAYTIME CHOSEN: {0}", playtime));
    // The request counts join modes from 1, so the first choice, or none at all, is sent as 1.
    const int joinMode = PickedIndex(CreateView().Optional("JoinMode")).value_or(0) + 1;
    Log::Warning(Format("JOIN MODE CHOSEN: {0}", joinMode));
    const int language = PickedIndex(CreateView().Optional("Language")).value_or(0) + 1;
    Log::Warning(Format("LANGUAGE ID CHOSEN: {0}", language));
    WebAPI::self->CreateGuild([panel = Ref(this)](const WebRequest& request) { _OnGuildCreateWeb(request, panel); },
                              name, playtime, joinMode, language);
}

void SocialPanel::_OnGuildCreateWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ShowApiError(request, "Guild Create Web failed: ");
    ++SessionMetrics().mCreatedAClub;
    const Json& club = request.GetJSONData();
    // The club exists from here on, so the account is updated and the price taken off even if the
    // screen has gone in the meantime.
    UserData& account = Account();
    account.SetGuildID(json::String(club, "id"));
    account.SetGuildName(json::String(club, "name"));
    account.SetGuildJoinMode(json::Int(club, "join_mode", 1));
    account.SetGuildPlaytimeIndex(json::Int(club, "playtime"));
    account.SetGuildLanguageID(json::Int(club, "language_id", 1));
    account.SetGuildVipPoints(json::Int(club, "vip_points"));
    // The gems come off only after a successful answer; a failed request returns above and leaves
    // them untouched.
    account.AddGems(-kCreatePrice, UserData::kRewardSource::ClubCreate);
    if (GamePanel::self)
        GamePanel::self->RefreshGems();
    if (!panel)
        return;
    // The screen switches over after the account holds the new club, so that what these calls read
    // of it is current.
    panel->_SetTabView(kViewPlay);
    panel->_HighlightTab(0);
    panel->_GuildUpdate();
    panel->_SetupTabs();
}
