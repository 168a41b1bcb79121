/*
 * Lists the achievements with their progress, stars and rewards, and claims reached degrees from
 * the server. Init loads the achievements and their degrees once; _AchievementsUpdate then sorts
 * the list and redraws each row from the account, both on Refresh and after a successful claim. A
 * claim runs from the row's button to the server, then into the account, and only then back to the
 * rows. While the tutorial's lesson runs, the same path also raises one row, unlocks the close
 * button and points the player to it.
 */
#include "screens/meta/AchievementPanel.h"

#include "app/LogManager.h"
#include "content/design/SQLiteService.h"
#include "engine/widgets/Canvas.h"
#include "guided/tutorial/ScreenHooks.h"
#include "guided/tutorial/ScreenModules.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "screens/ScreenCommon.h"
#include "screens/meta/AchievementOrder.h"
#include "screens/meta/CloseLock.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

using namespace Screens;

REGISTER_PANEL(AchievementPanel);

namespace {

/// The lesson that teaches claiming has the player claim this achievement's degree.
constexpr int kLessonAchievement = 10;
// Compared with the player's progress to raise the row, and with the claimed degree's quantity to
// end the step.
constexpr int kLessonQuantity = 40;
constexpr int kLessonRowOrder = 100;
constexpr int kStarsShown = 5;

bool InLesson()
{
    return TutorialManager::self->CollectAchievement();
}

SpritePtr StarsSprite(int claimed)
{
    // More than five claimed degrees still show five stars.
    return Gfx::Load<Sprite>(claimed > 0 ? Format("UI/Sprites/StarLevel/starspnk{0}", std::min(claimed, kStarsShown))
                                         : "UI/Sprites/StarLevel/StarLevel0");
}

} // namespace

// The rows must ascend by quantity, as the first one above the last claim is taken. With degrees
// 10, 20 and 40 and a last claim of 20, that is 40; after 40 it is null, which means all are
// claimed.
const SQL::AchievementDegrees* AchievementPanel::Degrees::Next(int lastClaimed) const
{
    const auto next = std::ranges::find_if(rows, [lastClaimed](const auto& row) { return row.Quantity > lastClaimed; });
    return next == rows.end() ? nullptr : &*next;
}

// Given the next degree's quantity, this is the number already claimed: with 10, 20 and 40 and
// next 40, it is 2.
int AchievementPanel::Degrees::Below(int quantity) const
{
    return static_cast<int>(
        std::ranges::count_if(rows, [quantity](const auto& row) { return row.Quantity < quantity; }));
}

void AchievementPanel::Init(Ref<Node> obj)
{
    Panel::Init(obj);
    self = this;
    Quorvane::Tutorial::AchievementPanelOpened();
    mDegreeCount = SQLiteService::Scalar("SELECT COUNT(*) FROM achievement_degrees;");
    const UIElement root(obj);
    mCloseButT = root["CloseBut/But"];
    DisableCloseButton();
    InitButton(obj, "CloseBut/But", Guard(this, &AchievementPanel::_OnCloseBut));
    mAchievementTitleT = root.Optional("Achievements");
    mCountText = mAchievementTitleT.Optional("Count");
    mAchievementTitleT.Optional("Text").SetText(Tr(Str::Achievements_Complete));

    mAchievementList = SQLiteService::Query<SQL::Achievements>("SELECT * FROM achievements WHERE enabled;");
    // The order by quantity is what Next relies on.
    for (const auto& degree : SQLiteService::Query<SQL::AchievementDegrees>(
             "SELECT * FROM achievement_degrees ORDER BY achievement_id, quantity;"))
        mDegrees[degree.AchievementId].rows.push_back(degree);
    root.Optional("Header/Text").SetText(Tr(Str::Achievements));
    _AchievementsUpdate();
}

void AchievementPanel::Refresh()
{
    _AchievementsUpdate();
    // The lesson's hand goes to the close button once the claim's reward has been tapped away, so that one thing at a
    // time asks for a tap.
    if (mCloseHandDue && !UIMan::self->HandOverAhead()) {
        // The flag is cleared first, so the hand is brought up once for each claim of the lesson's
        // degree and not at every refresh.
        mCloseHandDue = false;
        ActivateCloseButtonHandPointer();
    }
}

void AchievementPanel::_OnCloseBut()
{
    // The hand is taken away before the panel starts to close.
    DeactivateCloseButtonHandPointer();
    SlidingPanel::_OnCloseBut();
}

void AchievementPanel::DisableCloseButton()
{
    CloseLock::SetLocked(mCloseButT, true);
}

void AchievementPanel::EnableCloseButton()
{
    CloseLock::SetLocked(mCloseButT, false);
}

void AchievementPanel::ActivateCloseButtonHandPointer()
{
    CloseLock::ShowHand(mCloseButT, mCloseButT.Optional(ScreenHooks::kHandPointer));
}

