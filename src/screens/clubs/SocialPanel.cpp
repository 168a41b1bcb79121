/*
 * Holds the parts of the club screen that work without its views: the shared lobby record, the
 * intake of news, and the arithmetic of club levels and play hours. News reaches
 * MatchMakerChanged, directly or through NotifyOverlay, which mostly updates the lobby record and
 * raises flags instead of redrawing. The lobby record is created on first use and guards each
 * access with its own lock.
 */
#include "screens/clubs/SocialPanel.h"

#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "online/WebAPI.h"
#include "profile/UserData.h"
#include "ui/UIMan.h"

#include <algorithm>
#include <numeric>

bool SocialPanel::LobbyData::IsInLobby() const
{
    // The mutex is not recursive, so no method of this class may call another locking one while it
    // holds the lock. Two calls in a row are not one atomic step.
    const std::scoped_lock lock(mLock);
    return mIsInLobby;
}

void SocialPanel::LobbyData::SetIsInLobby(bool inLobby)
{
    const std::scoped_lock lock(mLock);
    mIsInLobby = inLobby;
}

bool SocialPanel::LobbyData::IsLobbyOwner() const
{
    const std::scoped_lock lock(mLock);
    return mIsLobbyOwner;
}

void SocialPanel::LobbyData::SetIsLobbyOwner(bool owner)
{
    const std::scoped_lock lock(mLock);
    mIsLobbyOwner = owner;
}

int SocialPanel::LobbyData::LobbyMemberCount() const
{
    const std::scoped_lock lock(mLock);
    return mLobbyMemberCount;
}

void SocialPanel::LobbyData::MemberNumberChange(int delta)
{
    const std::scoped_lock lock(mLock);
    // Stops at zero, so more departures than arrivals cannot make the count negative.
    mLobbyMemberCount = std::max(mLobbyMemberCount + delta, 0);
}

void SocialPanel::LobbyData::AddPlayerName(const std::string& name)
{
    const std::scoped_lock lock(mLock);
    // An empty name marks a free seat. RemovePlayerName therefore clears its slot and leaves the
    // other players where they sit.
    if (auto* const seat = std::ranges::find(mPlayerNames, ""); seat != mPlayerNames.end())
        *seat = name;
}

void SocialPanel::LobbyData::RemovePlayerName(int slot)
{
    const std::scoped_lock lock(mLock);
    if (slot >= 0 && slot < kSeats)
        mPlayerNames[slot].clear();
}

void SocialPanel::InitData()
{
    if (!mLobbyData)
        mLobbyData = std::make_unique<LobbyData>();
}

SocialPanel::LobbyData& SocialPanel::Data()
{
    InitData();
    return *mLobbyData;
}

void SocialPanel::NotifyOverlay(int kind)
{
    // The cast gives null when another kind of panel is the overlay, and the news then goes no
    // further.
    if (auto* screen = UIMan::self ? dynamic_cast<SocialPanel*>(UIMan::self->OverlayPanel()) : nullptr)
        screen->MatchMakerChanged(kind);
}

void SocialPanel::MatchMakerChanged(int kind)
{
    mIsMatchMakerChanged = true;
    // The order of the cases matters because some fall through: a kick is logged, then asks for a
    // redraw of the Play view like a departure, then clears the lobby flag. Auction news is the
    // exception that acts at once.
    switch (kind) {
    case kMatchMakerLobby:
        Data().SetIsInLobby(true);
        Data().SetIsLobbyOwner(MatchmakerClient::self->IsLobbyOwner());
        break;
    case kMatchMakerLobbyKicked: Log::Warning("LOBBY KICKED"); [[fallthrough]];
    case kMatchMakerLobbyLeft: mIsUpdatingPlay = true; [[fallthrough]];
    case kMatchMakerLobbyGone: Data().SetIsInLobby(false); break;
    case kMatchMakerLobbyListChanged:
        Log::Info(Format("Number of lobbies: {0}", MessageClient::self->LobbyCount()));
        [[fallthrough]];
    case kMatchMakerLobbyUpdate: mIsUpdatingPlay = true; break;
    case kMatchMakerJoinedGuild: mIsForceIntoPlay = mShouldClearChat = mIsUpdatingGuild = true; break;
    case kMatchMakerUpdateGuild: mIsUpdatingGuild = true; break;
    case kMatchMakerOnlineChanged: mIsUpdatingPlay = mIsUpdatingGuild = true; break;
    case kAuctionUpdate: _AuctionUpdate(); break;
    case kMatchMakerJoinedLobby:
        Data().SetIsInLobby(true);
        mIsUpdatingPlay = true;
        break;
    default: break;
    }
}

