// The month's login rewards, as the quest screen shows them: to look at only, since the battle screen collects them.

#include "content/design/GameValues.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/DayCards.h"
#include "screens/meta/QuestClock.h"
#include "screens/meta/QuestPanel.h"

using namespace Screens;

namespace {

/// The game's day turns at this hour, UTC.
constexpr int kDayStartHour = 10;

DateTime NextDailyReward(DateTime now)
{
    const DateTime turn = now.Date().AddHours(kDayStartHour);
    return now.Hour() < kDayStartHour ? turn : turn.AddDays(1);
}

} // namespace

void QuestPanel::_DailyRewardPopup()
{
    if (MenuPopupShowing())
        return;
    const auto popup = UIPopup::Load("DailyRewards", UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    popup->SetExitBut("BG/ExitBut");
    popup->SetActive(true, "BG/ExitBut");

    const UIElement frame = popup->Find("BG");
    frame["YesBut"].SetInteractable(false);
    frame["YesBut/Text"].SetText(Tr(Str::Guild_Ladder_Collect));
    frame["BG2/Header/Text"].SetText(Tr(Str::LoginIncentive_SubTitle));

    const DateTime now = Time::UtcNow();
    frame["Month"].SetText(Tag("Month_Name_{0}", now.AddHours(-kDayStartHour).Month()));
    frame["BG2/Header/Time"].SetText(
        Labelled(Tr(Str::NextReward), QuestClock::SpanToString(NextDailyReward(now) - now)));
    _MakeRewardSchedule(frame["BG2/Cards/Scroll/Viewport/Content"]);
}

void QuestPanel::_MakeRewardSchedule(const UIElement& content)
{
    const UIElement cardTemplate = content["0"];
    const int streak = Account().DailyLoginStreak();
    int day = 0;
    for (const auto& reward : GameValues::self->GetDailyRewardSchedule()) {
        const UIElement card = cardTemplate.Copy(std::to_string(++day));
        // Every day collected so far is ticked; none is being collected here.
        FillDayCard(card, reward, day, streak + 1);
        card.Optional("ChestSparkle").Hide();
    }
    cardTemplate.Hide();
}
