// The ladder view: the season's countdown and its reward, the clubs of the player's tier, and the tiers' rewards.

#include "screens/clubs/SocialPanel.h"

#include "content/design/GameValues.h"
#include "content/design/SQLiteService.h"
#include "online/WebAPI.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"
#include "ui/UIMan.h"

#include <cmath>

using namespace Screens;

namespace {

// Shows the season's countdown or pending reward, the clubs of the player's tier and the reward
// tables of all tiers. _LadderLoad asks the server at most once a minute after an answer; the
// reply is stored in the account, and _LadderUpdateUI draws from there. Claiming a reward sets the
// account's ladder timer back, so that a fresh pull follows at once. The web handlers are static
// and check that the panel still exists before they draw.
constexpr Color kRowColor = Color::FromBytes(0, 0, 0, 40);
constexpr Color kPromotedColor = Color::FromBytes(242, 180, 79);
constexpr Color kStayingColor = Color::FromBytes(238, 232, 242);
constexpr Color kDemotedColor = Color::FromBytes(245, 127, 127);
// mLadderRankMods needs at least this many entries, because _SetupDivisionRewards reads one per
// rank with a checked access that throws beyond the end.
constexpr int kRewardRanks = 8;

// Values of RewardTypeId in the tier rewards; rewards of other types are passed over.
enum RewardType { kSoulstones = 1, kGems = 7 };

// Ranks 1 and 2 get the promotion colour, 3 to 6 the staying one, and 7 and below the demotion
// colour.
Color RankColor(int rank)
{
    return rank <= 2 ? kPromotedColor : rank <= 6 ? kStayingColor : kDemotedColor;
}

} // namespace

// Turns an end time into the time left, in the largest units that matter. 1 day 2 hours 5 minutes
// shows all three parts, while 2 days and 12 seconds shows days and seconds.
std::string SocialPanel::_TimeString(std::int64_t end)
{
    const TimeSpan span = _UnixTimeStampToDateTime(end) - Time::UtcNow();
    const auto part = [](int value, Str unit) { return Format("{0}{1}", value, Tr(unit)); };
    std::string core;
    // Seconds appear only when both hours and minutes are zero. The last test uses the total
    // seconds, so exactly one day left does not count as expired although its seconds part is 0.
    if (span.Minutes() >= 1)
        core = Format("{0} {1}", span.Hours() >= 1 ? part(span.Hours(), Str::Time_Unit_Hours) : "",
                      part(span.Minutes(), Str::Time_Unit_Minutes));
    else if (span.Hours() >= 1)
        core = part(span.Hours(), Str::Time_Unit_Hours);
    else if (span.TotalSeconds() > 0)
        core = part(span.Seconds(), Str::Time_Unit_Seconds);
    else
        core = Tr(Str::Auction_Expired);
    // For an end in the past the day part is zero or negative, so the expired text stands alone.
    return span.Days() >= 1 ? Format("{0} {1}", part(span.Days(), Str::Time_Unit_Days), core) : core;
}

std::optional<SQL::Tiers> SocialPanel::_GetTier(int tierId)
{
    return SQLiteService::QueryFirst<SQL::Tiers>("SELECT * FROM tiers WHERE id = ?;", {tierId});
}

std::string SocialPanel::_GetTierString(int tierId)
{
    const auto tier = _GetTier(tierId);
    if (!tier)
        return "";
    // Division ids count from 1 and the text tags from 0, so division 1 reads Guild_Ladder_Div0. A
    // missing tier or text gives an empty string.
    const auto division = Locale::self->GetByTagOrNull(Format("Guild_Ladder_Div{0}", tier->DivisionId - 1));
    return division ? Format("{0} {1}", *division, tier->Hierarchy) : "";
}

void SocialPanel::_LadderLoad()
{
    UserData& account = Account();
    // The timer holds the time of the last answer; a recent one means that the stored ladder is
    // still used.
    if ((Time::UtcNow() - account.LadderTimer()).TotalMinutes() < 1)
        return;
    if (account.GuildName() && account.GuildName()->empty())
        return;
    WebAPI::self->GuildLadder([panel = Ref(this)](const WebRequest& request) { _OnGuildLadderWeb(request, panel); });
}

