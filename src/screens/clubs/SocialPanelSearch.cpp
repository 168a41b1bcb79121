// The search view of a player without a club: the filter form, the paged list of clubs and their Join buttons.

#include "screens/clubs/SocialPanel.h"

#include "engine/core/Json.h"
#include "engine/widgets/TextField.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/ScreenHooks.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"

using namespace Screens;
using namespace ClubTexts;
using Quorvane::TeachingMoments::TeachingMomentsManager;

namespace {

// Lets a player without a club find and join one. The first _NoGuildUpdate wires the form and asks
// for a wide list of open clubs; SearchBut sends the form's filters instead. Both answers arrive
// in _OnGuildSearchWeb, which fills mSearchResults and the page count and redraws the rows.
// mCurrentPage, mTotalPages and mIsWideSearching carry the paging from one request to the next.
// While a lesson runs, a single made-up club is drawn in place of the results, and joining it only
// raises lesson state.
constexpr int kJoinOpen = 1;
constexpr int kJoinByApplication = 2;
constexpr int kJoinClosed = 3;
constexpr int kLessonOrder = 205;
constexpr std::string_view kFakeClub = "My Fake Club";

bool LessonRunning()
{
    return TeachingMomentsManager::self->IsExecuting();
}

// The braces fill Guild by position, so this order must follow the order of its fields. The points
// become a VIP level here, and a missing join mode or language counts as 1.
SocialPanel::Guild ReadGuild(const Json& club)
{
    return {json::String(club, "id"),          json::String(club, "name"),
            json::Int(club, "members"),        SocialPanel::ClubVipLevel(json::Long(club, "vip_points")),
            json::Int(club, "tier"),           json::Int(club, "join_mode", 1),
            json::Int(club, "language_id", 1), json::Int(club, "playtime")};
}

/// The UTC hour of a picker's local hour, counted after its "any" entry; 0 for "any".
int PickedPlaytime(const UIElement& picker)
{
    // Entry 0 is "any", so hours are shifted by one: entry 3 means local hour 2, which is then
    // turned into UTC. A missing pick is treated as "any".
    const int picked = PickedIndex(picker).value_or(0);
    return picked >= 1 ? SocialPanel::UtcHour(picked - 1) : 0;
}

} // namespace

void SocialPanel::_NoGuildUpdate()
{
    _NoGuildInit();
    _InitGuildCreateTab();
    const UIElement page = mNoGuildRT["List/Header/Page"];
    // On page 3 of 3 only the back button shows, on page 1 of 3 only the next button, and with a
    // single page neither does.
    page["NextPageBut"].Show(mTotalPages > 1 && mCurrentPage != mTotalPages);
    page["BackPageBut"].Show(mCurrentPage != 1 && mTotalPages > 1);
    page["Text"].SetText(Tr(Str::Guild_Page, mCurrentPage));
    // The create button can be pressed only with enough gems; having exactly the price is enough.
    CreateView()["YesBut"].SetInteractable(Account().Gems() >= kCreatePrice);
    _NoGuildClearResults();
    _NoGuildInitResults();
}

void SocialPanel::_NoGuildInit()
{
    if (mIsNoGuildInit)
        return;
    const UIElement options = mNoGuildRT["Options"];
    const UIElement list = mNoGuildRT["List"];
    options["SearchBut"].OnClick(Guard(this, [this] { _GuildSearch(1); }));
    list["Header/Page/NextPageBut"].OnClick(Guard(this, [this] { _NoGuildPage(true); }));
    list["Header/Page/BackPageBut"].OnClick(Guard(this, [this] { _NoGuildPage(false); }));

    // The last argument puts the "any" entry in front, which shifts each index by one. The search
    // reads the pickers with that shift in mind.
    SetUpPicker(options.Optional("PlayTime"), Str::Guild_Info_Playtime,
                TagsUpToFirstMissing("Guild_Create_TimeChoice{0}"), 0, true);
    SetUpPicker(options.Optional("JoinMode"), Str::Guild_Create_JoinMode,
                TagsUpToFirstMissing("Guild_Create_JoinChoice{0}"), 0, true);
    SetUpPicker(options.Optional("Language"), Str::Guild_Create_LangTitle, Languages(), DeviceLanguageId(), true);
    options.Optional("InputTitle").SetText(Tr(Str::Guild_Name));
    // Fills the list before the player has searched for anything.
    _WideGuildSearch(1);
    mIsNoGuildInit = true;
}