void SocialPanel::LobbyAddPlayerName(const std::string& name)
{
    Data().AddPlayerName(name);
    mIsMatchMakerChanged = true;
}

void SocialPanel::LobbyMemberCount(int delta)
{
    Data().MemberNumberChange(delta);
}

// The member limit is not passed in but derived from the rank, which is the club VIP level.
SocialPanel::Guild::Guild(std::string id, std::string name, int members, int rank, int tier, int joinMode, int langId,
                          int playtimeIndex)
    : mId(std::move(id)), mName(std::move(name)), mMembers(members), mMaxMembers(MemberCapacity(rank)), mRank(rank),
      mTier(tier), mJoinMode(joinMode), mLangID(langId), mPlaytimeIndex(playtimeIndex)
{
}

int SocialPanel::MemberCapacity(int clubVipLevel)
{
    // Places that each of the levels 1 to 9 adds; higher levels add none.
    constexpr std::array kAdded{2, 2, 2, 2, 2, 2, 3, 5, 5};
    constexpr int kBase = 25;
    const int reached = std::clamp(clubVipLevel, 0, static_cast<int>(kAdded.size()));
    // Level 7 gives 25 + 6 * 2 + 3 = 40; level 9 and beyond give 50, and a level below 1 gives 25.
    return kBase + std::accumulate(kAdded.begin(), kAdded.begin() + reached, 0);
}

int SocialPanel::ClubVipLevel(std::int64_t vipPoints)
{
    const auto& thresholds = UserData::mGuildVIPlvls;
    // The position of the first threshold above the points equals the number of thresholds
    // reached, provided the table rises. With thresholds 100, 200 and 300, both 200 and 250 points
    // give level 2.
    const auto first = std::ranges::find_if(thresholds, [vipPoints](int at) { return at > vipPoints; });
    return static_cast<int>(first - thresholds.begin());
}

namespace {

constexpr int kHoursADay = 24;

// Corrects by one day at most, which suffices for an hour of 0 to 23 and an offset under a day: 25
// becomes 1 and -4 becomes 20.
int WrapHour(int hour)
{
    return hour < 0 ? hour + kHoursADay : hour >= kHoursADay ? hour - kHoursADay : hour;
}

/// The whole hours of the device's offset from UTC, its minutes dropped toward zero.
int OffsetHours()
{
    // An offset of 5:30 counts as 5, and one of -3:30 as -3.
    return static_cast<int>(Time::UtcOffset().TotalHours());
}

} // namespace

int SocialPanel::LocalHour(int utcHour)
{
    return WrapHour(utcHour + OffsetHours());
}

int SocialPanel::UtcHour(int localHour)
{
    // Takes away the same whole hours that LocalHour adds, so an hour of 0 to 23 survives the trip
    // there and back while the offset stays the same.
    return WrapHour(localHour - OffsetHours());
}

int SocialPanel::DeviceLanguageId()
{
    return WebAPI::DeviceLanguageId();
}

DateTime SocialPanel::_UnixTimeStampToDateTime(std::int64_t seconds)
{
    return DateTime::FromUnixSeconds(static_cast<double>(seconds));
}
