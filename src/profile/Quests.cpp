/*
 * Builds quests from server progress and rows of the design database, and reports the progress
 * made on them. A load empties a collection and adds a quest for each known id, counting those
 * already finished. Later progress comes in by quest id or by type, and both ways end in _Advance,
 * which sends the new quantity to the server. The first time a target is reached, _Advance also
 * raises the finished count, shows a toast and sends a check-in.
 */
#include "battle/units/BossManager.h"
#include "battle/units/Numeric.h"
#include "content/Locale.h"
#include "content/design/SQLiteService.h"
#include "content/design/Stages.h"
#include "engine/assets/Resources.h"
#include "engine/core/Reversed.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "profile/QuestManager.h"
#include "profile/RewardPopups.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

#include <algorithm>

using LocaleIds::kStrings;

namespace {

/// By quest type, from 1.
constexpr std::array kDescriptions{
    kStrings::Quests_Description_1,  kStrings::Quests_Description_2,  kStrings::Quests_Description_3,
    kStrings::Quests_Description_4,  kStrings::Quests_Description_5,  kStrings::Quests_Description_6,
    kStrings::Quests_Description_7,  kStrings::Quests_Description_8,  kStrings::Quests_Description_9,
    kStrings::Quests_Description_10, kStrings::Quests_Description_11, kStrings::Quests_Description_12,
    kStrings::Quests_Description_13,
};

/// The hour (UTC) at which the game's day turns over.
constexpr int kDiscardHour = 10;

std::string Describe(const Quest& quest)
{
    // Types start at 1 and the table at 0, so type 9 reads entry 8, Quests_Description_9. A type
    // outside the table, such as 0 or 14, gets an empty description instead of a read past its
    // ends.
    if (quest.mTypeID < 1 || quest.mTypeID > std::ssize(kDescriptions))
        return {};
    const kStrings text = kDescriptions[quest.mTypeID - 1];
    const double target = quest.mQuestQuantity;
    const auto nameOf = [&quest](std::string_view kind) {
        return Locale::self->GetStringByTag(Format("DisplayName_{0}{1}", kind, quest.mResourceID));
    };
    switch (quest.mTypeID) {
    case Quest::kLevelUpHero:
    case Quest::kUseHeroAbility: return Locale::self->GetString(text, nameOf("Heroes"), target);
    case Quest::kEarnGold: return Locale::self->GetString(text, Numeric::Format(target));
    // The arguments go in the order that the text's placeholders expect: the target before the
    // hero here, the hero before the target in the two hero quests above.
    case Quest::kCollectSoulstones: return Locale::self->GetString(text, target, nameOf("Heroes"));
    case Quest::kDefeatBoss:
        // A boss without data gives an empty description, so no name is looked up for it.
        return BossManager::self->GetBossData(quest.mResourceID)
                   ? Locale::self->GetString(text, nameOf("Bosses"), target)
                   : "";
    case Quest::kPrestigeAtStage: {
        // The parameters hold the stage as text. Anything that does not parse as a number counts
        // as 0.
        const int round = ParseNumber<int>(quest.mParams).value_or(0);
        return Locale::self->GetString(text, StageName(round));
    }
    default: return Locale::self->GetString(text, target);
    }
}

void AnnounceFinished(const Quest& quest)
{
    // Progress can be made while no battle panel exists, so the red mark is optional and the toast
    // is not.
    if (GamePanel::self)
        GamePanel::self->ShowMenuNotifRed();
    const auto toast = RewardPopups::ShowNotice({.text = Locale::self->GetString(kStrings::Toast_Quest),
                                                 .onClick = QuestManager::_GoToQuests,
                                                 .showWhen = RewardPopups::NoHandOverAhead});
    toast->SetSprite(Resources::Load<Sprite>(Format("UI/QuestIcons/{0}", quest.mTypeID)), "Image");
}

void Reload(QuestCollection& quests, const Json& progressById)
{
    // ClearQuests leaves the finished count alone, so the next line resets it. FinishedQuests(0)
    // only reads the count: with 3 waiting, -3 is added and 0 is left. Both must come before
    // AddQuest, which counts the finished quests afresh.
    quests.ClearQuests();
    quests.FinishedQuests(-quests.FinishedQuests(0));
    Profile::ForEachById(progressById, [&quests](int id, const Json& progress) {
        // Progress that is not a number counts as 0, so the quest is still listed.
        quests.AddQuest(id, progress.is_number() ? json::AsDouble(progress) : 0);
    });
}

} // namespace

Quest::Quest(int id, std::string name, double quantity, double questQuantity, int typeID, int resourceID,
             std::string parameters, bool checkedIn)
    : mID(id), mDBName(std::move(name)), mQuantity(quantity), mQuestQuantity(questQuantity), mTypeID(typeID),
      mResourceID(resourceID), mParams(std::move(parameters)), mCheckedInAsRedeemable(checkedIn)
{
    // Describe reads the type, target, resource and parameters, so it runs once those members are
    // set. The text is not rebuilt when progress changes, as it shows only the target.
    mDescription = Describe(*this);
}

