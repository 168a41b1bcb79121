/*
 * Draws the quest slots from the collection that QuestManager holds, and sends the player's claims
 * and trades to the server. _QuestsUpdate is the one place that fills the slots, and it reads the
 * collection, the subscription and the clock afresh on each run. A button press goes out through
 * WebAPI, and its static callback changes the collection when the answer is OK, then redraws the
 * panel if it still exists. Reward lines are read from the design database once per quest and kept
 * in mRewardsByQuest.
 */
#include "screens/meta/QuestPanel.h"

#include "app/LogManager.h"
#include "content/design/SQLiteService.h"
#include "engine/core/Json.h"
#include "engine/widgets/Button.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/QuestManager.h"
#include "screens/ScreenCommon.h"
#include "screens/meta/CloseLock.h"
#include "screens/meta/QuestClock.h"
#include "ui/Gfx.h"

using namespace Screens;

REGISTER_PANEL(QuestPanel);

namespace {

/// The slot that subscribers have to themselves.
constexpr int kSubscriberSlot = 3;

// Both loops over the slots skip one that lacks a part, so the code after this check can name all
// three parts directly.
bool HasAllParts(const UIElement& slot)
{
    return slot.Optional("Quest") && slot.Optional("Empty") && slot.Optional("Cooldown");
}

/// Shows one of the slot's three parts and hides the others.
void ShowOnly(const UIElement& slot, std::string_view part)
{
    for (const std::string_view each : {"Quest", "Empty", "Cooldown"})
        slot[each].Show(each == part);
}

/// Writes the button's state only when it changes, so that a press under way is not cut short.
void SetInteractableIfChanged(const UIElement& button, bool interactable)
{
    if (const auto widget = button.Get<Button>(); widget && widget->Interactable() != interactable)
        widget->SetInteractable(interactable);
}

QuestCollection& CurrentQuests()
{
    return QuestManager::self->CurrentQuests();
}

} // namespace

void QuestPanel::Init(Ref<Node> obj)
{
    Panel::Init(obj);
    self = this;
    const UIElement root(obj);
    mCloseButT = root["CloseBut/But"];
    // Has to follow the assignment of mCloseButT, which the lock works on.
    DisableCloseButton();
    InitButton(obj, "CloseBut/But", Guard(this, &QuestPanel::_OnCloseBut));
    root.Optional("Header/Text").SetText(Tr(Str::Quests));
    mQuestsRT = root.Optional("Details/Quests");
    mTimeText = root.Optional("QuestTime/Time");

    for (int i = 0; i < kQuestsNum; ++i) {
        const UIElement slot = mQuestsRT.Optional(std::to_string(i));
        if (!HasAllParts(slot))
            continue;
        slot["Cooldown"].Optional("Text").SetText(Tr(Str::Quests_Incoming));
        slot["Quest"].Optional("RewardsArea/RewardsText").SetText(Tr(Str::Rewards));
        slot["Quest"].Optional("But/Text").SetText(Tr(Str::Claim));
        if (i == kSubscriberSlot && !Account().Subscribed())
            slot["Empty"].Optional("Text").SetText(Tr(Str::Quests_Subscription));
    }
    root.Optional("QuestTime/Daily/But").OnClick(Guard(this, &QuestPanel::_DailyRewardPopup));
    // Fills the slots only; the text in mTimeText is written by Refresh.
    _QuestsUpdate();
}

void QuestPanel::Refresh()
{
    _QuestsUpdate();
    _SetQuestTime();
}

void QuestPanel::_OnCloseBut()
{
    DeactivateCloseButtonHandPointer();
    SlidingPanel::_OnCloseBut();
}

void QuestPanel::DisableCloseButton()
{
    CloseLock::SetLocked(mCloseButT, true);
}

void QuestPanel::EnableCloseButton()
{
    CloseLock::SetLocked(mCloseButT, false);
}

// mCloseButT is "CloseBut/But", so its parent is "CloseBut", the node under which the hand pointer
// sits.
void QuestPanel::ActivateCloseButtonHandPointer()
{
    CloseLock::ShowHand(mCloseButT.Parent(), mCloseButT.Parent().Optional("HandPointerContainer/HandPointer"));
}

void QuestPanel::DeactivateCloseButtonHandPointer()
{
    CloseLock::HideHand(mCloseButT.Parent(), mCloseButT.Parent().Optional("HandPointerContainer/HandPointer"));
}