void SocialPanel::_OnGuildLadderWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    UserData& account = Account();
    if (!request.IsOK()) {
        Log::Warning("Guild Ladder Web Failed");
        // A failed pull restarts the minute as well, so the server is not asked again at once.
        return account.SetLadderTimer(Time::UtcNow());
    }
    account.SetLadderTimer(Time::UtcNow());
    if (!panel)
        return;
    // The data has to be stored before the redraw, which reads the account and not the request.
    account.SetLadderData(request.GetJSONData());
    panel->_LadderUpdateUI();
}

// Sets the captions that do not change with the data, once per panel. Column titles that the
// layout lacks are skipped.
void SocialPanel::_InitLadder()
{
    if (mIsLadderInit)
        return;
    LadderView()["Top/Season/ButBG/But/Text"].SetText(Tr(Str::Guild_Ladder_Rewards));
    const UIElement columns = LadderView()["List/Columns"];
    if (const UIElement club = columns.Optional("ClubText"))
        club.SetText(Tr(Str::Game_Club));
    if (const UIElement rank = columns.Optional("RankText"))
        rank.SetText(Tr(Str::Guild_Ladder_Rank));
    if (const UIElement points = columns.Optional("PointsText"))
        points.SetText(Tr(Str::Points));
    mIsLadderInit = true;
}

void SocialPanel::_LadderUpdateUI()
{
    _InitLadder();
    UserData& account = Account();
    const UIElement season = LadderView()["Top/Season"];
    const UIElement timer = season["Timer"];
    const UIElement button = season["ButBG/But"];
    if (account.GuildSeasonTimer() > 0)
        timer.SetText(Labelled(Tr(Str::Guild_Ladder_SeasonEnd), _TimeString(account.GuildSeasonTimer())));
    // Comes after the countdown on purpose: a reward waiting to be claimed replaces that text with
    // the season's recap. Both branches set caption, handler and state, because the same button
    // serves them and may still carry the other setup.
    if (account.HasLadderReward()) {
        timer.SetText(Format("{0}\n{1}", Tr(Str::Guild_Ladder_SeasonComplete),
                             Tr(Str::Guild_Ladder_SeasonRecap, account.GetLadderRank())));
        button["Text"].SetText(Tr(Str::Guild_Ladder_Collect));
        button.OnClick([this] { _OnLadderRewardsBut(); });
        button.SetInteractable(true);
    } else {
        button["Text"].SetText(Tr(Str::Guild_Ladder_Rewards));
        button.OnClick([] {});
        button.SetInteractable(false);
    }
    if (const UIElement blur = LadderView().Optional("Blur")) {
        // The blur covers the ladder for as long as the account has no ladder of its own.
        blur.Show(!account.PlayerLadder());
        blur["Text"].SetText(Tr(Str::Ladder_NotBracketed));
    }
    _LadderRows();

    const int tier = account.GuildTier();
    const UIElement division = LadderView()["Top/Division/Container"];
    // Before its first team battle the club has no division, and the banner says so.
    if (tier == 0)
        return division["Rank"].SetText(Tr(Str::Ladder_NoDivision));
    division["Rank"].SetText(_GetTierString(tier));
    division["But"].OnClick([this, tier] { _OnRewardsInfoBut(tier, 0); });
}

