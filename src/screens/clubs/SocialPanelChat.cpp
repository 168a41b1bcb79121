// The club chat: one row per published message, the marker of the first unseen one, and sending a line.

#include "screens/clubs/SocialPanel.h"

#include "content/design/GameValues.h"
#include "metrics/MetricsManager.h"
#include "online/MessageClient.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/ClubTexts.h"
#include "ui/Gfx.h"
#include "ui/text/TextFilters.h"

using namespace Screens;
using namespace ClubTexts;

// Draws the club's published messages as rows of a list and hands typed lines to the message
// client. _PlayInitMessages drops the rows past the end of the history, then walks the messages
// and creates, refills or merely re-dates the row named after each index. mChatLines remembers
// what each row last showed and runs parallel to the messages, so it has to be resized and cleared
// together with the rows. Ages use at most two units: 7384 seconds read as 2 hours 3 minutes, and
// 88200 as 1 day, since zero hours are left out there.
std::string SocialPanel::ChatAgeText(TimeSpan age)
{
    const auto seconds = static_cast<std::int64_t>(age.TotalSeconds());
    constexpr std::int64_t kMinute = 60;
    constexpr std::int64_t kHour = 60 * kMinute;
    constexpr std::int64_t kDay = 24 * kHour;
    if (seconds < kMinute)
        return Format("{0}{1}", seconds, Tr(Str::Time_Unit_Seconds));
    if (seconds < kHour)
        return Format("{0}{1}", seconds / kMinute, Tr(Str::Time_Unit_Minutes));
    if (seconds < kDay)
        return Format("{0}{1} {2}{3}", seconds / kHour, Tr(Str::Time_Unit_Hours), seconds % kHour / kMinute,
                      Tr(Str::Time_Unit_Minutes));
    if (const std::int64_t hours = seconds % kDay / kHour; hours >= 1)
        return Format("{0}{1} {2}{3}", seconds / kDay, Tr(Str::Time_Unit_Days), hours, Tr(Str::Time_Unit_Hours));
    return Format("{0}{1}", seconds / kDay, Tr(Str::Time_Unit_Days));
}

void SocialPanel::_ChatMessageTimeString(const UIElement& timeText, std::int64_t timestamp) const
{
    timeText.SetText(ChatAgeText(Time::UtcNow() - _UnixTimeStampToDateTime(timestamp)));
}

void SocialPanel::_PlayInitMessages()
{
    if (!MessageClient::self)
        return;
    const UIElement content = mPlayRT["Social/Chat/Scroll/Viewport/Content"];
    const UIElement rowTemplate = content["0"];
    const UIElement rows = content["GLG"];
    const UIElement marker = rows["NewMsgs"];
    rowTemplate.Hide();
    // Before the first fill the marker has no place, so it stays hidden unless a last seen message
    // turns up below.
    if (!mIsChatInit)
        marker.Hide();

    const std::vector<GuildMessage> messages = MessageClient::self->PublishedMsgs();
    // Rows of messages that are no longer published, all of them once the history is gone.
    _DropUnpublishedRows(rows, messages.size());
    // Added entries start empty and so differ from any line, which makes the loop fill their rows.
    mChatLines.resize(messages.size());
    // This return comes before mIsChatInit is set, so an empty history does not use up the opening
    // fill.
    if (messages.empty())
        return;

    const std::optional<GuildMessage>& lastSeen = Account().LastMessage();
    // The marker waits at the end while the rows take their places from the top, in the order of the messages.
    marker->SetAsLastSibling();
    int placed = 0;
    std::optional<int> markerIndex;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const GuildMessage& message = messages[i];
        // When the last seen message is also the newest, nothing unseen follows it and the marker
        // gets no place.
        const bool isLastSeen = lastSeen && message == *lastSeen && i + 1 != messages.size();
        const std::string name = std::to_string(i);
        UIElement row = rows.Optional(name);
        std::optional<ChatLine>& shown = mChatLines[i];
        if (Account().GetGuildMember(message.mSender)) {
            // A pulled history may shift the messages, so a row is filled anew whenever it showed another.
            ChatLine line = _ChatLineOf(message);
            // The comparison covers the sender's name, icon and VIP state and the filter's
            // readiness too, so a change in one of these also redraws the row.
            if (!row || shown != line) {
                if (!row)
                    row = rowTemplate.Copy(name, rows);
                _FillMessageRow(row, message);
                shown = std::move(line);
            } else {
                // The age is worked out at the moment of the call, so even an unchanged row needs
                // its time written again.
                _ChatMessageTimeString(row["Container/Time"], message.mTimestamp);
            }
            row->SetSiblingIndex(placed++);
        } else {
            // The message that this row showed has moved on; one of an unknown sender shows nowhere.
            row.Destroy();
            shown.reset();
        }
        // Taken after the row has its place: if the third of five messages was the last seen,
        // placed is 3 and the marker lands between the third and fourth rows.
        if (isLastSeen)
            markerIndex = placed;
    }
    if (markerIndex) {
        marker->SetSiblingIndex(*markerIndex);
        // While the play view is open after the first fill, the marker is moved but not brought up
        // again.
        if (!mIsChatInit || mTabIndex != kViewPlay)
            marker.Show();
    }
    mMessageCount = static_cast<int>(messages.size());
    mIsChatInit = true;
}