void QuestPanel::_QuestsUpdate()
{
    if (!mQuestsRT)
        return;
    const std::vector<Quest>& quests = CurrentQuests().GetQuests();
    const DateTime now = Time::UtcNow();
    const int perDay = QuestClock::RefreshesPerDay();
    // Counts the slots shown as waiting, so that each one waits a share of the day longer than the
    // one before. With two quests, a subscriber and one hand-out a day, slot 2 gets 0 and slot 3
    // gets 1, which makes slot 3 wait 24 hours longer; with four hand-outs a day it would be 6
    // hours longer.
    int waiting = 0;
    for (int i = 0; i < kQuestsNum; ++i) {
        const UIElement slot = mQuestsRT.Optional(std::to_string(i));
        if (!HasAllParts(slot))
            continue;
        // Quests fill the slots in the order of the collection, and this test comes before the one
        // for the subscription: a fourth quest is shown in the subscriber slot even to a player
        // who does not subscribe. Quests beyond kQuestsNum are not drawn.
        if (i < std::ssize(quests)) {
            _SetupQuest(slot["Quest"], quests[i]);
            ShowOnly(slot, "Quest");
        } else if (i != kSubscriberSlot || Account().Subscribed()) {
            const TimeSpan wait = QuestClock::UntilRefresh(now, perDay, waiting++);
            slot["Cooldown"]
                .Optional("ClockArea/Text")
                .SetText(Tr(Str::Quests_TimerNew) + "\n" + QuestClock::SpanToString(wait));
            ShowOnly(slot, "Cooldown");
        } else {
            slot["Empty"].Optional("Text").SetText(Tr(Str::Quests_Subscription));
            ShowOnly(slot, "Empty");
        }
    }
}

void QuestPanel::_SetupQuest(const UIElement& row, const Quest& quest)
{
    const UIElement claim = row["But"];
    const UIElement discard = row["DiscardBut"];
    // The claim and discard handlers switch this button off, so each redraw has to switch it on
    // again.
    claim.SetInteractable(true);
    row["Text"].SetText(Tag("DisplayName_Quests{0}", quest.mID));
    row["DescBG/Description"].SetText(quest.mDescription);
    row["Image"].SetSprite(Gfx::Load<Sprite>(Format("UI/QuestIcons/{0}", quest.mTypeID)));

    const UIElement bar = row["BG"];
    const std::vector<Reward>& rewards = GetQuestRewards(quest.mID);
    if (rewards.empty()) {
        bar["Fill/Text"].SetText("No Reward");
        SetInteractableIfChanged(discard, false);
        return;
    }
    ShowRewardIcons(row["RewardsArea/Rewards"], rewards);
    // The cast keeps the fraction, which whole-number division would drop: 3 of 4 gives 0.75 and
    // leaves the bar showing, while 4 of 4 gives 1 and puts the claim button in its place.
    const float fill = static_cast<float>(quest.mQuantity) / static_cast<float>(quest.mQuestQuantity);
    bar["Fill"].SetFill(fill);
    bar["Fill/Text"].SetText(Format("{0:0}/{1}", quest.mQuantity, quest.mQuestQuantity));

    const bool finished = fill >= 1;
    bar.Show(!finished);
    claim.Show(finished);
    // The handlers keep the id and not the quest, because the reference points into the
    // collection, which may have changed by the time the button is pressed.
    const int id = quest.mID;
    if (finished) {
        claim.OnClick(Guard(this, [this, claim, id] { _OnClaimBut(claim, id); }));
        SetInteractableIfChanged(discard, false);
        return;
    }
    // Decided when the slot is drawn, not when the button is pressed: once the discard time has
    // passed, the button comes on with the next redraw. Until then it is off and its handler does
    // nothing.
    const bool mayDiscard = CurrentQuests().GetDiscardTime() < Time::UtcNow();
    discard.OnClick(mayDiscard ? Guard(this,
                                       [this, claim, id] {
                                           claim.SetInteractable(false);
                                           _OnDiscardQuestBut(id);
                                       })
                               : std::function<void()>([] {}));
    SetInteractableIfChanged(discard, mayDiscard);
}

