/*
 * Writes the shop's free-chest labels and VIP bar and drives the popup that pages through the VIP
 * bonuses. _SetupVIPPopup starts mPageIndex at the account's level, and each page change goes
 * through _UpdateRewards, which clamps it and rebuilds the list. _MakeDescText relies on that
 * clamp when it reads a table by mPageIndex.
 */
#include "screens/shop/ShopPanel.h"

#include "engine/widgets/Text.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopCommon.h"
#include "ui/UIPopup.h"

using namespace Screens;

void ShopPanel::_ChestsUpdate()
{
    for (const auto& [card, chest] : mFreeChests) {
        const UIElement label = card.Optional("imgBackground/VerticalLayoutGroup/lblText");
        if (!label)
            continue;
        // The clock is read after the timer: a chest without one stands at the moment of asking, which must not
        // come after this now, or a free chest would read "Free in 00:00:01" for ever.
        const DateTime next = Account().GetFreePullTimer(chest.Id);
        const DateTime now = Time::UtcNow();
        label.SetText(next <= now ? Tr(Str::Shop_FreeAvail) : Shop::FreePullText(next - now, true));
    }
}

// Each entry of the spans is the number of points from one level to the next: with a span of 200
// and 50 points the bar is a quarter full.
void ShopPanel::_VIPUpdate()
{
    constexpr auto& spans = UserData::mVIP2NextLvl;
    constexpr int top = static_cast<int>(spans.size());
    const int level = Account().AccountVIP();
    // At the top level there is no next one: the bar stays full over the last level's span.
    const int shown = std::min(level, top - 1);
    const int span = spans.at(static_cast<std::size_t>(shown));
    const int points = level >= top ? span : Account().AccountVipPointsToNextVip();
    mVIPArea["BarBG/Bar"].SetFill(static_cast<float>(points) / static_cast<float>(span));
    mVIPArea["BarBG/Bar/Text"].SetText(Format("{0}/{1}", points, static_cast<float>(span)));
    mVIPArea["Text"].SetText(Format("{0} {1}", Tr(Str::Account_VIPLvl), level));
}

void ShopPanel::_SetupVIPPopup(const Ref<UIPopup>& popup)
{
    popup->SetExitBut("BG/ExitBut");
    UIElement(popup->Find("BG/NextBut")).OnClick(Guard(this, [this, popup] { _UpdateRewards(popup, 1); }));
    UIElement(popup->Find("BG/PrevBut")).OnClick(Guard(this, [this, popup] { _UpdateRewards(popup, -1); }));
    mPageIndex = Account().AccountVIP();
    // An increment of 0 draws the first page; an account at level 0 is clamped to page 1.
    _UpdateRewards(popup, 0);
}

void ShopPanel::_UpdateRewards(const Ref<UIPopup>& popup, int increment)
{
    mPageIndex = std::clamp(mPageIndex + increment, 1, kVIPLvls);
    popup->SetText(
        Format("{0} <color=#FFCF43FF>{1}</color> {2}", Tr(Str::VIP), mPageIndex, Tr(Str::Rewards_AccountBonuses)),
        "BG/Title");
    const UIElement viewport = popup->Find("BG/Scroll/Viewport");
    const UIElement list = viewport["Content"];
    Shop::ClearCards(list);

    const int level = Account().AccountVIP();
    _MakeDescText(list, Tr(Str::Account_VIP_DailyTicks), mDailyTickets, level);
    _MakeDescText(list, Tr(Str::Account_VIP_Stones), mStoneLimit, level);
    _MakeDescText(list, Tr(Str::Account_VIP_MaxBids), mMaxBids, level);
    _MakeDescText(list, Tr(Str::Account_VIP_Pup), mPowerupDuration, level);
    _MakeDescText(list, Tr(Str::Account_VIP_TickCap), mTicketCap, level);
    // Bonuses of lower levels are listed too, after the page's own. At level 2, page 4 takes the
    // lines of pages 4 and 3 from the template "New0" and those of 2 and 1 from "0".
    for (int page = mPageIndex; page >= 1; --page) {
        for (int line = 0; line < 10; ++line) {
            // Lines are numbered from 0 and the first missing text ends the page, so a gap in the
            // numbers hides what follows.
            const auto text = Locale::self->GetByTagOrNull(Format("Account_VIP_{0}_{1}", page, line));
            if (!text)
                break;
            const UIElement rowTemplate = viewport[page > level ? "New0" : "0"];
            const UIElement row = rowTemplate.Copy(Format("{0}_{1}", page, line), list);
            row["Text"].SetText(rowTemplate["Text"]->Get<Text>()->GetText() + *text);
        }
    }
    int index = 0;
    for (Node* row : list->Children())
        UIElement(row)["Highlight"].Show(index++ % 2 == 1);
}

void ShopPanel::_MakeDescText(const UIElement& list, const std::string& format, const std::array<int, kVIPLvls>& table,
                              int vipLevel)
{
    const int value = table.at(static_cast<std::size_t>(mPageIndex - 1));
    if (value < 1)
        return;
    // New means more than the account has now: at level 2 with a table that starts 0, 5, 5, 8,
    // page 4 is new and page 3 is not. Level 0 has no entry, so it is tested first to keep the
    // index from going below the table.
    const bool isNew =
        vipLevel == 0 || (vipLevel < mPageIndex && value > table.at(static_cast<std::size_t>(vipLevel - 1)));
    const UIElement rowTemplate = list.Parent()[isNew ? "New0" : "0"];
    rowTemplate.Copy(Format("{0}", list->Children().size()), list)["Text"].SetText(Format(format, value));
}
