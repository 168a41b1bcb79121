/*
 * Turns single game events into the totals, lists and open intervals of the record, and works out
 * averages and extremes from them. Lobby stays and matches are measured from a start to its end,
 * and unfinished ones do not enter the averages. Ties go to the entry that comes first in the
 * tally.
 */
#include "metrics/MetricsData.h"

#include "profile/ProfileSupport.h"

#include <algorithm>
#include <numeric>

namespace {

// The graded chests come in triples: cool, super, luxury.
constexpr int kFirstGradedChest = 11;
// The range of 15 ids makes five whole triples, which the remainder in CasesPurchased relies on.
constexpr int kLastGradedChest = 25;

// Looks up without inserting, so reading an unknown id cannot make an empty tally non-empty.
int CountOf(const MetricsData::Tally& tally, int id)
{
    const int* count = FindValue(tally, id);
    return count ? *count : 0;
}

/// The first entry with the highest count above 0; (0, 0) when there is none.
std::pair<int, int> Highest(const MetricsData::Tally& tally)
{
    std::pair<int, int> best;
    for (const auto& entry : tally) {
        if (entry.second > best.second)
            best = entry;
    }
    return best;
}

/// -1 for an empty list.
template <class Sum, class Value>
Sum Mean(const std::vector<Value>& values)
{
    // The sum is kept in Sum from the start, so int values add up in 64 bits. With an integer Sum
    // the fraction is cut off: 10 and 15 give 12.
    return values.empty() ? -1 : std::accumulate(values.begin(), values.end(), Sum{}) / static_cast<Sum>(values.size());
}

} // namespace

void MetricsData::MultiplayerItemReward(int id, int count)
{
    int& received = mMultiplayerItemRewards[id];
    received = Profile::Add(received, count);
}

void MetricsData::CasesPurchased(int id, int count)
{
    const std::array grades{&mCoolCasesPurchased, &mSuperCasesPurchased, &mLuxuryCasesPurchased};
    // Id 11 gives index 0, cool; 12 gives super, 13 luxury, and 14 is cool again. Ids outside the
    // range are not counted here.
    if (id >= kFirstGradedChest && id <= kLastGradedChest)
        *grades[(id - kFirstGradedChest) % grades.size()] += count;
}

void MetricsData::ExceptionOccured(const std::string& logString)
{
    mTimeLatestException = Time::UtcNow();
    mLatestExpectionStr = logString;
    // The old count is tested, so only the first exception fills both the first and the latest
    // fields; later ones change the latest alone.
    if (mNumberOfExceptions++ == 0) {
        mTimeFirstException = mTimeLatestException;
        mFirstExpectionStr = logString;
    }
}

void MetricsData::PlayerLobbyEvent(bool isStart)
{
    const DateTime now = Time::UtcNow();
    if (isStart) {
        // A second start without an end replaces the open stay, whose time is then not recorded.
        mCurrentLobby = LobbyTime{now, {}, 0};
    } else if (const auto stay = std::exchange(mCurrentLobby, std::nullopt)) {
        mPastPlayerLobbyTimes.push_back(
            {stay->mLobbyStartTime, now, (now - stay->mLobbyStartTime).TotalMilliseconds()});
    }
}

void MetricsData::MetricsMultiplayerMatchEvent(bool isMultiplayerEnd)
{
    // A start during a match and an end outside one say nothing.
    if (isMultiplayerEnd != mInMultiplayerMatch)
        return;
    // Only a start outside a match or an end inside one gets this far, so the flag always flips.
    mInMultiplayerMatch = !isMultiplayerEnd;
    if (isMultiplayerEnd)
        mMultiplayerMatchTimes.push_back((Time::UtcNow() - mMultiplayerMatchStartTime).TotalMilliseconds());
    else
        mMultiplayerMatchStartTime = Time::UtcNow();
}