void SocialPanel::_LadderRows()
{
    const UserData& account = Account();
    // Calling LadderView here also makes sure that the rank text and icon used further down have
    // been looked up.
    const UIElement content = LadderView()["List/Scroll/Viewport/Content"];
    const UIElement rowTemplate = content["0"];
    // Rows are named by their place, so that every pull redraws them and any club name does.
    rowTemplate.DestroySiblings();
    rowTemplate.Hide();
    // Clubs with equal points share the rank of the first of them: 500, 500 and 400 points at
    // ranks 1, 2 and 3 show 1, 1 and 3. Only neighbours are compared, so the list has to come
    // ordered by points. The starting value of -1 matches no real score, so the first club shows
    // its own rank.
    int shownRank = 1;
    int previousPoints = -1;
    int place = 0;
    for (const UserData::GuildLadder& club : account.LadderList()) {
        if (club.mPoints != previousPoints)
            shownRank = club.mRank;
        previousPoints = club.mPoints;
        // Rows are numbered by a separate counter, since shared ranks would give two rows the same
        // name.
        const UIElement row = rowTemplate.Copy(std::to_string(++place), content);
        row.Tint(kRowColor);
        const Color color = RankColor(shownRank);
        ShowTheirWords(row["ClubText"], club.mName);
        row["PointsText"].SetText(std::to_string(club.mPoints));
        row["RankText"].SetText(std::to_string(shownRank));
        for (const char* name : {"ClubText", "PointsText", "RankText"})
            row[name].Tint(color);
        const bool isOwn = account.GuildID() && club.mId == *account.GuildID();
        row["Highlight"].Show(isOwn);
        // The banner is refreshed from the own club's row only, and a tier without an icon leaves
        // the previous image.
        if (isOwn && account.GuildTier() >= 1) {
            mLadderRankText.SetText(_GetTierString(account.GuildTier()));
            if (SpritePtr icon = ClubTexts::LadderIcon(account.GuildTier()))
                mLadderRankImage.SetSprite(icon);
        }
    }
}

// Runs every frame through _UpdateHeaderCount while the player is in a club, so the countdown
// moves between two pulls.
void SocialPanel::LadderUpdateTime()
{
    const UserData& account = Account();
    // A pending reward's recap stays until it is claimed.
    if (account.GuildSeasonTimer() > 0 && !account.HasLadderReward())
        mLadderRT["Top/Season/Timer"].SetText(
            Format("{0}:\n{1}", Tr(Str::Guild_Ladder_SeasonEnd), _TimeString(account.GuildSeasonTimer())));
}

void SocialPanel::_OnLadderRewardsBut()
{
    WebAPI::self->SeasonLadderReward(
        [panel = Ref(this)](const WebRequest& request) { _OnLadderRewardWeb(request, panel); });
}

void SocialPanel::_OnLadderRewardWeb(const WebRequest& request, const Ref<SocialPanel>& panel)
{
    if (!request.IsOK())
        return ClubTexts::ShowRequestError(request, Str::Ladder_RewardFailed, "Ladder Reward Web failed: Code ");
    UserData& account = Account();
    account.ParseLadderRewardData();
    // Two minutes back is past the one-minute wait in _LadderLoad, so the next call does pull. It
    // is set before the panel check and thus also holds for a screen opened later.
    account.SetLadderTimer(Time::UtcNow().AddMinutes(-2));
    if (!panel)
        return;
    panel->mLadderTabBut["Notif"].Show(account.HasLadderReward());
    // The pull answers later and redraws then; the direct update shows the claimed state without
    // waiting for it.
    panel->_LadderLoad();
    panel->_LadderUpdateUI();
}

// Opens a popup with two pages, the rewards of one tier and the list of tiers, of which the back
// button and the rows show one and hide the other. It starts on the given tier and does not open
// over another menu popup.
void SocialPanel::_OnRewardsInfoBut(int tierId, int /*rank*/)
{
    if (UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu))
        return;
    const Ref<UIPopup> popup = UIPopup::Load("SeasonRewards", UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    const UIElement root = popup->PopupObj();
    popup->SetExitBut("BG/ExitBut");
    root["BG/Title"].SetText(Tr(Str::Guild_Ladder_Rewards));
    root["BG/Divisions/Title/Text"].SetText(Tr(Str::Ladder_TierSelection));
    popup->SetButtonFunc([popup](const std::string& button) { _OnSeasonRewardsButtons(button, popup); }, false);
    const UIElement page = root["BG/BG2"];
    const UIElement tiers = root["BG/Divisions"];
    if (const UIElement back = page.Optional("Title/But"))
        back.OnClick([page, tiers] {
            page.Hide();
            tiers.Show();
        });
    _SetupDivisionRewards(popup, tierId);

    const UIElement content = tiers["Scroll/Viewport/Content"];
    const UIElement rowTemplate = content["0"];
    for (const SQL::Tiers& tier : GameValues::self->GetTiers()) {
        const UIElement row = rowTemplate.Copy(std::to_string(tier.Id), content);
        row["Text"].SetText(_GetTierString(tier.Id));
        row["Image"].SetSprite(ClubTexts::LadderIcon(tier.Id));
        // The popup can outlast the panel, so the reference is tested at the click, and the id is
        // captured by value for each row.
        row.OnClick([panel = Ref(this), popup, page, tiers, id = tier.Id] {
            if (panel)
                panel->_SetupDivisionRewards(popup, id);
            page.Show();
            tiers.Hide();
        });
    }
    rowTemplate.Hide();
}

