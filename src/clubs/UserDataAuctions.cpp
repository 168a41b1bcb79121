// The account record's mirror of the club's auctions. The server runs them; these rules follow its events.

#include "profile/UserData.h"

#include "app/LocalNotificationManager.h"
#include "battle/flow/Player.h"
#include "clubs/AuctionsManager.h"
#include "content/design/GameValues.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "profile/QuestManager.h"
#include "profile/RewardPopups.h"
#include "profile/Roster.h"
#include "screens/clubs/SocialPanel.h"

#include <algorithm>
#include <tuple>

using Profile::Add;
using Profile::Negated;
using Quorvane::Auctions::AuctionsManager;

namespace {

// AuctionCreated hands this to the hours overload of SetAuctionCooldown: an auction created at
// 10:00 UTC holds back the next one until 16:30.
constexpr double kCreationCooldownHours = 6.5;

// One shared state stands behind all account records, so a const method of UserData that reads
// through here sees the changes of the others at once.
AuctionsManager& Auctions()
{
    return *AuctionsManager::self;
}

bool IsOwn(const Auction& auction)
{
    return auction.mUserId == GameValues::self->m_UserID;
}

bool IsBuyout(const Auction& auction, int bid)
{
    // The quantity is widened to 64 bits before it is multiplied, so a large one cannot overflow
    // an int. The match is exact: a bid above the buyout sum does not count as one.
    return bid == std::int64_t{auction.mQuantity} * UserData::kBuyoutFactor;
}

UserData::AuctionPtr FindListed(const std::string& id)
{
    const auto& list = Auctions().mAuctionList;
    const auto found = std::ranges::find(list, id, &Auction::mAuctionId);
    // The result is a share of the list's own record, so changes made through it show in the list.
    // It is null when the id is not listed.
    return found == list.end() ? nullptr : *found;
}

/// The list's record of an auction. The list's answer and the creation event may both bring the same one.
UserData::AuctionPtr List(Auction auction)
{
    // The first record of an id stays, and the fields of a later one are dropped. Active auctions
    // may share the listed record, and replacing it here would split the two.
    if (auto listed = FindListed(auction.mAuctionId))
        return listed;
    return Auctions().mAuctionList.emplace_back(std::make_shared<Auction>(std::move(auction)));
}

void AdvanceSoulstoneQuests(const Auction& won)
{
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(Quest::kCollectSoulstones, won.mQuantity, won.mHeroId);
}

void NotifyClubScreen()
{
    SocialPanel::NotifyOverlay(SocialPanel::kAuctionUpdate);
}

} // namespace

int UserData::AuctionPoints() const
{
    // The withheld proceeds are part of the total and are taken off here: with 120 points in all
    // and 20 withheld, the player has 100.
    return Add(Auctions().mAuctionPoints, Negated(Auctions().mAuctionPointsWithheld));
}

void UserData::ModifyAuctionPoints(int amount)
{
    // The event goes out before the total changes, so handlers get the old total and the change:
    // 40 and 5 when 40 points become 45. A change of zero raises nothing.
    if (amount != 0)
        sOnModifyAuctionPoints.Raise(*this, Auctions().mAuctionPoints, amount);
    Auctions().mAuctionPoints = Add(Auctions().mAuctionPoints, amount);
}

void UserData::AuctionReleasePoints()
{
    // The total already includes the withheld points, so clearing this number is enough to make
    // AuctionPoints count them. Adding them here as well would pay them twice.
    Auctions().mAuctionPointsWithheld = 0;
}

DateTime UserData::AuctionCooldown() const
{
    return Auctions().mAuctionCooldown;
}

void UserData::SetAuctionCooldown(DateTime until)
{
    // The hours overload and _SettleAuctions both come through here, which keeps the notification
    // on the same moment as the cooldown.
    LocalNotificationManager::self->Reschedule(until, LocalNotificationAndroid::kAuction);
    Auctions().mAuctionCooldown = until;
}

void UserData::SetAuctionCooldown(double hours)
{
    SetAuctionCooldown(Time::UtcNow().AddHours(hours));
}

OrderedMap<std::string, UserData::AuctionPtr>& UserData::ActiveAuctions()
{
    return Auctions().mActiveAuctions;
}

bool UserData::HasActiveAuction(const std::string& id) const
{
    return Auctions().mActiveAuctions.contains(id);
}

