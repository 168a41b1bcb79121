#include "online/WebAPI.h"

#include "app/LogManager.h"
#include "online/ClientWebRequest.h"
#include "online/MessageClient.h"
#include "online/Shortcuts.h"
#include "platform/Preferences.h"
#include "profile/RosterHero.h"

// A new report also replaces what a check-in in flight would bring back if it failed.

void WebAPI::UpdateGold(double gold)
{
    mUnsent.mSendGold = gold;
    for (CheckinData& sent : mUnconfirmed)
        sent.mSendGold = 0;
}

void WebAPI::SetRound(int round)
{
    mUnsent.mSendRound = round;
    for (CheckinData& sent : mUnconfirmed)
        sent.mSendRound = -1;
}

void WebAPI::UpdateHeroLevel(const RosterHero& hero)
{
    Report(&CheckinData::mSendHeroLevels, hero.Id(), hero.Level());
}

void WebAPI::NewAchievementQuantity(int achievementId, int quantity)
{
    Report(&CheckinData::mSendAchievements, achievementId, quantity);
}

void WebAPI::NewQuestQuantity(int questId, double quantity)
{
    Report(&CheckinData::mSendQuests, questId, quantity);
}

template <class Value>
void WebAPI::Report(OrderedMap<int, Value> CheckinData::*values, int id, Value value)
{
    (mUnsent.*values)[id] = value;
    for (CheckinData& sent : mUnconfirmed)
        (sent.*values).erase(id);
}

CheckinData WebAPI::UnconfirmedProgress() const
{
    CheckinData progress = mUnsent;
    for (const CheckinData& sent : mUnconfirmed)
        progress.FillFrom(sent);
    return progress;
}

void WebAPI::SendCheckin(CheckinCallback callback)
{
    LOG_CALL(Web);
    mCheckinSendTime = 0;
    const std::uint64_t save = _SaveGoldToSend();
    if (!mUnsent.Empty())
        _SendCheckin(callback ? std::move(callback) : _DefaultCheckinCallback, save);
    else if (callback)
        callback(nullptr);

    if (MessageClient::self)
        MessageClient::self->FlushLogs();
}

// The server is told the gold that the status save holds, and only once it is on disk: otherwise a kill after the
// check-in would start the next life with the older save's gold, below what the server has accepted. Coins still in
// the air come with a later check-in. The disk is left to a thread of its own, so that the frame does not wait for it.
std::uint64_t WebAPI::_SaveGoldToSend()
{
    if (!(mUnsent.mSendGold > 0) || !Online::Account() || GameValues::self->m_UserID == 0)
        return 0;
    const std::uint64_t save = Online::Account()->SaveStatusInBackground();
    mUnsent.mSendGold = Online::Account()->Gold();
    return save;
}

void WebAPI::_StartSavedCheckins()
{
    while (!mAwaitingSave.empty() && platform::Preferences::IsSaved(mAwaitingSave.front().save)) {
        Start(std::move(mAwaitingSave.front().checkin));
        mAwaitingSave.pop_front();
    }
}

void WebAPI::_SendCheckin(CheckinCallback callback, std::uint64_t save)
{
    LOG_INFO(Web, "{0} Gold, {1} Round, {2} Heroes, {3} Achievements, {4} Quests\n", mUnsent.mSendGold,
             mUnsent.mSendRound, mUnsent.mSendHeroLevels.size(), mUnsent.mSendAchievements.size(),
             mUnsent.mSendQuests.size());
    const auto sent = mUnconfirmed.insert(mUnconfirmed.end(), std::exchange(mUnsent, {}));
    // The request belongs to this object, so its callback cannot outlive it.
    mAwaitingSave.push_back(
        {save, MakeRequest("user-checkin", sent->Form(), [this, sent, callback](const WebRequest& request) {
             if (!request.IsOK())
                 mUnsent.FillFrom(*sent);
             mUnconfirmed.erase(sent);
             callback(&request);
         })});
    _StartSavedCheckins();
}

void WebAPI::_DefaultCheckinCallback(const WebRequest* request)
{
    if (!request->IsOK())
        LogManager::WarningFormat(LogTypes::Web, "Checkin failed: Code {0}, Message: {1}", request->Code(),
                                  request->ErrorMessage());
}

void WebAPI::SendPrestige(WebRequestCallback callback)
{
    SendCheckin([this, callback = std::move(callback)](const WebRequest* checkin) {
        if (!checkin || checkin->IsOK())
            Get(callback, "prestige");
        else if (callback)
            callback(*checkin);
    });
}
