// Club auctions of soulstones: a member of a club of VIP level 5 puts up soulstones of one hero, the others bid with
// soulstones of any of theirs, and when the auction ends the highest bidder has the stones and the owner points. The
// stones of the highest bid are held until it is outbid or wins. Members of the club whom nobody plays bid now and
// then, so that an auction moves even when its owner is alone.

#include "backend/Clubs.h"
#include "backend/Rewards.h"
#include "backend/Shared.h"
#include "backend/StoreMembers.h"
#include "backend/api/Topics.h"
#include "engine/core/Format.h"
#include "online/wire/Protocols.h"

namespace backend {
namespace {

namespace json = engine::json;
using namespace Protocols::MessageServer;

constexpr int kCreationClubVip = 5;
constexpr std::int64_t kDuration = 6 * 3600;
constexpr double kCooldownHours = 6.5;
constexpr int kBuyoutFactor = 10;
/// The end of an auction carries its final bid in one byte.
constexpr int kHighestBid = 255;
constexpr int kPointsPerBid = 5;
constexpr int kOwnerBonus = 10;
constexpr int kWinnerPoints = 5;
constexpr int kChestPrice = 50;
constexpr int kChestId = 70;
constexpr int kChestDraws = 3;
constexpr int kLeastParallelBids = 3;
/// Account VIP levels that allow one more running bid each.
constexpr std::array kParallelBidLevels{6, 10};
/// A simulated member outbids after this long without a bid, by the auctioned quantity, up to five times it.
constexpr std::int64_t kSimulatedPause = 20 * 60;
constexpr int kSimulatedCeilingFactor = 5;
constexpr std::uint32_t kSimulatedMember = Protocols::Common::INVALID_ACCOUNT;

constexpr const char* kRecord = "auctions";

bool IsSimulated(std::uint32_t bidder)
{
    return bidder == kSimulatedMember || Clubs::IsResident(bidder);
}

struct Auction {
    std::string id;
    int club = 0;
    std::uint32_t owner = 0;
    int hero = 0;
    int quantity = 0;
    int bid = 0;
    /// Who holds the highest bid: a player, or a simulated member (a resident, or none when the club has none).
    std::uint32_t bidder = kSimulatedMember;
    /// The soulstones of the highest bid, by hero, while a player holds it.
    std::map<int, int> held;
    std::int64_t expiry = 0;
    std::int64_t lastChange = 0;

    int Buyout() const { return std::min(quantity * kBuyoutFactor, kHighestBid); }
};

STORE_MEMBERS(Auction, id, club, owner, hero, quantity, bid, bidder, held, expiry, lastChange)

/// The running auctions, kept in the shared record.
class Auctions {
public:
    explicit Auctions(Realm& realm) : mRecord(realm, kRecord)
    {
        for (const Json& auction : json::Array(*mRecord, "running"))
            mRunning.push_back(auction.get<Auction>());
    }

    std::vector<Auction>& Running() { return mRunning; }

    Auction* Find(const std::string& id)
    {
        const auto found = std::ranges::find(mRunning, id, &Auction::id);
        return found == mRunning.end() ? nullptr : &*found;
    }

    std::string NextId()
    {
        const std::int64_t next = json::Long(*mRecord, "next", 1);
        (*mRecord)["next"] = next + 1;
        return engine::Format("A{0}", next);
    }

