// The club chat, and the queues of which FrameUpdate takes one item each per frame.

#include "online/MessageClient.h"

#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "online/Shortcuts.h"
#include "online/WebAPI.h"
#include "online/wire/Protocols.h"
#include "screens/clubs/SocialPanel.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

using namespace Protocols::MessageServer;
using LocaleIds::kStrings;
using Online::Account;
using kMsgType = EventMessage::kMsgType;

namespace {

// Seconds between two pulls of the chat history, counted from the request and not from its answer:
// a pull made at 300 s that fails at 302 s is repeated after 420 s.
constexpr float kHistoryPullInterval = 120.0f;

// Moves the front item out and shortens the queue by one, so callers handle one item per call. An
// empty queue gives nullopt and stays as it is.
template <class T>
std::optional<T> TakeOldest(std::deque<T>& queue)
{
    if (queue.empty())
        return std::nullopt;
    std::optional<T> oldest(std::move(queue.front()));
    queue.pop_front();
    return oldest;
}

void OpenOverlay(UIMan::kState state)
{
    if (UIMan::self->OverlayState() != state)
        UIMan::self->SetOverlayState(state);
}

} // namespace

// Tests the two conditions under which SendGuildMsg would throw whatever the text is. An empty
// text is not covered here and still throws there.
bool MessageClient::CanSend() const
{
    return Locked(mReady) && Online::IsInClub();
}

// All three checks come before the request, so a call that throws has neither sent nor queued
// anything.
void MessageClient::SendGuildMsg(const std::string& text)
{
    const auto lock = Lock();
    if (!mReady)
        throw ClientException("Message client not in valid state to send a message");
    if (!Online::IsInClub())
        throw ClientException("Attempted to send guild message when not a member of a guild");
    if (text.empty())
        throw ClientException("Attempted to invalid send guild contents");
    // The text enters the chat when the server publishes it back.
    SendRequest(Message(CL_GUILD_MSG).WriteString(text), std::bind_front(&MessageClient::Handle_GuildMsg, this));
    // The reply carries an id or an error but not the text, so the text waits here.
    // Handle_GuildMsg pairs replies with texts purely by order, which is why each request sent
    // must add exactly one entry.
    mPendingGuildMsgs.push_back(text);
}

void MessageClient::Handle_GuildMsg(std::uint8_t code, Message& message)
{
    // One variable serves both layouts: an accepted message is answered with a variable-length id,
    // a refused one with a single error byte.
    const std::uint64_t idOrError = code == SV_OK ? message.ReadVarUlong() : message.ReadByte();
    message.FinishReading();
    // The message is only a reference, so it is read to its end first; the deferred part works on
    // copies of the code and the number.
    Defer([=, this] {
        // The chat may have been cleared since the text was sent.
        std::string text = TakeOldest(mPendingGuildMsgs).value_or("");
        // The text has left the queue in either case. With "a" refused and "b" accepted, the first
        // reply discards "a" and the second stores "b" under its id; keeping "a" would shift every
        // later pair by one.
        if (code == SV_OK) {
            mGuildMsgDict[idOrError] = std::move(text);
            return;
        }
        Log::Error(Format("MessageClient: GuildMsg Error: {0}", idOrError));
        Online::ShowError(kStrings::Message_SendFailed);
    });
}

// Merges the pulled history into the messages that arrived live, and counts how many lines follow
// the last one the account has seen.
void MessageClient::_OnGuildMessagesWeb(const WebRequest& request)
{
    const auto lock = Lock();
    if (!request.IsOK()) {
        // Lets UpdateClub ask again, though not before its pull interval has run out.
        mHasHistory = false;
        return Log::Warning(Format("Guild Messages Web failed: Code {0}", request.Code()));
    }

    const Json& history = request.GetJSONData();
    const std::optional<GuildMessage> lastSeen = Account()->LastMessage();
    // Copied before the loop, so that a history line is compared only with what was there
    // beforehand. Two equal lines within the history are therefore both kept.
    const std::vector<GuildMessage> live = mPublishedMsgs;
    std::size_t unread = 0;
    // The history comes newest first.
    for (std::size_t i = history.is_array() ? history.size() : 0; i-- > 0;) {
        const GuildMessage line{json::ULong(history[i], "user_id"), json::String(history[i], "message"),
                                json::Long(history[i], "timestamp")};
        // Going from oldest to newest, the count restarts at the last seen line: with five lines
        // of which the third was seen last, it runs 1, 2, 0, 1, 2 and ends at 2. If that line is
        // absent, or nothing was seen yet, the whole history counts as unread.
        unread = line == lastSeen ? 0 : unread + 1;
        if (std::ranges::find(live, line) == live.end())
            mPublishedMsgs.push_back(line);
    }
    mNewMsgs = SaturateTo<std::uint8_t>(static_cast<double>(unread));
    mHasNewMsg = true;
}

// Sorts the stored list itself, then returns a copy that the caller can walk without holding the
// lock.
std::vector<GuildMessage> MessageClient::PublishedMsgs()
{
    const auto lock = Lock();
    SortPubMsgs();
    return mPublishedMsgs;
}

// PublishedMsgs calls this with the lock already held, so Lock() has to allow the same thread to
// enter twice.
void MessageClient::SortPubMsgs()
{
    const auto lock = Lock();
    // Stable, so messages with the same timestamp keep the order in which they were added.
    std::ranges::stable_sort(mPublishedMsgs, {}, &GuildMessage::mTimestamp);
}

