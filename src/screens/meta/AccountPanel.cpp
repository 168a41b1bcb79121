/*
 * Sets up the profile screen: statistics, links, name, icon and VIP area. Init looks up the parts
 * of the layout first and stores those that the later steps and the button handlers share. The
 * statistics are read from the account and roster once, while the panel is being set up. Icon
 * changes and VIP pages then run through methods that write to the stored elements.
 */
#include "screens/meta/AccountPanel.h"

#include "app/LocalNotificationManager.h"
#include "battle/units/Numeric.h"
#include "content/design/GameValues.h"
#include "screens/ScreenCommon.h"
#include "ui/Gfx.h"

using namespace Screens;

REGISTER_PANEL(AccountPanel);

namespace {

constexpr int kTapsAchievement = 6;

std::string AccountAge()
{
    const TimeSpan age = Time::UtcNow() - GameValues::self->m_RegistrationDate;
    // Below one day the age is shown as a fraction, so 43,200 seconds read as 0.5; from then on
    // only whole days count.
    if (age.TotalSeconds() < 86'400)
        return Format("{0:0.0} {1}", age.TotalSeconds() / 86'400, Tr(Str::Time_Unit_Days));
    return Format("{0} {1}", age.Days(), Tr(Str::Time_Unit_Days));
}

int UnlockedHeroes()
{
    int count = 0;
    for (const RosterHero* hero : LocalRoster().HeroList())
        count += hero->IsUnlocked();
    return count;
}

std::string StatValue(AccountPanel::kStatNames stat)
{
    const UserData& account = Account();
    switch (stat) {
    case AccountPanel::kStatNames::Round: {
        // The highest round packs two numbers that both start at 0: 250 is shown as 250 / 100 + 1
        // = 3 and 250 % 100 + 1 = 51.
        const int highest = account.HighestRound();
        return Tr(Str::Game_StageFormatted, highest / 100 + 1, highest % 100 + 1);
    }
    case AccountPanel::kStatNames::Prestiges: return std::to_string(account.PrestigeCount());
    case AccountPanel::kStatNames::Taps:
        // An account with no record of the achievement shows 0.
        return std::to_string(
            account.HasAchievement(kTapsAchievement) ? account.GetAchievementQuantity(kTapsAchievement) : 0);
    case AccountPanel::kStatNames::Heroes: return std::to_string(UnlockedHeroes());
    case AccountPanel::kStatNames::Age: return AccountAge();
    case AccountPanel::kStatNames::TeamPower: return Numeric::Format(LocalRoster().GetTeamPower());
    }
    return {};
}

// The position is the value of kStatNames, since a row's number picks both its title here and its
// value in StatValue.
constexpr Str kStatTitles[] = {Str::Account_Stat_HighRound, Str::Account_Stat_Prestiges, Str::Account_Stat_Taps,
                               Str::Account_Stat_Heroes,    Str::Account_Stat_Age,       Str::Account_Stat_Power};

} // namespace

void AccountPanel::Init(Ref<Node> obj, int)
{
    Panel::Init(obj);
    self = this;
    const UIElement root(obj);
    root.Optional("Header/Text").SetText(Tr(Str::Account_Title));
    // The two statistics elements must be set before _StatsInit, just as mInfoRect must be before
    // _UpdateIcon and _InitVip.
    mStatsRT = root.Optional("BG/StatsBG");
    mStatsGLG = mStatsRT.Optional("Stats/GLG");
    _StatsInit();
    InitButton(obj, "CloseBut/But", Guard(this, &AccountPanel::_OnCloseBut));
    root.Optional("BG/SocialMedia/Facebook").OnClick([] { LocalNotificationManager::self->ClearBadgeNumber(); });
    // The component is looked up once here; where the screen's root has none, the button does
    // nothing.
    root.Optional("BG/SocialMedia/Invite").OnClick([invite = root.Get<AccountPanelMB>()] {
        if (invite)
            invite->SendInvite();
    });

    mInfoRect = root.Optional("BG/InfoRect");
    mInfoRect.Optional("Header/Text").SetText(GameValues::self->Username());
    mChosenIcon = Account().IconID();
    _UpdateIcon();
    if (Account().AccountVIP() > 0) {
        mInfoRect.Optional("IconContainer/IconArea/Icon/Border")
            .SetSprite(Gfx::TryLoad<Sprite>("UI/AccountBorders/UI_frameselectors_04"));
    }
    const UIElement change = mInfoRect.Optional("IconContainer/IconArea/ChangeButBG/ChangeBut");
    change.Optional("Text").SetText(Tr(Str::Account_ChangeIcon));
    change.OnClick(Guard(this, &AccountPanel::_OnIconBut));
    _InitVip();
}

void AccountPanel::_StatsInit()
{
    mStatsRT.Optional("Header/Text").SetText(Tr(Str::Account_Stat_Title));
    if (!mStatsGLG)
        return;
    for (Node* child : mStatsGLG->Children()) {
        // A row states its statistic by its node name, so the node named 2 shows taps. Names that
        // are no number, or lie outside the titles, are passed over, which keeps the array access
        // in range.
        const auto number = ParseNumber<int>(child->Name());
        if (!number || *number < 0 || *number >= std::ssize(kStatTitles))
            continue;
        const UIElement row(Ref<Node>{child});
        row.Optional("Title").SetText(Tr(kStatTitles[*number]));
        row.Optional("Num").SetText(StatValue(static_cast<kStatNames>(*number)));
    }
}