// Looks the rewards up by quest id and queries the database on the first request only. A quest
// without rows keeps an empty list, so it is not queried again either. The returned reference
// stays valid while other quests are added, since a std::map does not move its entries.
const std::vector<QuestPanel::Reward>& QuestPanel::GetQuestRewards(int questId)
{
    auto [entry, added] = mRewardsByQuest.try_emplace(questId);
    if (added) {
        for (const auto& row :
             SQLiteService::Query<SQL::QuestRewards>("SELECT * FROM quest_rewards WHERE quest_id = ?;", {questId}))
            entry->second.emplace_back(row.RewardTypeId, row.ResourceId, row.Quantity);
    }
    return entry->second;
}

void QuestPanel::_SetQuestTime()
{
    const TimeSpan next = QuestClock::UntilNextRefresh(Time::UtcNow(), QuestClock::RefreshesPerDay());
    mTimeText.SetText(Format("{0}\n{1}", Tr(Str::Quests_Timer), QuestClock::SpanToString(next)));
}

void QuestPanel::_OnClaimBut(const UIElement& claim, int questId)
{
    // Holds off a second tap until the slots are next drawn, when _SetupQuest switches the button
    // on again.
    claim.SetInteractable(false);
    // The callback is static and is handed a Ref to the panel, so that the answer can be dealt
    // with even if the screen has gone by then.
    WebAPI::self->CompleteQuest(
        [questId, panel = Ref(this)](const WebRequest& request) { _OnRedeemQuestWeb(request, questId, panel); },
        questId);
}

void QuestPanel::_OnDiscardQuestBut(int questId)
{
    if (MenuPopupShowing())
        return;
    AskChoice(Tr(Str::Quest_DiscardTitle), Tr(Str::Quest_Discard),
              [questId, panel = Ref(this)](const std::string& name) { _OnDiscardChoiceBut(name, questId, panel); });
}

// Gets the name of the pressed button from the popup. Only "YesBut" sends the trade to the server;
// until that answer arrives the quest stays in the collection.
void QuestPanel::_OnDiscardChoiceBut(const std::string& name, int questId, Ref<QuestPanel> panel)
{
    if (name == "YesBut") {
        WebAPI::self->DiscardQuest(
            [questId, panel](const WebRequest& request) { _OnDiscardQuestWeb(request, questId, panel); }, questId);
    } else if (name == "NoBut" && panel) {
        // Brings back the claim button's state, which the press on discard had switched off.
        panel->_QuestsUpdate();
    }
}

void QuestPanel::_OnRedeemQuestWeb(const WebRequest& request, int questId, Ref<QuestPanel> panel)
{
    // A refused claim returns before anything in the account is touched, so the quest stays in the
    // collection.
    if (!request.IsOK()) {
        QueueError(request.GetErrorText(Str::Account_RedeemQuestFailed));
        LOG_WARNING(Quests, "Redeem Quest Web failed: Code {0}", request.Code());
        return;
    }
    LOG_INFO(Quests, "Quest {0} Redeemed", questId);
    // The quest must leave the collection before the redraw below, which takes the slots from it;
    // the quests after it then move up one slot.
    CurrentQuests().RemoveQuest(questId, false);
    Account().SetRewardData(request.GetJSONData(), UserData::kRewardSource::Quest, "chest_0", true);
    CurrentQuests().FinishedQuests(-1);
    ++SessionMetrics().mQuestsClaimed;
    // Raised after the collection and the rewards are updated, so that listeners find the claim
    // already applied.
    QuestManager::self->RaiseQuestCompleteEvent(questId);
    // The account has changed either way; only an open screen is redrawn.
    if (panel) {
        panel->_QuestsUpdate();
        panel->Update();
    }
}

void QuestPanel::_OnDiscardQuestWeb(const WebRequest& request, int questId, Ref<QuestPanel> panel)
{
    if (!request.IsOK()) {
        QueueError(request.GetErrorText(Str::Account_DiscardQuestFailed));
        LOG_ERROR(Quests, "Discard Quest Web failed: Code {0}", request.Code());
        return;
    }
    // The server picks the new quest and names its id in the answer; the old one is removed and
    // this one added, so a trade does not leave a slot waiting.
    const int replacement = json::Int(request.GetJSONData(), "quest");
    CurrentQuests().RemoveQuest(questId, false);
    SessionMetrics().mRerolledQuestID = questId;
    CurrentQuests().AddQuest(replacement, 0);
    // Stored before the redraw, because _SetupQuest decides from this time whether the discard
    // buttons are on.
    CurrentQuests().SetDiscardTime(QuestClock::NextDiscard(Time::UtcNow(), QuestClock::RefreshesPerDay()));
    if (panel)
        panel->_QuestsUpdate();
}
