// The account's VIP level, its bar, and its benefits level by level.

#include "engine/widgets/Text.h"
#include "screens/ScreenCommon.h"
#include "screens/meta/AccountPanel.h"

using namespace Screens;

namespace {

// Levels are counted from 1 to 11, with 0 for an account that has none, while the tables start at
// index 0.
constexpr int kTopLevel = AccountPanel::kVIPLvls;
/// The most extra lines a level lists under its tags.
constexpr int kMostLevelLines = 10;

// Level 3 reads index 2. Level 0 reads the same entry as level 1, and levels above 11 read the
// last.
int Clamped(const AccountPanel::LevelTable& table, int level)
{
    return table[std::clamp(level - 1, 0, AccountPanel::kVIPLvls - 1)];
}

} // namespace

float AccountPanel::VipFill(int level, int pointsBeyond)
{
    // The top level's bar reads 37500/37500, so it is full, not a share of the points gathered beyond the top.
    if (level >= kTopLevel)
        return 1;
    // The table is indexed by the level being left, so it gives the points between that level and
    // the next; 50 points of 200 fill a quarter.
    return static_cast<float>(pointsBeyond) / static_cast<float>(UserData::mVIP2NextLvl[std::max(level, 0)]);
}

void AccountPanel::_InitVip()
{
    const int level = Account().AccountVIP();
    const int beyond = Account().AccountVipPointsToNextVip();
    const UIElement levels = mInfoRect.Optional("Levels");
    levels.Optional("VIP").SetText(Format("{0} {1}", Tr(Str::Account_VIPLvl), level));
    const UIElement bar = levels.Optional("Lvl/Bar");
    bar.SetFill(VipFill(level, beyond));
    // At the top level there is no next step, so both numbers of the text become the last entry of
    // the level list.
    const double span = level < kTopLevel ? UserData::mVIP2NextLvl[std::max(level, 0)] : UserData::levels().back();
    bar.Optional("PointsNeeded")
        .SetText(Format("{0}/{1}", level < kTopLevel ? beyond : UserData::levels().back(), span));

    const UIElement bonuses = mInfoRect.Optional("Bonuses");
    mTitleText = bonuses.Optional("Title");
    const UIElement viewport = bonuses.Optional("Scroll/Viewport");
    mContentT = viewport.Optional("Content");
    mOldT = viewport.Optional("0");
    mNewT = viewport.Optional("New0");
    mNewT.Optional("Badge/Text").SetText(Tr(Str::Profile_New));
    bonuses.Optional("NextBut").OnClick(Guard(this, [this] { _UpdateRewards(+1); }));
    bonuses.Optional("PrevBut").OnClick(Guard(this, [this] { _UpdateRewards(-1); }));
    // The first page shown is the player's own level; the call with 0 moves nothing but brings
    // level 0 up to page 1. It needs the templates and the content found above.
    mPageIndex = level;
    _UpdateRewards(0);
}

void AccountPanel::_UpdateRewards(int increment)
{
    // The pages stop at both ends instead of going round: one more from page 11 stays on 11.
    mPageIndex = std::clamp(mPageIndex + increment, 1, kVIPLvls);
    mTitleText.SetText(Tr(Str::Account_VIPBonuses, mPageIndex));
    if (mContentT) {
        for (Node* row : mContentT->Children())
            Destroy(Ref<Node>(row));
    }

    const int level = Account().AccountVIP();
    _MakeDescText(Str::Account_VIP_DailyTicks, mDailyTickets, level);
    _MakeDescText(Str::Account_VIP_Stones, mStoneLimit, level);
    _MakeDescText(Str::Account_VIP_MaxBids, mMaxBids, level);
    _MakeDescText(Str::Account_VIP_Auction, mAuctionCooldown, level);
    _MakeDescText(Str::Account_VIP_Pup, mPowerupDuration, level);
    _MakeDescText(Str::Account_VIP_TickCap, mTicketCap, level);
    // The table rows above give the values in force on this page, while these lines add up: page 3
    // lists those of levels 3, 2 and 1.
    for (int page = mPageIndex; page >= 1; --page) {
        for (int line = 0; line < kMostLevelLines; ++line) {
            const auto text = Locale::self->GetByTagOrNull(Format("Account_VIP_{0}_{1}", page, line));
            // The first missing tag ends a level's lines, so their numbers must run from 0 without
            // a gap.
            if (!text)
                break;
            _AddRow(page > level, *text, true);
        }
    }
}

void AccountPanel::_MakeDescText(Str format, const LevelTable& table, int playerLevel)
{
    const int value = Clamped(table, mPageIndex);
    // A benefit that is 0 on this page gets no row.
    if (value < 1)
        return;
    // For a player at level 5 on page 6, tickets stay at 4 and are not new, while bids rise from 0
    // to 1 and are. Level 0 is tested apart, because Clamped would give it level 1's values and
    // page 1 would show nothing new.
    const bool isNew = playerLevel == 0 || (playerLevel < mPageIndex && value > Clamped(table, playerLevel));
    _AddRow(isNew, Tr(format, value), false);
}

void AccountPanel::_AddRow(bool isNew, const std::string& text, bool afterTemplateText)
{
    const UIElement rowTemplate = isNew ? mNewT : mOldT;
    if (!rowTemplate || !mContentT)
        return;
    const UIElement row = rowTemplate.Copy(rowTemplate->Name(), mContentT);
    // The copy still holds the template's text, which is read before it is overwritten so that the
    // line can follow it.
    if (const auto label = row.Optional("Text").Get<Text>())
        label->SetText(afterTemplateText ? label->GetText() + text : text);
}