const Quest* QuestCollection::FindQuest(int id) const
{
    // The pointer leads into the vector, so adding, removing or clearing quests can invalidate it.
    const auto found = std::ranges::find(mQuests, id, &Quest::mID);
    return found == mQuests.end() ? nullptr : &*found;
}

bool QuestCollection::HasQuestType(int typeID) const
{
    return std::ranges::count(mQuests, typeID, &Quest::mTypeID) > 0;
}

void QuestCollection::AddQuest(int id, double quantity)
{
    // The server sends only an id and progress; the rest comes from the design. An id without a
    // row is dropped silently.
    const auto row = QuestManager::GetQuest(id);
    if (!row)
        return;
    // A quest loaded at its target, such as 5 of 5, is counted here and marked as checked in, so
    // that further progress neither counts nor announces it again.
    const bool finished = quantity >= row->Quantity;
    if (finished)
        ++mFinishedQuests;
    mQuests.emplace_back(row->Id, row->Name, quantity, row->Quantity, row->QuestTypeId, row->ResourceId,
                         row->Params.value_or(""), finished);
}

void QuestCollection::RemoveQuest(int id, bool /*completed*/)
{
    // Removes the first quest with this id. The finished count stays as it is; FinishedQuests
    // changes it separately.
    const auto found = std::ranges::find(mQuests, id, &Quest::mID);
    Log::Info(Format(found == mQuests.end() ? "Could not find quest {0}" : "Found quest {0}", id));
    if (found != mQuests.end())
        mQuests.erase(found);
}

void QuestCollection::IncrementQuest(int id, double quantity)
{
    for (Quest& quest : Reversed(mQuests)) {
        if (quest.mID == id)
            _Advance(quest, quantity);
    }
}

void QuestCollection::IncrementQuestsOfType(int typeID, double quantity, std::optional<int> resourceID)
{
    for (Quest& quest : Reversed(mQuests)) {
        if (quest.mTypeID == typeID && (!resourceID || quest.mResourceID == *resourceID))
            _Advance(quest, quantity);
    }
}

void QuestCollection::_Advance(Quest& quest, double quantity)
{
    // Progress is added and reported even beyond the target. With a target of 10 and progress of
    // 8, adding 3 reports 11 and announces the quest; adding 3 more reports 14 and stops at the
    // test below.
    quest.mQuantity += quantity;
    WebAPI::self->NewQuestQuantity(quest.mID, quest.mQuantity);
    if (quest.mCheckedInAsRedeemable || quest.mQuantity < quest.mQuestQuantity)
        return;
    // This flag limits the count, the toast and the check-in to one time per quest, so it is set
    // before any of them.
    quest.mCheckedInAsRedeemable = true;
    ++mFinishedQuests;
    AnnounceFinished(quest);
    Log::Info("Quest caused this checkin");
    WebAPI::self->SendCheckin({});
}

int QuestCollection::FinishedQuests(int modification)
{
    // Taking 3 from a count of 1 gives 0. A modification of 0 just reads the count.
    mFinishedQuests = std::max(mFinishedQuests + modification, 0);
    return mFinishedQuests;
}

void QuestManager::LoadUserQuests(const Json& quests)
{
    const Json& data = json::Member(quests, "data");
    // An array passes this test as well as an object. It has no ids to visit, so an empty array
    // clears the current quests, whereas a missing member leaves them untouched.
    if (json::Member(data, "current").is_structured()) {
        LoadCurrentQuests(json::Member(data, "current"));
        // Without a "discard" value the time is the present moment, which leaves nothing to wait
        // for.
        const DateTime now = Time::UtcNow();
        mQuestCollectionCurrent.SetDiscardTime(Profile::HasValue(data, "discard") ? now.Date().AddHours(kDiscardHour)
                                                                                  : now);
    }
    if (Profile::HasValue(data, "daily"))
        LoadDailyQuests(json::Member(data, "daily"));
    if (Profile::HasValue(data, "weekly"))
        LoadWeeklyQuests(json::Member(data, "weekly"));
}

void QuestManager::LoadCurrentQuests(const Json& progressById)
{
    Reload(mQuestCollectionCurrent, progressById);
}

void QuestManager::LoadDailyQuests(const Json& progressById)
{
    Reload(mQuestCollectionDaily, progressById);
}

void QuestManager::LoadWeeklyQuests(const Json& progressById)
{
    Reload(mQuestCollectionWeekly, progressById);
}

std::optional<SQL::Quests> QuestManager::GetQuest(int id)
{
    return SQLiteService::QueryFirst<SQL::Quests>("SELECT * FROM quests WHERE id = ?;", {id});
}

void QuestManager::_GoToQuests(const std::string& /*name*/)
{
    // The name is there only to fit the signature of a popup's button handler. An overlay that
    // already shows the quests is left alone.
    if (UIMan::self->OverlayState() != UIMan::kState::Quest)
        UIMan::self->SetOverlayState(UIMan::kState::Quest, -1, -1);
}