void SocialPanel::_DropUnpublishedRows(const UIElement& rows, std::size_t published)
{
    for (Node* child : rows->Children()) {
        const auto position = ParseNumber<std::size_t>(child->Name());
        // Lobby entries may lie under the same parent, so a number as a name does not prove a chat
        // row; the node itself is compared.
        const bool isLobby =
            std::ranges::any_of(mLobbyTs, [child](const auto& lobby) { return lobby.second.GetNode().Get() == child; });
        if (position && *position >= published && !isLobby)
            child->Destroy();
    }
}

// The sender must be a current member, because the lookup is dereferenced unchecked;
// _PlayInitMessages tests that first.
SocialPanel::ChatLine SocialPanel::_ChatLineOf(const GuildMessage& message) const
{
    const UserData::GuildMember& member = *Account().GetGuildMember(message.mSender);
    return {.message = message,
            .sender = member.mUsername,
            .icon = member.mIconID,
            .vip = member.mAccountVip != 0,
            .own = member.mUsername == GameValues::self->Username(),
            .screened = mChatFilter && mChatFilter->IsReady()};
}

// Like _ChatLineOf, this relies on the caller having found the sender among the members. What it
// draws from the member must also be part of ChatLine, or a change to it would not refill the row.
void SocialPanel::_FillMessageRow(const UIElement& row, const GuildMessage& message)
{
    const UserData::GuildMember* member = Account().GetGuildMember(message.mSender);
    const UIElement container = row["Container"];
    // Without a filter object the row shows dashes instead of the unscreened text.
    ShowTheirWords(container["Text"], mChatFilter ? mChatFilter->Filter(message.mContents) : "---");
    _ChatMessageTimeString(container["Time"], message.mTimestamp);
    const bool own = member->mUsername == GameValues::self->Username();
    container["BG0"].Show(!own);
    container["BG1"].Show(own);
    ShowTheirWords(container["Name"], member->mUsername);
    container["Image"].SetSprite(AccountIcon(member->mIconID));
    container["Image/Border"].SetSprite(member->mAccountVip != 0 ? VipFrame() : Gfx::Load<Sprite>("Kit/ring"));
}

// Init hooks this to the chat's keyboard button. A line that cannot be sent is dropped and not
// counted.
void SocialPanel::_OnChatEndEdit(const std::string& text)
{
    if (!MessageClient::self || !MessageClient::self->CanSend())
        return;
    MessageClient::self->SendGuildMsg(text);
    ++SessionMetrics().mClubMessagesSent;
}

// Resets the list to its state before the first fill. The marker node survives because
// _PlayInitMessages looks it up on its next run, while the lobby entries go with the rows, so
// their handles in mLobbyTs are forgotten as well.
void SocialPanel::ClearChat()
{
    const UIElement rows = mPlayRT["Social/Chat/Scroll/Viewport/Content/GLG"];
    for (Node* child : rows->Children()) {
        if (child->Name() != "NewMsgs")
            child->Destroy();
    }
    mLobbyTs.clear();
    mChatLines.clear();
    mIsChatInit = false;
}