    void Save()
    {
        (*mRecord)["running"] = mRunning;
        mRecord.Save();
    }

private:
    Shared mRecord;
    std::vector<Auction> mRunning;
};

Json& Kept(Account& account)
{
    Json& kept = account.topics["auctions"];
    if (!kept.is_object())
        kept = Json::object();
    return kept;
}

using Send = std::function<void(std::uint32_t, Message)>;

/// Now, unless news of answered requests still wait: then behind them, so that an update of a bid goes before the
/// end that follows it and the outbid player is refused nothing.
Send InTurn(Realm& realm)
{
    return [&realm](std::uint32_t account, Message message) {
        if (realm.deferred.empty())
            realm.push(account, message);
        else
            realm.PushAfterAnswer(account, std::move(message));
    };
}

Send AfterAnswer(Realm& realm)
{
    return [&realm](std::uint32_t account, Message message) { realm.PushAfterAnswer(account, std::move(message)); };
}

void Tell(Realm& realm, int club, const Message& message, const Send& send)
{
    for (const std::uint32_t member : ClubMembers(realm, club))
        send(member, message);
}

Message Created(const Auction& auction)
{
    return std::move(Message(SV_AUCTION_CREATE)
                         .WriteVarUlong(auction.owner)
                         .WriteVarUlong(static_cast<std::uint64_t>(auction.hero))
                         .WriteVarUlong(static_cast<std::uint64_t>(auction.quantity))
                         .WriteString(auction.id)
                         .WriteTimestamp(auction.expiry));
}

Message Updated(const Auction& auction)
{
    return std::move(
        Message(SV_AUCTION_UPDATE).WriteString(auction.id).WriteVarUlong(static_cast<std::uint64_t>(auction.bid)));
}

/// Gives the held stones of the highest bid back to the player who offered them.
void ReturnHeld(Realm& realm, Visit* visit, Auction& auction)
{
    if (IsSimulated(auction.bidder))
        return;
    const auto give = [&](Account& account) {
        for (const auto& [hero, count] : auction.held)
            account.soulstones[hero] += count;
    };
    visit ? EditMember(*visit, auction.bidder, give) : EditMember(realm, auction.bidder, give);
    auction.held.clear();
}

void Edit(Realm& realm, Visit* visit, std::uint32_t accountId, const std::function<void(Account&)>& edit)
{
    visit ? EditMember(*visit, accountId, edit) : EditMember(realm, accountId, edit);
}

/// Settles an auction that has ended. The winner's next login tells the win, once, even when they heard it live; every
/// login of the owner tells the own auction that ended last.
void End(Realm& realm, Visit* visit, const Auction& auction, const Send& send)
{
    const bool won = auction.bid > 0 && !IsSimulated(auction.bidder);
    if (won) {
        Edit(realm, visit, auction.bidder, [&](Account& account) {
            account.soulstones[auction.hero] += auction.quantity;
            account.auctionPoints += kWinnerPoints;
            Kept(account)["won"].push_back(auction.id);
        });
    }
    Edit(realm, visit, auction.owner, [&](Account& account) {
        if (auction.bid > 0)
            account.auctionPoints += auction.bid * kPointsPerBid + kOwnerBonus;
        else
            account.soulstones[auction.hero] += auction.quantity;
        Kept(account)["own"] = auction.id;
    });
    Tell(realm, auction.club,
         Message(SV_AUCTION_CLOSE)
             .WriteString(auction.id)
             .WriteVarUlong(auction.bid > 0 ? auction.bidder : kSimulatedMember)
             .WriteByte(static_cast<std::uint8_t>(auction.bid)),
         send);
}

int ParallelBids(const Account& account)
{
    return kLeastParallelBids + static_cast<int>(std::ranges::count_if(
                                    kParallelBidLevels, [&](int level) { return account.VipLevel() >= level; }));
}

Json List(Call& call)
{
    const int club = ClubOf(call.realm, call.account);
    Json list = Json::array();
    Auctions auctions(call.realm);
    for (const Auction& auction : auctions.Running()) {
        if (auction.club == club && club != 0)
            list.push_back({{"id", auction.id},
                            {"user_id", auction.owner},
                            {"hero_id", auction.hero},
                            {"quantity", auction.quantity},
                            {"bid_quantity", auction.bid},
                            {"expiry", auction.expiry}});
    }
    return list;
}

Json Create(Call& call)
{
    Account& account = call.account;
    const int hero = call.Number(0);
    const int quantity = call.Number(1);
    const int club = ClubOf(call.realm, account);
    Require(club != 0, ApiError::NotAvailable);
    Require(ClubVipLevel(call.realm, club) >= kCreationClubVip, ApiError::VipRequired);
    Require(quantity >= 1 && quantity <= std::max(account.VipLevel(), 1) && quantity * kBuyoutFactor <= kHighestBid,
            ApiError::Invalid);
    Require(json::Long(Kept(account), "cooldown") <= call.Seconds(), ApiError::NotYet);
    Auctions auctions(call.realm);
    Require(std::ranges::none_of(auctions.Running(), [&](const Auction& a) { return a.owner == account.id; }),
            ApiError::LimitReached);
    Spend(account.soulstones[hero], quantity, ApiError::NotEnoughSoulstones);

    Kept(account)["cooldown"] = call.now.AddHours(kCooldownHours).UnixSeconds();
    const Auction& auction = auctions.Running().emplace_back(Auction{.id = auctions.NextId(),
                                                                     .club = club,
                                                                     .owner = account.id,
                                                                     .hero = hero,
                                                                     .quantity = quantity,
                                                                     .expiry = call.Seconds() + kDuration,
                                                                     .lastChange = call.Seconds()});
    auctions.Save();
    Tell(call.realm, club, Created(auction), AfterAnswer(call.realm));
    return Json::object();
}

std::map<int, int> ReadOffer(const Call& call)
{
    std::map<int, int> offer;
    for (const auto& [hero, count] : call.Indexed("soulstones")) {
        const int stones = Call::ToInt(count);
        Require(stones >= 1, ApiError::Invalid);
        offer[hero] = stones;
    }
    Require(!offer.empty(), ApiError::Invalid);
    return offer;
}

Json PlaceBid(Call& call)
{
    Account& account = call.account;
    const std::map<int, int> offer = ReadOffer(call);
    // Wide enough that no sum of offered counts wraps around into a bid within the bounds.
    std::int64_t total = 0;
    for (const auto& [hero, count] : offer)
        total += count;

    Auctions auctions(call.realm);
    Auction* auction = auctions.Find(call.Field("auction_id").value_or(""));
    Require(auction && auction->club == ClubOf(call.realm, account) && auction->expiry > call.Seconds(),
            ApiError::NotAvailable);
    Require(auction->owner != account.id, ApiError::Invalid);
    Require(total > auction->bid && total <= auction->Buyout(), ApiError::Invalid);
    const bool holdsBid = auction->bidder == account.id;
    const auto held = std::ranges::count(auctions.Running(), account.id, &Auction::bidder);
    Require(holdsBid || held < ParallelBids(account), ApiError::LimitReached);
    for (const auto& [hero, count] : offer)
        Spend(account.soulstones[hero], count, ApiError::NotEnoughSoulstones);

    // A player who raises their own bid leaves the first stones held too, as their game counts them spent.
    if (!holdsBid)
        ReturnHeld(call.realm, &call, *auction);
    for (const auto& [hero, count] : offer)
        auction->held[hero] += count;
    auction->bid = static_cast<int>(total);
    auction->bidder = account.id;
    auction->lastChange = call.Seconds();

    Tell(call.realm, auction->club, Updated(*auction), AfterAnswer(call.realm));
    if (total == auction->Buyout()) {
        End(call.realm, &call, *auction, AfterAnswer(call.realm));
        std::erase_if(auctions.Running(), [id = auction->id](const Auction& a) { return a.id == id; });
    }
    auctions.Save();
    return Json::object();
}

Json BuyChest(Call& call)
{
    Spend(call.account.auctionPoints, kChestPrice, ApiError::NotEnoughCurrency);
    Rewards rewards(call);
    const auto table =
        call.design.Query<SQL::ChestRewards>("SELECT * FROM chest_rewards WHERE chest_id = ?;", {kChestId});
    int weights = 0;
    for (const auto& row : table)
        weights += row.Weight;
    for (int draw = 0; draw < kChestDraws && weights > 0; ++draw) {
        int drawn = call.realm.Roll(1, weights);
        const auto row =
            std::ranges::find_if(table, [&](const SQL::ChestRewards& r) { return (drawn -= r.Weight) <= 0; });
        rewards.GrantRow(*row, call.realm.Roll(row->Min, row->Max));
    }
    return rewards.Object();
}

/// One of the club's residents, whom the backend plays, or else a member that nobody knows.
std::uint32_t SimulatedBidder(Realm& realm, int club)
{
    std::vector<std::uint32_t> residents;
    std::ranges::copy_if(ClubMembers(realm, club), std::back_inserter(residents), Clubs::IsResident);
    return residents.empty() ? kSimulatedMember : realm.Pick(residents);
}

/// A simulated member outbids an auction that has rested long enough below its ceiling.
void BidAsSimulatedMember(Realm& realm, Auction& auction, std::int64_t now)
{
    const int ceiling = std::min(auction.quantity * kSimulatedCeilingFactor, auction.Buyout() - 1);
    if (now - auction.lastChange < kSimulatedPause || auction.bid >= ceiling)
        return;
    ReturnHeld(realm, nullptr, auction);
    auction.bid = std::min(auction.bid + auction.quantity, ceiling);
    auction.bidder = SimulatedBidder(realm, auction.club);
    auction.lastChange = now;
    Tell(realm, auction.club, Updated(auction), InTurn(realm));
}

void Tick(Realm& realm, engine::DateTime now)
{
    Auctions auctions(realm);
    if (auctions.Running().empty())
        return;
    const std::int64_t seconds = now.UnixSeconds();
    for (Auction& auction : auctions.Running()) {
        if (auction.expiry <= seconds)
            End(realm, nullptr, auction, InTurn(realm));
        else
            BidAsSimulatedMember(realm, auction, seconds);
    }
    std::erase_if(auctions.Running(), [&](const Auction& auction) { return auction.expiry <= seconds; });
    auctions.Save();
}

/// The auctions that the player won since the last login, the own one that ended last, and when the next auction may be
/// created.
void WriteLoginData(Visit& visit, Json& data)
{
    Json& kept = Kept(visit.account);
    if (json::Has(kept, "won")) {
        data["auctions"] = std::move(kept["won"]);
        kept.erase("won");
    }
    if (json::Has(kept, "own"))
        data["user_auction"] = kept["own"];
    if (json::Has(kept, "cooldown"))
        data["auction_cooldown"] = kept["cooldown"];
}

} // namespace

void AddAuctions(Api& api)
{
    api.OnLoginData(WriteLoginData);
    api.OnTick(Tick);
    api.Get("auctions", List);
    api.Get("create-auction/*/*", Create);
    api.Post("bid-auction", PlaceBid);
    api.Get("auction-chest", BuyChest);
}

} // namespace backend