UserData::AuctionPtr UserData::GetActiveAuction(const std::string& id) const
{
    // A missing id gives null and adds no entry, which the map's index operator would do.
    const AuctionPtr* auction = FindValue(Auctions().mActiveAuctions, id);
    return auction ? *auction : nullptr;
}

UserData::AuctionPtr UserData::GetOwnedAuction() const
{
    // Null when the player has no auction running or waiting to be dismissed, because
    // RemoveActiveAuction clears the owned id along with the entry.
    return GetActiveAuction(Auctions().mOwnedAuctionId);
}

bool UserData::HasActionableAuctions() const
{
    return Auctions().mAuctionsRequiringAction > 0;
}

void UserData::IncrementAcionableAuctions(int i)
{
    // The count stops at zero, so taking off more than is there does no harm: 1 with a change of
    // -3 gives 0.
    Auctions().mAuctionsRequiringAction = std::max(Auctions().mAuctionsRequiringAction + i, 0);
}

void UserData::ClearAcionableAuctions()
{
    Auctions().mAuctionsRequiringAction = 0;
}

bool UserData::HasAuctions() const
{
    // This tells whether the list counts as fetched, not whether it has any entries. A failed
    // request, ClearAuctions and _SettleAuctions all lower the flag.
    return Auctions().mHasAuctionList;
}

void UserData::SetHasAuctions(bool requested)
{
    Auctions().mHasAuctionList = requested;
}

void UserData::GetAuctions()
{
    // The answer is handled later in _OnAuctionListWeb. The flag behind HasAuctions is left as it
    // was found, and a failed answer may lower it.
    WebAPI::self->AuctionList(Guard(this, &UserData::_OnAuctionListWeb));
}

void UserData::_OnAuctionListWeb(const WebRequest& request)
{
    if (request.IsOK()) {
        _PopulateAuctionList(request.GetJSONData());
        return;
    }
    Log::Warning(request.IsUnauthorized() ? "Auction List failed: unauthorized" : "Auction List failed");
    // Asking again would not change a refusal.
    if (!request.IsUnauthorized() && !request.IsForbidden() && !request.IsMissing())
        SetHasAuctions(false);
}

void UserData::_PopulateAuctionList(const Json& listData)
{
    // Rows are merged into the list and do not replace it. An auction that the answer leaves out
    // stays listed until AuctionEnded or ClearAuctions removes it.
    for (const Json& row : listData) {
        const std::string id = json::String(row, "id");
        if (id.empty())
            continue;
        // Asked again after a reconnection: a bid that the game did not hear of meanwhile is caught up with.
        if (const AuctionPtr known = FindListed(id)) {
            // Going through UpdateAuction gives the player's stones back if the higher bid beat
            // theirs. With 30 known, a row of 45 is passed on, while a row of 30 changes nothing
            // and saves nothing.
            if (const int bid = json::Int(row, "bid_quantity"); bid > known->mBidQuantity)
                UpdateAuction(id, bid);
            continue;
        }
        // An auction is new when the list kept from the last run does not have its id. With no
        // such list, every row is new.
        List({.mAuctionId = id,
              .mUserId = json::ULong(row, "user_id"),
              .mHeroId = json::Int(row, "hero_id"),
              .mQuantity = json::Int(row, "quantity"),
              .mBidQuantity = json::Int(row, "bid_quantity"),
              .mExpiration = json::Long(row, "expiry"),
              .mIsNew = std::ranges::count(Auctions().mOldAuctionList, id, &Auction::mAuctionId) == 0});
        // The lookup cannot give null here, since the auction was listed just above;
        // _AdoptOwnAuction relies on that.
        _AdoptOwnAuction(FindListed(id));
    }
}

// A game that died between the creation and its next save has forgotten the auction that the server runs for it.
void UserData::_AdoptOwnAuction(const AuctionPtr& listed)
{
    // The owned id has room for one auction. While the one it names is still active, even if it
    // has ended and waits to be dismissed, another is not adopted over it.
    if (!IsOwn(*listed) || HasActiveAuction(listed->mAuctionId) || GetOwnedAuction())
        return;
    listed->mIsNew = false;
    // The owner offers no stones, so the bid is zero and the list of stones empty. The last
    // argument keeps sOnAuctionBid from being raised.
    AddActiveAuction(listed, 0, {}, false);
    Auctions().mOwnedAuctionId = listed->mAuctionId;
    SaveStatus();
}