void AchievementPanel::DeactivateCloseButtonHandPointer()
{
    CloseLock::HideHand(mCloseButT, mCloseButT.Optional(ScreenHooks::kHandPointer));
}

// Rows are named after their achievement's id. The result is empty when the list has no such row,
// so callers test it or look further with Optional.
UIElement AchievementPanel::Row(int achievementId) const
{
    return UIElement(ObjT()).Optional("Scroll/Viewport/Content").Optional(std::to_string(achievementId));
}

void AchievementPanel::HighlightAchievementClaimButton(int achievementId, int sortingOrder)
{
    const UIElement row = Row(achievementId);
    if (!row)
        return;
    ScreenHooks::Highlight(row, sortingOrder);
    // Taking the highlight off leaves this set, so later updates of the list do not raise the row
    // again.
    mClaimButtonHighlighted = true;
}

void AchievementPanel::UnHighlightAchievementClaimButton(int achievementId)
{
    const UIElement row = Row(achievementId);
    if (!row)
        return;
    // Each part is looked up first, so calling this for a row that was never raised does no harm.
    if (Raycaster* raycaster = row->Peek<Raycaster>())
        raycaster->Destroy();
    if (Canvas* canvas = row->Peek<Canvas>())
        canvas->Destroy();
}

void AchievementPanel::DisableAchievementHandPointer(int achievementId)
{
    const UIElement hand = Row(achievementId).Optional("HandPointer");
    if (hand.IsShown())
        hand.Hide();
}

void AchievementPanel::SetCount(int count)
{
    mCountText.SetText(Format("{0}/{1}", count, mDegreeCount));
}

void AchievementPanel::_SortAchievementList()
{
    const UserData& account = Account();
    // The next degree is found from the last claim, not from the progress, so a reached but
    // unclaimed degree remains the target. An achievement without degrees has no target and sorts
    // with the finished ones.
    const auto standing = [&](const SQL::Achievements& achievement) {
        const SQL::AchievementDegrees* next =
            mDegrees[achievement.Id].Next(account.GetLastAchievementQuantity(achievement.Id));
        return AchievementStanding{achievement.Name, account.GetAchievementQuantity(achievement.Id),
                                   next ? std::optional(next->Quantity) : std::nullopt};
    };
    std::ranges::sort(mAchievementList, [&](const SQL::Achievements& a, const SQL::Achievements& b) {
        return ComesBefore(standing(a), standing(b));
    });
}

void AchievementPanel::_AchievementsUpdate()
{
    // Each row adds its claimed degrees while it is set up, so the sum must start from 0 at every
    // pass.
    mCompletedAchievementCount = 0;
    const UIElement content = UIElement(ObjT()).Optional("Scroll/Viewport/Content");
    if (!content)
        return;
    const UIElement rowTemplate = content["0"];
    _SortAchievementList();
    for (const SQL::Achievements& achievement : mAchievementList) {
        const int id = achievement.Id;
        const int progress = Account().GetAchievementQuantity(id);
        const int lastClaimed = Account().GetLastAchievementQuantity(id);
        UIElement row = content.Optional(std::to_string(id));
        // Rows are created on the first pass only; later passes find them by id, so the fixed
        // texts are set once.
        if (!row) {
            row = rowTemplate.Copy(std::to_string(id));
            row.Optional("Text").SetText(Tag("DisplayName_Achievements{0}", id));
            row.Optional("DescBG/Description").SetText(Tag("DisplayDesc_Achievements{0}", id));
        }
        // The row is raised when the progress stands at exactly 40, and only once for this panel.
        if (progress == kLessonQuantity && id == kLessonAchievement && InLesson() && !mClaimButtonHighlighted) {
            HighlightAchievementClaimButton(id, kLessonRowOrder);
            if (const UIElement hand = row.Optional("HandPointer"); hand && !hand.IsShown())
                hand.Show();
        }
        // Moving each row to the end in sorted order leaves the rows in that order, with the
        // template ahead of them.
        row->SetAsLastSibling();
        _SetupAchievement(row, id, progress, lastClaimed);
    }
    SetCount(mCompletedAchievementCount);
}