void SocialPanel::_WideGuildSearch(int page)
{
    mCurrentPage = page;
    WebAPI::self->WideGuildSearch(Guard(this, &SocialPanel::_OnGuildSearchWeb), kJoinOpen, page);
}

void SocialPanel::_GuildSearch(int page)
{
    if (!mNoGuildRT)
        return;
    // Tells _NoGuildPage to repeat the filtered search. The form is read anew for each page, so a
    // filter changed in between already applies to the next page.
    mIsWideSearching = false;
    mCurrentPage = page;
    const UIElement options = mNoGuildRT["Options"];
    const auto field = options.Optional("InputField").Get<TextField>();
    const std::string name = field ? field->GetText() : "";
    const int playtime = PickedPlaytime(options.Optional("PlayTime"));
    Log::Warning(Format("PLAYTIME CHOSEN: {0}", playtime));
    // With "any" at entry 0 the index is already the mode's number: entry 2 is mode 2. No 1 is
    // added, unlike on the Manage page, whose pickers lack that entry.
    const int joinMode = PickedIndex(options.Optional("JoinMode")).value_or(0);
    Log::Warning(Format("JOIN MODE CHOSEN: {0}", joinMode));
    const int language = PickedIndex(options.Optional("Language")).value_or(1);
    Log::Warning(Format("LANGUAGE ID CHOSEN: {0}", language));
    WebAPI::self->SearchForGuild(Guard(this, &SocialPanel::_OnGuildSearchWeb), name, joinMode, playtime, language,
                                 page);
}

// Moves one page and keeps the result in range: forward from page 5 of 5 stays at 5. The lower
// bound is applied last, so even a total of 0 gives page 1.
void SocialPanel::_NoGuildPage(bool isForward)
{
    // Pages count from 1: a second quick press on page 2 must not ask for page 0.
    mCurrentPage = std::max(std::min(mCurrentPage + (isForward ? 1 : -1), mTotalPages), 1);
    if (mIsWideSearching)
        _WideGuildSearch(mCurrentPage);
    else
        _GuildSearch(mCurrentPage);
}

void SocialPanel::_OnGuildSearchWeb(const WebRequest& request)
{
    if (!request.IsOK())
        return ShowRequestError(request, Str::Guild_SearchFailed, "Guild search failed ");
    mSearchResults.clear();
    if (IsDestroyed())
        return;

    // An answer that is not an array ends the loop at once and leaves the list empty.
    const Json& clubs = request.GetJSONData();
    for (std::size_t i = 0; clubs.is_array() && i < clubs.size(); ++i)
        mSearchResults.push_back(ReadGuild(clubs[i]));
    // Clubs with room first, each group in the order of the answer.
    std::stable_partition(mSearchResults.begin(), mSearchResults.end(),
                          [](const Guild& club) { return club.mMembers != club.mMaxMembers; });
    const Json& pagination = json::Member(request.GetJSONMeta(), "pagination");
    // The total is accepted as text or as an integer: "12" and 12 both give 12. If it is missing
    // or unreadable, the previous total stays.
    if (const auto pages = json::AsString(json::Member(pagination, "total_pages")))
        mTotalPages = ParseNumber<int>(*pages).value_or(mTotalPages);
    else if (json::Member(pagination, "total_pages").is_number_integer())
        mTotalPages = json::Int(pagination, "total_pages");

    if (mNoGuildRT.IsShown())
        _NoGuildUpdate();
    _NoGuildClearResults();
    _NoGuildInitResults();
}

void SocialPanel::_NoGuildClearResults()
{
    // Only the copies live in GLG; their template is a child of Content and survives the clearing.
    for (Node* row : mNoGuildRT["List/Scroll/Viewport/Content/GLG"]->Children())
        row->Destroy();
}

void SocialPanel::_NoGuildInitResults()
{
    const UIElement content = mNoGuildRT["List/Scroll/Viewport/Content"];
    const UIElement rowTemplate = content["0"];
    rowTemplate.Hide();
    // The lesson's club stands in for the results, whatever the search found, so that its join step can end.
    if (LessonRunning())
        return _FillFakeClubRow(rowTemplate.Copy(std::string(kFakeClub), content["GLG"]));
    int position = 0;
    for (const Guild& club : mSearchResults)
        _FillResultRow(rowTemplate.Copy(std::to_string(position++), content["GLG"]), club);
}