void MetricsData::MultiplayerStarted(int realPlayerCount)
{
    // 0 means that no count has been taken yet. Matches with 4, 2 and 3 real players leave 2.
    if (mMultiplayerMinRealPlayers == 0 || realPlayerCount < mMultiplayerMinRealPlayers)
        mMultiplayerMinRealPlayers = realPlayerCount;
}

void MetricsData::NewPlayerKicked(std::int64_t lastVerified, int ladderPoints)
{
    ++mNumberOfPlayersKicked;
    // Both lists grow together, so equal positions belong to the same kick.
    mKickedPlayersLastLoginTimes.push_back(lastVerified);
    mKickedPlayersPoints.push_back(ladderPoints);
}

void MetricsData::CreatedAuction(int heroID, int stoneCount)
{
    ++mAuctionsCreated;
    mAuctionTotalShardsPutUpForAuction += stoneCount;
    if (mAuctionFirstHeroAuctioned == 0)
        mAuctionFirstHeroAuctioned = heroID;
}

void MetricsData::BidOnLocalPlayerAuction(int stoneCount)
{
    mHighestBidOnPlayerAuction = std::max(mHighestBidOnPlayerAuction, stoneCount);
}

void MetricsData::BidOnOtherPlayerAuction(const std::string& id)
{
    // Only the first bid on an auction stores its id. Bids on A, B and A give two auctions and one
    // rebid.
    if (DidBidOnAuctionThisSession(id))
        ++mAuctionsRebid;
    else
        mAuctionsBidOn.push_back(id);
}

bool MetricsData::DidBidOnAuctionThisSession(const std::string& id) const
{
    return std::ranges::count(mAuctionsBidOn, id) > 0;
}

void MetricsData::SetupMostReceivedItem()
{
    std::tie(mMultiplayerMostReceivedItemID, mMultiplayerMostReceivedItemCount) = Highest(mMultiplayerItemRewards);
}

void MetricsData::SetupLeastReceivedItem()
{
    std::pair<int, int> least;
    for (const auto& entry : mMultiplayerItemRewards) {
        // A count of 0 in least means nothing has been picked yet. Counts of 5, 2 and 2 pick the
        // first item with 2.
        if (least.second == 0 || entry.second < least.second)
            least = entry;
    }
    std::tie(mMultiplayerLeastReceivedItemID, mMultiplayerLeastReceivedItemCount) = least;
}

int MetricsData::MultiplayerRewardChosenMostOften() const
{
    return Highest(mMultiplayerRewardChosen).first;
}

double MetricsData::GetAverageLobbyTime() const
{
    double total = 0;
    for (const LobbyTime& stay : mPastPlayerLobbyTimes)
        total += stay.mDuration;
    // Without a finished stay the answer is 0, not the -1 of the averages below.
    return mPastPlayerLobbyTimes.empty() ? 0 : total / static_cast<double>(mPastPlayerLobbyTimes.size());
}

double MetricsData::GetAverageMultiplayerMatchTime() const
{
    return Mean<double>(mMultiplayerMatchTimes);
}

std::int64_t MetricsData::GetAverageKickedPlayerLastCheckin() const
{
    return Mean<std::int64_t>(mKickedPlayersLastLoginTimes);
}

std::int64_t MetricsData::GetAverageKickedPlayerPoints() const
{
    return Mean<std::int64_t>(mKickedPlayersPoints);
}

int MetricsData::GetPowerupUseFromInventory(int id) const
{
    return CountOf(mPowerupsUsedFromInventory, id);
}

int MetricsData::GetPowerupUseFromBossAdds(int id) const
{
    return CountOf(mPowerupsUsedFromBossAd, id);
}

int MetricsData::GetWhaleAdsOffered(int id) const
{
    // An empty tally gives -1, but once it has an entry, an id that is not in it gives 0.
    return mWhaleAdsOffered.empty() ? -1 : CountOf(mWhaleAdsOffered, id);
}

int MetricsData::GetWhaleAdsRecieved(int id) const
{
    return mWhaleAdsReceived.empty() ? -1 : CountOf(mWhaleAdsReceived, id);
}