void AchievementPanel::_SetupAchievement(const UIElement& row, int id, int progress, int lastClaimed)
{
    const UIElement claim = row.Optional("But");
    const UIElement bar = row.Optional("BG");
    const UIElement fill = bar.Optional("Fill");
    // A row that was just claimed comes back here with its button disabled by _OnClaimBut.
    claim.SetInteractable(true);
    const Degrees& degrees = mDegrees[id];
    const SQL::AchievementDegrees* next = degrees.Next(lastClaimed);
    if (!next) {
        // Every degree is claimed: the row stays, greyed out.
        fill.SetFill(1);
        fill.Optional("Text").SetText(Tr(Str::Achievements_Complete));
        bar.Show();
        fill.Show();
        row.Tint(Color::Gray());
        claim.SetInteractable(false);
        claim.Hide();
        row.Optional("Stars").SetSprite(StarsSprite(kStarsShown));
        row.Optional("RewardsArea").Hide();
        // A finished achievement counts all its degrees, while an unfinished one counts those
        // below its next.
        mCompletedAchievementCount += static_cast<int>(degrees.rows.size());
        ShowRewardIcons(row.Optional("RewardsArea/Rewards"), {});
        return;
    }

    // The share is measured from 0 and not from the last claim: 30 towards a degree of 40 fills
    // 0.75, even if 20 was claimed before.
    const float amount = static_cast<float>(progress) / static_cast<float>(next->Quantity);
    fill.SetFill(amount);
    fill.Optional("Text").SetText(Format("{0}/{1}", progress, next->Quantity));
    const int claimed = degrees.Below(next->Quantity);
    row.Optional("Stars").SetSprite(StarsSprite(claimed));
    mCompletedAchievementCount += claimed;
    const bool reached = amount >= 1;
    // The bar and the button take turns: the bar shows until the quantity is reached, the button
    // from then on.
    bar.Show(!reached);
    fill.Show(!reached);
    claim.Show(reached);
    if (reached) {
        // The menu's mark stays lit while a claim is on show.
        if (Account().FinishedAchievements(0) == 0)
            Account().FinishedAchievements(+1);
        claim.Optional("Text").SetText(Tr(Str::Claim));
        // The degree is copied into the handler, so the claim names the one this row was drawn
        // for.
        claim.OnClick(Guard(this, [this, claim, id, degree = *next] { _OnClaimBut(claim, id, degree); }));
    }
    const UIElement rewards = row.Optional("RewardsArea/Rewards");
    ShowRewardIcons(rewards, GetDegreeRewards(next->Id));
    rewards.Parent().Optional("RewardsText").SetText(Tr(Str::Rewards));
}

const std::vector<AchievementPanel::Reward>& AchievementPanel::GetDegreeRewards(int degreeId)
{
    // Each degree's rewards are queried once and kept. An empty answer is kept as well, because
    // the new entry alone marks the query as made.
    auto [entry, added] = mRewardsByDegree.try_emplace(degreeId);
    if (added) {
        for (const auto& row : SQLiteService::Query<SQL::AchievementDegreeRewards>(
                 "SELECT * FROM achievement_degree_rewards WHERE achievement_degree_id = ?;", {degreeId}))
            entry->second.emplace_back(row.RewardTypeId, row.ResourceId, row.Quantity);
    }
    return entry->second;
}

void AchievementPanel::_OnClaimBut(const UIElement& claim, int id, const SQL::AchievementDegrees& degree)
{
    // Disabled at once, so a second press cannot send the claim again while the first is
    // unanswered.
    claim.SetInteractable(false);
    WebAPI::self->RedeemAchievement(
        [id, quantity = degree.Quantity, panel = Ref(this)](const WebRequest& request) {
            _OnRedeemAchievementWeb(request, id, quantity, panel);
        },
        id, degree.Id);
}

void AchievementPanel::_OnRedeemAchievementWeb(const WebRequest& request, int id, int quantity,
                                               Ref<AchievementPanel> panel)
{
    if (!request.IsOK()) {
        QueueError(request.GetErrorText(Str::Account_RedeemAchievementFailed));
        LOG_WARNING(UI, "Redeem Achievement Web failed: Code {0}", request.Code());
        return;
    }
    LOG_INFO(UI, "Achievement {0} Redeemed. New Last Quantity is {1}", id, quantity);
    // This must come before the rows are redrawn: once 40 is the last claim, Next moves on to the
    // following degree. The account is updated even when the panel has closed, as the server has
    // already granted the claim.
    Account().UpdateAchievementInfo(id, quantity);
    Account().SetRewardData(request.GetJSONData(), UserData::kRewardSource::Achievement, "chest_0", true);
    // The redraw below can add one again: if the count falls to 0 while another row is still
    // claimable, _SetupAchievement raises it back to 1.
    Account().FinishedAchievements(-1);
    ++SessionMetrics().mAchievementsClaimed;
    // The account has changed either way; only an open screen is touched.
    if (!panel)
        return;
    // Only the lesson's own degree ends the step; the tutorial's state is asked again because it
    // may have changed while the request was out.
    if (id == kLessonAchievement && quantity == kLessonQuantity && InLesson()) {
        panel->EnableCloseButton();
        // The row was lifted above the lesson's overlay for its claim; left there, it would cover its own reward.
        panel->UnHighlightAchievementClaimButton(kLessonAchievement);
        panel->DisableAchievementHandPointer(kLessonAchievement);
        // The hand is not shown here but left to Refresh, which waits until nothing else is about
        // to be handed over.
        panel->mCloseHandDue = true;
    }
    panel->_AchievementsUpdate();
    panel->Update();
}