const std::vector<UserData::AuctionPtr>& UserData::AuctionList()
{
    // False sorts before true, so the negated flags put active auctions first and new ones next;
    // within each group the earliest expiry leads. An active one ending at 900 comes before a new
    // one ending at 500, and that before a plain one ending at 100. The shared list itself is
    // sorted, and the reference returned follows its later changes.
    std::ranges::stable_sort(Auctions().mAuctionList, {}, [this](const AuctionPtr& auction) {
        return std::tuple(!HasActiveAuction(auction->mAuctionId), !auction->mIsNew, auction->mExpiration);
    });
    return Auctions().mAuctionList;
}

bool UserData::_AddSoulstones(int heroId, int count)
{
    // A negative count takes stones away. If the roster lacks the hero nothing changes and the
    // result is false, which _WinAuction uses to hold back points and quest progress.
    RosterHero* hero = mPlayer->GetRoster()->GetHero(heroId);
    if (hero)
        hero->SetSoulStones(Add(hero->SoulStones(), count));
    return hero != nullptr;
}

void UserData::AuctionCreated(const Json& reward, int heroId, int quantity)
{
    SetRewardData(reward, kRewardSource::AuctionCreate, RewardPopups::kPlainChest, true);
    SetAuctionCooldown(kCreationCooldownHours);
    SessionMetrics().CreatedAuction(heroId, quantity);
    // The offered stones leave the roster as soon as the auction is created. _CloseOwnAuction
    // gives them back if nobody has bid.
    _AddSoulstones(heroId, -quantity);
}

void UserData::AddAuction(const std::string& auctionId, std::uint64_t userId, int heroId, int quantity, int bidQuantity,
                          std::int64_t expiration)
{
    // If the list's answer came first, its record is returned and the values given here are
    // ignored, the new mark among them.
    const AuctionPtr auction = List({.mAuctionId = auctionId,
                                     .mUserId = userId,
                                     .mHeroId = heroId,
                                     .mQuantity = quantity,
                                     .mBidQuantity = bidQuantity,
                                     .mExpiration = expiration,
                                     .mIsNew = true});
    if (IsOwn(*auction)) {
        // The player's own auction is no news to them, so it loses the mark and becomes active at
        // once.
        auction->mIsNew = false;
        AddActiveAuction(auction, 0, {}, false);
        Auctions().mOwnedAuctionId = auctionId;
        SaveStatus();
    }
    NotifyClubScreen();
    // Raised last, so that handlers find the auction listed, active and saved.
    if (IsOwn(*auction))
        sOnAuctionCreate.Raise(*this, auctionId, heroId, quantity);
}

void UserData::AuctionBidPlaced(const AuctionPtr& auction, int stones, const BidStones& bidStones)
{
    // The server took it as the highest bid, whether or not its news still comes.
    auction->mBidQuantity = std::max(auction->mBidQuantity, stones);
    QuestManager::self->CurrentQuests().IncrementQuestsOfType(Quest::kBidOnAuctions, 1);
    // This stores the stones in the auction's bids, from which UpdateAuction returns them. The
    // loop below takes the same amounts from the roster, so the two must stay in step.
    AddActiveAuction(auction, stones, bidStones, true);
    SessionMetrics().BidOnOtherPlayerAuction(auction->mAuctionId);
    for (const auto& [heroId, count] : bidStones)
        _AddSoulstones(heroId, -count);
    // Kept at once: a game that forgot the bid would not take its stones back when outbid.
    SaveStatus();
}

void UserData::AddActiveAuction(const AuctionPtr& auction, int bid, const BidStones& bidStones, bool myBid)
{
    // This replaces any record held under the id. After a bid on a listed auction, a copy restored
    // from the save gives way to the list's own record.
    Auctions().mActiveAuctions[auction->mAuctionId] = auction;
    int offered = 0;
    for (const auto& [heroId, count] : bidStones) {
        auction->AddBid(heroId, count);
        // A bid may mix heroes, so the buyout is judged by the sum: 20 stones of one hero and 10
        // of another are an offer of 30.
        offered += count;
    }
    auction->mLastBid = bid;
    if (myBid)
        sOnAuctionBid.Raise(*this, auction->mAuctionId, bidStones, IsBuyout(*auction, offered));
}