void SocialPanel::_OnSeasonRewardsButtons(const std::string& /*button*/, const Ref<UIPopup>& /*popup*/)
{
    // The popup's own buttons do all there is to do.
}

// Fills the reward page for one tier, both when the popup opens and whenever a tier is picked from
// the list.
void SocialPanel::_SetupDivisionRewards(const Ref<UIPopup>& popup, int tierId)
{
    const UIElement page = UIElement(popup->PopupObj())["BG/BG2"];
    page["Title/Text"].SetText(_GetTierString(tierId));
    if (SpritePtr icon = ClubTexts::LadderIcon(tierId))
        page["Title/Image"].SetSprite(icon);
    const std::vector<SQL::TierRewards> rewards = GameValues::self->GetLadderRewards(tierId);
    if (rewards.empty())
        return;
    int stones = 0;
    int heroId = 1;
    int gems = 0;
    // If a tier lists several rewards of one type, the last one counts. Without soulstones the
    // amount stays 0 and the portrait is that of hero 1.
    for (const SQL::TierRewards& reward : rewards) {
        if (reward.RewardTypeId == kSoulstones) {
            stones = reward.Quantity;
            heroId = reward.ResourceId;
        } else if (reward.RewardTypeId == kGems) {
            gems = reward.Quantity;
        }
    }
    const UIElement content = page["Scroll/Viewport/Content"];
    const UIElement rowTemplate = content["0"];
    // The page is reused from tier to tier, so the rows of the previous one are removed first.
    rowTemplate.DestroySiblings();
    const RosterHero* hero = LocalRoster().GetHero(heroId);
    for (int rank = 1; rank <= kRewardRanks; ++rank) {
        // Ranks count from 1 and the shares from 0, so rank 1 reads entry 0.
        const float share = mLadderRankMods.at(static_cast<std::size_t>(rank) - 1);
        const UIElement row = rowTemplate.Copy(std::to_string(rank), content);
        row["Text"].SetText(Format("{0} {1}", Tr(Str::Guild_Ladder_Rank), rank));
        // A hero that the roster lacks has no portrait to show.
        if (hero)
            row["Stone/Mask/Hero"].SetSprite(hero->GetPortrait());
        // Amounts are rounded down: 25 stones at a share of 0.5 give 12.
        if (const UIElement text = row.Optional("StoneText"))
            text.SetText(std::to_string(static_cast<int>(std::floor(static_cast<float>(stones) * share))));
        if (const UIElement text = row.Optional("CoinText"))
            text.SetText(std::to_string(static_cast<int>(std::floor(static_cast<float>(gems) * share))));
    }
    rowTemplate.Hide();
}

// Uncovers the ladder regardless of whether the account has one. This lasts only until
// _LadderUpdateUI runs, which sets the blur by the account again.
void SocialPanel::ActivateFacadeLadder()
{
    if (const UIElement blur = LadderView().Optional("Blur")) {
        blur.Hide();
        blur["Text"].SetText(Tr(Str::Ladder_NotBracketed));
    }
}

// Puts the blur back without asking the account, so a player who has a ladder sees it covered
// until the next _LadderUpdateUI.
void SocialPanel::DeactivateFacadeLadder()
{
    if (const UIElement blur = LadderView().Optional("Blur"))
        blur.Show();
}