// Gives the back of the list as it stands. It does not sort, so after a history merge the order is
// by time only once SortPubMsgs has run.
std::optional<GuildMessage> MessageClient::LastMsg() const
{
    const auto lock = Lock();
    return mPublishedMsgs.empty() ? std::nullopt : std::optional(mPublishedMsgs.back());
}

void MessageClient::ClearGuildMessages()
{
    const auto lock = Lock();
    mPublishedMsgs.clear();
    mPendingGuildMsgs.clear();
    // Together with the zeroed pull time this makes the next UpdateClub fetch the history without
    // waiting out the interval.
    mHasHistory = false;
    mNextGuildMsgPull = 0;
}

void MessageClient::SetHasNewMessages(bool hasNew)
{
    const auto lock = Lock();
    mHasNewMsg = hasNew;
}

void MessageClient::SetNewMessages(std::uint8_t count)
{
    const auto lock = Lock();
    mNewMsgs = count;
}

// Counts only the lobbies that still have room for another player; full ones are left out.
int MessageClient::LobbyCount() const
{
    const auto lock = Lock();
    return static_cast<int>(std::ranges::count_if(
        mLobbies, [](const auto& entry) { return entry.second.mPlayers.size() < Protocols::Common::LOBBY_MAX; }));
}

void MessageClient::SetSocialPanel(SocialPanel* panel)
{
    mUI = panel;
}

void MessageClient::UpdateClub()
{
    const auto now = static_cast<float>(Time::Real());
    if (!GameValues::self->m_IsCoppaRestricted && !mHasHistory && now > mNextGuildMsgPull) {
        WebAPI::self->GuildGetMessages(Guard(this, &MessageClient::_OnGuildMessagesWeb));
        // Set when the request is made rather than when it is answered, or each following frame
        // would queue another pull.
        mHasHistory = true;
        mNextGuildMsgPull = now + kHistoryPullInterval;
    }
    // Club events change the member list, so they stay queued until it is there; until then each
    // call asks for the list instead.
    if (Account()->HasMemberList())
        _ProcessPendingGuildEventMessage();
    else
        Account()->PullMemberList();
}

void MessageClient::_ProcessPendingGuildEventMessage()
{
    const std::optional<GuildEventMessage> event = TakeOldest(mPendingGuildEventMsgs);
    if (!event)
        return;
    // Any type other than Rank and Leave is taken as a member to add, so a new event type needs
    // its own branch here.
    if (event->mType == kMsgType::Rank)
        Account()->ChangeGuildMemberRank(event->mAccountID, event->mRank);
    else if (event->mType == kMsgType::Leave)
        Account()->RemoveGuildMember(event->mAccountID);
    else
        Account()->AddGuildMember(event->mAccountID, event->mIconID, event->mRank, event->mUsername, event->mAccountVip,
                                  event->mGuildVip, event->mLastCheckin);
    SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerUpdateGuild);
}

void MessageClient::_ProcessPendingAuctionEventMessage()
{
    const std::optional<AuctionEventMessage> event = TakeOldest(mPendingAuctionEventMsgs);
    if (!event)
        return;
    if (event->mType == kMsgType::AuctionEnd)
        Account()->AuctionEnded(event->mAuctionId, event->mWinnerId, event->mQuantity);
    else if (event->mType == kMsgType::AuctionUpdate)
        Account()->UpdateAuction(event->mAuctionId, event->mQuantity);
    else
        Account()->AddAuction(event->mAuctionId, event->mAccountID, event->mHeroId, event->mQuantity, 0,
                              event->mExpiration);
    SocialPanel::NotifyOverlay(SocialPanel::kMatchMakerUpdateGuild);
}

void MessageClient::DrainQueues()
{
    // Leaves before anything is taken, so the queued items survive a content reload and are
    // handled once the account is back.
    if (!Online::Account())
        return;
    _ProcessPendingAuctionEventMessage();
    if (const auto grant = TakeOldest(mAdjustmentQueue))
        _CreateAdjustmentToast(grant->mResource, grant->mAmount);
    if (const auto tickets = TakeOldest(mTicketsQueue))
        _CreateTicketsPopup(*tickets);
    // A single slot rather than a queue; the exchange empties it, so one expiry is applied once.
    if (const auto seasonEnd = std::exchange(mSeasonExpiry, std::nullopt))
        Account()->SetGuildSeasonTimer(*seasonEnd);
}

void MessageClient::_CreateAdjustmentToast(const std::string& resource, double amount)
{
    // The sign only picks the wording, and the text shows the absolute amount: -50 reads as a
    // removal of 50.
    const kStrings text = amount < 0 ? kStrings::Toast_AdminRemove : kStrings::Toast_AdminAdd;
    ToastOperation(Locale::self->GetString(text, std::abs(amount), resource),
                   Gfx::Load<Sprite>("UI/Sprites/QuorvaneFavicon"))
        .Execute();
}

void MessageClient::_CreateTicketsPopup(int amount)
{
    if (UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Menu))
        return;
    // Queued with the reward cards, so that a grant shown at the same moment (the calendar's, a chest's) is tapped
    // away before the ticket card comes up, rather than the two showing together.
    const Ref<UIPopup> popup = UIPopup::Load("ChestTickets", UIPopup::kPopupType::Rewards);
    popup->SetText(Locale::self->GetString(kStrings::Chest_DailyTickets), "Title");
    popup->SetText(std::to_string(amount), "RewardText");
    popup->SetIgnoreTime(1.0f);
}

void MessageClient::_GoToQuests(const std::string& /*buttonName*/)
{
    OpenOverlay(UIMan::kState::Quest);
}

void MessageClient::_GoToAchievements(const std::string& /*buttonName*/)
{
    OpenOverlay(UIMan::kState::Achievement);
}