void UserData::UpdateAuction(const std::string& auctionId, int quantity)
{
    // The list decides whether the news counts: for an auction that is not listed, the active
    // record stays unchanged too.
    const AuctionPtr listed = FindListed(auctionId);
    if (!listed) {
        Log::Warning("Could not find auction id: " + auctionId);
        return;
    }
    listed->mBidQuantity = quantity;
    // An active auction that came from the status save is a record of its own.
    const AuctionPtr active = GetActiveAuction(auctionId);
    if (active)
        active->mBidQuantity = quantity;
    // Strictly less, because the news of the player's own bid carries the same amount. After a bid
    // of 30, news of 30 returns nothing, and news of 45 returns the stones. The player's own
    // auction has a last bid of 0, so any bid on it counts as needing attention; it holds no
    // stones, so the loop returns none.
    if (active && active->mLastBid < quantity) {
        IncrementAcionableAuctions(1);
        for (const Bid& bid : active->mBids) {
            Log::Info(Format("Returning {0} of Hero ID {1}", bid.mQuantity, bid.mHeroId));
            _AddSoulstones(bid.mHeroId, bid.mQuantity);
        }
        // mLastBid stays as it is, so a still higher bid counts as another action, but the emptied
        // bids keep the stones from being returned twice.
        active->ClearBids();
        if (IsOwn(*active))
            SessionMetrics().BidOnLocalPlayerAuction(quantity);
        // Kept at once, or the next run would give the same stones back again.
        SaveStatus();
    }
    NotifyClubScreen();
}

void UserData::AuctionEnded(const std::string& auctionId, std::uint64_t winnerId, int msgQuantity)
{
    // The entry stays active after the end, so that the player can still see the result;
    // RemoveActiveAuction takes it away.
    if (const AuctionPtr active = GetActiveAuction(auctionId)) {
        IncrementAcionableAuctions(1);
        if (winnerId == GameValues::self->m_UserID)
            _WinAuction(*active, msgQuantity);
        else
            ++SessionMetrics().mAuctionsLost;
        if (IsOwn(*active))
            _CloseOwnAuction(*active, msgQuantity);
        SaveStatus();
    } else if (SessionMetrics().DidBidOnAuctionThisSession(auctionId)) {
        ++SessionMetrics().mAuctionsLost;
    }
    // FindListed gives a pointer of its own, so the value compared is not an element that the
    // erase moves about. For an unlisted id it is null and matches no record.
    std::erase(Auctions().mAuctionList, FindListed(auctionId));
    NotifyClubScreen();
}

void UserData::_WinAuction(Auction& auction, int finalBid)
{
    MetricsData& metrics = SessionMetrics();
    auction.mIsWinner = true;
    ++metrics.mAuctionsWon;
    if (IsBuyout(auction, finalBid))
        ++metrics.mAuctionsBoughtOut;
    // Points, quest progress and the fragment count depend on the stones reaching a hero in the
    // roster. The win itself is marked and announced either way.
    if (_AddSoulstones(auction.mHeroId, auction.mQuantity)) {
        metrics.mHeroFragmentsEarned = Add(metrics.mHeroFragmentsEarned, auction.mQuantity);
        ModifyAuctionPoints(AuctionsManager::kPointsAuctionWin);
        AdvanceSoulstoneQuests(auction);
    }
    sOnAuctionClose.Raise(*this, auction.mAuctionId);
}

void UserData::_CloseOwnAuction(Auction& auction, int finalBid)
{
    // A final bid of zero keeps the highest bid heard of so far.
    if (finalBid > 0)
        auction.mBidQuantity = finalBid;
    if (auction.mBidQuantity > 0) {
        // Worked out in double, so a large bid cannot overflow an int in the product. A bid of 40
        // brings 200 points plus the bonus.
        const int points = ToInt(double{AuctionsManager::kPointsPerBid} * auction.mBidQuantity + kBonusPoints);
        ModifyAuctionPoints(points);
        // The points are in the total but held back by the same amount. If nothing was withheld
        // before, AuctionPoints stays where it was until the auction is dismissed.
        Auctions().mAuctionPointsWithheld = points;
    } else if (auction.mBidQuantity == 0) {
        // Nobody bid, so the stones taken in AuctionCreated go back to the roster.
        _AddSoulstones(auction.mHeroId, auction.mQuantity);
    }
    auction.mIsFinished = true;
    // This stops _SettleAuctions from working out the bid again at a later login.
    auction.mHasCalculatedBid = true;
}