void SocialPanel::_FillResultRow(const UIElement& row, const Guild& club)
{
    row["Image/Text"].SetText(std::to_string(club.mRank));
    // Without an icon for the tier the template's picture stays, and likewise the template's time
    // when the hour has no text.
    if (SpritePtr icon = LadderIcon(club.mTier))
        row["Image"].SetSprite(std::move(icon));
    row["Membs"].SetText(Format("{0}/{1}", club.mMembers, club.mMaxMembers));
    if (auto hour = LocalHourText(club.mPlaytimeIndex))
        row["Time"].SetText(std::move(*hour));
    ShowTheirWords(row["Text"], club.mName);
    row["Lang"].SetText(LanguageText(club.mLangID));

    const UIElement button = row["ApplyBut"];
    // The empty click covers any join mode not handled below, as well as closed clubs.
    button.OnClick([] {});
    if (club.mJoinMode == kJoinOpen) {
        button["Text"].SetText(Tr(Str::Guild_Join));
        button.SetInteractable(true);
        // Joining an open club and applying to another send the same request; only the label and
        // the handling of a second press differ. The id is copied, since mSearchResults is
        // replaced by the next search.
        button.OnClick(Guard(this, [this, id = club.mId] { _OnApplyBut(id); }));
    } else if (club.mJoinMode == kJoinByApplication) {
        button["Text"].SetText(Tr(Str::Guild_Apply));
        button.SetInteractable(true);
        button.OnClick(Guard(this, [this, button, id = club.mId] {
            _OnApplyBut(id);
            // One application is enough; a second press sends nothing.
            button.OnClick([] {});
        }));
    } else if (club.mJoinMode == kJoinClosed) {
        button["Text"].SetText(Tr(Str::Guild_Closed));
        button.SetInteractable(false);
    }
}

void SocialPanel::_FillFakeClubRow(const UIElement& row)
{
    row["Image/Text"].SetText("1");
    if (SpritePtr icon = LadderIcon(2))
        row["Image"].SetSprite(std::move(icon));
    row["Membs"].SetText(Format("{0}/{1}", 3, 50));
    row["Time"].SetText(LocalHourText(0).value_or(""));
    // Set directly and not through ShowTheirWords, as this name is a constant and no player wrote
    // it.
    row["Text"].SetText(std::string(kFakeClub));
    row["Lang"].SetText(LanguageText(1));

    const UIElement button = row["ApplyBut"];
    ScreenHooks::Highlight(button, kLessonOrder);
    button.Optional(ScreenHooks::kHandPointer).Show();
    button["Text"].SetText(Tr(Str::Guild_Join));
    button.SetInteractable(true);
    // The highlight and the hand pointer are removed before the join is announced, so the lesson's
    // next step does not find them still on this button.
    button.OnClick(Guard(this, [this, button] {
        ScreenHooks::UnHighlight(button);
        button.Optional(ScreenHooks::kHandPointer).Hide();
        JoinFacadeClub();
    }));
}

// Sends no web request: it announces the join to the lesson and records it in
// TeachingMomentsManager.
void SocialPanel::JoinFacadeClub()
{
    MatchMakerChanged(kMatchMakerJoinedGuild);
    TeachingMomentsManager::self->SetHasJoinedFacadeGuild(true);
}

void SocialPanel::_OnApplyBut(const std::string& guildId)
{
    // A running cooldown stops the request here and tells the player when it ends; one that ends
    // right now no longer blocks.
    const DateTime cooldown = _UnixTimeStampToDateTime(Account().GuildJoinCooldownTimer());
    if (cooldown > Time::UtcNow())
        return ShowErrorText(Tr(Str::Guild_CooldownActive, WeekdayAndTime(cooldown)));
    WebAPI::self->GuildApply([panel = Ref(this)](const WebRequest& request) { _OnGuildApplyWeb(request, panel); },
                             guildId);
}

void SocialPanel::_OnGuildApplyWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ShowApiError(request, "Guild Apply failed ");
    // The move into the club comes with the message server's news.
    if (panel)
        panel->_GuildUpdate();
}