void UserData::RemoveActiveAuction(const std::string& auctionId)
{
    // Held to the end, since the id may be the record's own.
    if (const AuctionPtr active = GetActiveAuction(auctionId)) {
        Auctions().mActiveAuctions.erase(active->mAuctionId);
        if (IsOwn(*active)) {
            Auctions().mOwnedAuctionId.clear();
            // Dismissing the player's own auction is what pays out its withheld points.
            AuctionReleasePoints();
        }
        SaveStatus();
    }
    NotifyClubScreen();
}

void UserData::ClearAuctions()
{
    for (const AuctionPtr& listed : Auctions().mAuctionList) {
        const AuctionPtr active = GetActiveAuction(listed->mAuctionId);
        // An active auction that shares the listed record is equal by nature and stays. A separate
        // record from the save goes when its bid differs from the list's.
        if (active && active->mBidQuantity != listed->mBidQuantity)
            Auctions().mActiveAuctions.erase(listed->mAuctionId);
    }
    Auctions().mAuctionList.clear();
    // With the old list gone too, every auction of the next answer counts as new.
    Auctions().mOldAuctionList.clear();
    SetHasAuctions(false);
}

void UserData::_RestoreAuctions(const GameSave::Status& status)
{
    Auctions().mAuctionPointsWithheld = status.mAuctionPointsWithheld;
    Auctions().mOldAuctionList = status.mAllAuctions;
    for (const Auction& auction : status.mActiveAuctions) {
        // An entry without an id could not be found again, so it is skipped and the stored value
        // deleted. The entries after it are still restored.
        if (auction.mAuctionId.empty()) {
            GameSave::Delete("mActiveAuctions");
            continue;
        }
        if (IsOwn(auction))
            Auctions().mOwnedAuctionId = auction.mAuctionId;
        // A record of its own, shared with no listed auction, which is why UpdateAuction writes a
        // bid to both.
        Auctions().mActiveAuctions[auction.mAuctionId] = std::make_shared<Auction>(auction);
    }
}

void UserData::_SettleAuctions(const Json& data, int savedPoints)
{
    // Marks an active auction as finished and won. For an id that is not active it marks nothing
    // and gives null.
    const auto finish = [this](const Json& id) {
        const AuctionPtr auction = GetActiveAuction(json::AsString(id).value_or(""));
        if (auction)
            auction->mIsWinner = auction->mIsFinished = true;
        return auction;
    };

    // The points gained while away that no win explains are the proceeds of the player's own auction. The server
    // tells each win once, at the first login after it, and every one of them brought its points.
    int proceeds = Add(Auctions().mAuctionPoints, Negated(savedPoints));
    const Json& wins = json::Array(data, "auctions");
    // Wins that are no longer active here count as well. If the total rose from 100 to 215 and
    // three wins are told, 15 of the 115 points are theirs and 100 are proceeds.
    proceeds = Add(proceeds, -AuctionsManager::kPointsAuctionWin * static_cast<int>(wins.size()));
    for (const Json& id : wins) {
        if (const AuctionPtr won = finish(id)) {
            AdvanceSoulstoneQuests(*won);
            sOnAuctionClose.Raise(*this, won->mAuctionId);
        }
    }
    // This must come before the check below, which looks at the finished mark.
    finish(json::Member(data, "user_auction"));

    if (const AuctionPtr own = GetOwnedAuction(); own && own->mIsFinished && !own->mHasCalculatedBid) {
        if (proceeds > 0)
            Auctions().mAuctionPointsWithheld = proceeds;
        // The reverse of the sum in _CloseOwnAuction: the bonus comes off and the rest is divided
        // by the points per bid. Proceeds smaller than the bonus give a bid of 0, not a negative
        // one.
        own->mBidQuantity = (std::max(proceeds, kBonusPoints) - kBonusPoints) / AuctionsManager::kPointsPerBid;
        own->mHasCalculatedBid = true;
    }

    // News missed while the game was away from the server: the club screen asks for the list again.
    SetHasAuctions(false);

    const bool hasCooldown = Profile::HasNumber(data, "auction_cooldown");
    // Without a cooldown from the server the current time is set, which ends any earlier cooldown
    // and moves its notification too.
    SetAuctionCooldown(hasCooldown ? _UnixTimeStampToDateTime(json::Long(data, "auction_cooldown")) : Time::UtcNow());
}
