// The store: chests, the club chest, sales with their windows and limits, real-money purchases of the test store and
// gifts to club members. Of a sale's
// rules the server judges those of heroes' stars, currencies earned and sales bought; the others are left to the
// client.

#include "backend/Api.h"
#include "backend/Rewards.h"
#include "backend/api/Currencies.h"
#include "backend/api/Topics.h"
#include "backend/clubs/Clubs.h"
#include "engine/core/Format.h"
#include "engine/core/Strings.h"
#include "online/wire/Protocols.h"
#include "platform/desktop/TestStore.h"
#include "store/Price.h"
#include "store/Turnover.h"

namespace backend {
namespace {

namespace json = engine::json;
using engine::DateTime;
using engine::Format;

constexpr int kChestItem = 1;
constexpr int kPurchasableItem = 2;
constexpr int kGemCurrency = 1;
constexpr int kConsumable = 1;
constexpr int kSubscriptionDays = 31;
/// The account keeps the answers to its latest purchases, for a client that missed one and asks again. A client that
/// hears nothing asks again after 90 s, long before a player could have paid for this many more.
constexpr std::size_t kKeptAnswers = 32;
/// A club member who stays away is told at the next login of this many gifts at most, the latest. What the others held
/// is in the account all the same.
constexpr std::size_t kKeptGiftNotices = 128;
// The rules of a sale that the server judges itself, since they guard prizes that cost nothing.
constexpr int kPurchasedSaleRule = 5;
constexpr int kHeroStarLevelsRule = 14;
constexpr int kCurrencyTotalRule = 15;
/// The club chest is sold to members of a club of this club VIP level or above, as the shop shows it.
constexpr int kClubChestVipLevel = 15;

/// One of the store's tables in the account, by ids.
Json& Kept(Account& account, const char* table)
{
    Json& kept = account.topics["store"][table];
    if (kept.is_null())
        kept = Json::object();
    return kept;
}

/// Drops the oldest members of one of those tables, which keep the order they were added in, past the latest `count`.
void KeepLatest(Json& table, std::size_t count)
{
    while (table.size() > count)
        table.erase(table.begin());
}

/// One good of a sale, bought under one of the sale's rulesets.
class Deal {
public:
    /// None without the field "r", or when that ruleset's sale has no such good.
    static std::optional<Deal> Of(Call& call, int itemType, int resourceId)
    {
        const auto id = engine::ParseNumber<int>(call.Field("r").value_or(""));
        const auto ruleset = id ? call.design.Find<SQL::StoreRulesets>(*id) : std::nullopt;
        const auto item = ruleset
                              ? call.design.QueryFirst<SQL::StoreItems>(
                                    "SELECT * FROM store_items WHERE sale_id = ? AND item_type_id = ? AND "
                                    "resource_id = ? AND sale_id IN (SELECT id FROM store_sales WHERE enabled = 1);",
                                    {ruleset->SaleId, itemType, resourceId})
                              : std::nullopt;
        return item ? std::optional(Deal(call, *ruleset, *item)) : std::nullopt;
    }

    static std::string DayKey(int rulesetId, int itemId) { return Format("sale {0}/{1}", rulesetId, itemId); }

    static bool IsRunning(const SQL::StoreRulesets& ruleset, DateTime now)
    {
        const auto moment = [&](const std::optional<std::string>& day) {
            return day ? AtTurnover(DateTime::ParseDate(*day)) : now;
        };
        const auto start = moment(ruleset.StartsAt);
        const auto end = moment(ruleset.EndsAt);
        return start && end && *start <= now && now <= *end;
    }

    void RequireOpen() const
    {
        Account& account = mVisit.account;
        const bool isOffered = mRuleset.Duration < 1 ||
                               mVisit.Seconds() <= json::Long(Kept(account, "offers"), std::to_string(mRuleset.Id));
        Require(IsRunning(mRuleset, mVisit.now) && isOffered, ApiError::NotAvailable);
        for (const auto& rule :
             mVisit.design.Query<SQL::StoreRules>("SELECT * FROM store_rules WHERE ruleset_id = ?;", {mRuleset.Id}))
            Require(Holds(rule), ApiError::NotAvailable);

        int lifetime = 0;
        for (const Json& underRuleset : Kept(account, "bought"))
            lifetime += json::Int(underRuleset, std::to_string(mItem.Id));
        for (const auto& [count, limit] : {std::pair{account.today[DayKey(mRuleset.Id, mItem.Id)], mItem.MaxDaily},
                                           {Total(), mItem.MaxSale},
                                           {lifetime, mItem.MaxLifetime}})
            Require(limit == 0 || count < limit, ApiError::LimitReached);
    }

    int Price(int cost) const
    {
        return Quorvane::Sales::DiscountedPrice(cost, Quorvane::Sales::ReductionFraction(mItem.Reduction));
    }

    void Count() const
    {
        const int total = Total() + 1;
        Kept(mVisit.account, "bought")[std::to_string(mRuleset.Id)][std::to_string(mItem.Id)] = total;
        ++mVisit.account.today[DayKey(mRuleset.Id, mItem.Id)];
    }

private:
    /// The other rules are the client's to judge.
    bool Holds(const SQL::StoreRules& rule) const
    {
        const Account& account = mVisit.account;
        const int param = engine::ParseNumber<int>(rule.Param.value_or("")).value_or(0);
        switch (rule.RuleTypeId) {
        case kPurchasedSaleRule: return BoughtOfSale(param) > 0;
        case kHeroStarLevelsRule: {
            const auto hero = account.heroes.find(param);
            return hero != account.heroes.end() && hero->second.stars >= rule.TierParam;
        }
        case kCurrencyTotalRule: return EarnedCurrency(account, param) >= rule.TierParam;
        default: return true;
        }
    }

    int BoughtOfSale(int saleId) const
    {
        int bought = 0;
        for (const auto& ruleset :
             mVisit.design.Query<SQL::StoreRulesets>("SELECT * FROM store_rulesets WHERE sale_id = ?;", {saleId})) {
            for (const auto& item : json::Object(Kept(mVisit.account, "bought"), std::to_string(ruleset.Id)).items())
                bought += json::AsInt(item.value());
        }
        return bought;
    }

    Deal(Visit& visit, SQL::StoreRulesets ruleset, const SQL::StoreItems& item)
        : mVisit(visit), mRuleset(std::move(ruleset)), mItem(item)
    {
    }

    int Total() const
    {
        return json::Int(json::Member(Kept(mVisit.account, "bought"), std::to_string(mRuleset.Id)),
                         std::to_string(mItem.Id));
    }

    Visit& mVisit;
    SQL::StoreRulesets mRuleset;
    SQL::StoreItems mItem;
};

template <class Row>
void Draw(Call& call, const std::vector<Row>& table, Rewards& rewards)
{
    int weights = 0;
    for (const auto& row : table)
        weights += row.Weight;
    int drawn = call.realm.Roll(1, weights);
    for (const auto& row : table) {
        if ((drawn -= row.Weight) <= 0)
            return rewards.GrantRow(row, call.realm.Roll(row.Min, row.Max));
    }
}

void PayForOne(Call& call, const SQL::Chests& chest, const std::optional<Deal>& deal)
{
    if (chest.FreePull > 0) {
        Json& next = Kept(call.account, "freePull")[std::to_string(chest.Id)];
        Require(json::AsLong(next) <= call.Seconds(), ApiError::NotYet);
        next = call.now.AddMinutes(chest.FreePull).UnixSeconds();
    }
    const int price = deal ? deal->Price(chest.Cost) : chest.Cost;
    if (chest.ChestCurrencyTypeId == kGemCurrency)
        Spend(call.account.gems, price, ApiError::NotEnoughGems);
    else
        SpendCurrency(call.account, chest.ChestCurrencyResourceId, price);
}

void PayForBulk(Call& call, const SQL::Chests& chest, int count, Rewards& rewards)
{
    const auto bulk = Require(call.design.QueryFirst<SQL::BulkChests>(
                                  "SELECT * FROM bulk_chests WHERE chest_id = ? AND quantity = ?;", {chest.Id, count}),
                              ApiError::NotAvailable);
    Spend(call.account.gems, bulk.Cost, ApiError::NotEnoughGems);
    for (const auto& extra : call.design.Query<SQL::BulkChestRewards>(
             "SELECT * FROM bulk_chest_rewards WHERE bulk_chest_id = ?;", {bulk.Id}))
        rewards.GrantRow(extra, call.realm.Roll(extra.Min, extra.Max));
}

Json BuyChest(Call& call)
{
    const auto chest = Require(call.design.Find<SQL::Chests>(call.Number(0)), ApiError::NotAvailable);
    const int count = call.Number(1);
    const int round = call.account.highestPrestigeRound;
    const auto deal = Deal::Of(call, kChestItem, chest.Id);
    Require(!chest.Locked && chest.Min <= round && round <= chest.Max, ApiError::NotAvailable);
    Require(deal || (!chest.SaleOnly && !call.Field("r")), ApiError::NotAvailable);
    if (deal) {
        deal->RequireOpen();
        deal->Count();
    }

    Rewards rewards(call);
    count == 1 ? PayForOne(call, chest, deal) : PayForBulk(call, chest, count, rewards);
    const auto table =
        call.design.Query<SQL::ChestRewards>("SELECT * FROM chest_rewards WHERE chest_id = ?;", {chest.Id});
    for (int pull = 0; pull < count; ++pull)
        Draw(call, table, rewards);
    return rewards.Object();
}

/// Today's club chest, as the club calendar names it: the soulstones of one of its heroes, for a club of high enough
/// club VIP level.
Json BuyClubChest(Call& call)
{
    const auto membership = Require(call.realm.clubs.MembershipOf(call.account.id), ApiError::NotInClub);
    const auto club = Require(call.realm.clubs.Find(membership.clubId), ApiError::NotInClub);
    Require(club.VipLevel() >= kClubChestVipLevel, ApiError::VipRequired);
    const auto today =
        Require(call.design.QueryFirst<SQL::GuildChestCalendar>("SELECT * FROM guild_chest_calendar WHERE date = ?;",
                                                                {call.now.ToString("yyyy-MM-dd")}),
                ApiError::NotAvailable);
    const auto chest = Require(call.design.QueryFirst<SQL::GuildChests>(
                                   "SELECT * FROM guild_chests WHERE enabled AND id = ?;", {today.ResourceId}),
                               ApiError::NotAvailable);
    Spend(call.account.gems, chest.Cost, ApiError::NotEnoughGems);
    Rewards rewards(call);
    Draw(call,
         call.design.Query<SQL::GuildChestRewards>("SELECT * FROM guild_chest_rewards WHERE guild_chest_id = ?;",
                                                   {chest.Id}),
         rewards);
    return rewards.Object();
}

Json ActivateRuleset(Call& call)
{
    const auto ruleset = Require(call.design.Find<SQL::StoreRulesets>(call.Number(0)), ApiError::NotAvailable);
    Require(ruleset.Duration >= 1 && Deal::IsRunning(ruleset, call.now), ApiError::NotAvailable);
    // The window opens once; asking again does not move it.
    Kept(call.account, "offers")
        .emplace(std::to_string(ruleset.Id), call.now.AddMinutes(ruleset.Duration).UnixSeconds());
    return {};
}

/// How many club members one bundle may be given to, by the club's VIP level.
std::size_t MostGifts(int clubVipLevel)
{
    return clubVipLevel < 1 ? 3 : clubVipLevel < 20 ? 4 : 5;
}

/// The accounts of the buyer's club among those chosen, as many as the club's level allows. Anyone else is passed
/// over: the buyer has paid, and keeps the purchase whatever the list says.
std::vector<std::uint32_t> Clubmates(Call& call)
{
    const auto membership = call.realm.clubs.MembershipOf(call.account.id);
    if (!membership)
        return {};
    const auto club = call.realm.clubs.Find(membership->clubId);
    std::vector<std::uint32_t> chosen;
    for (const std::string& field : call.Fields("users[]")) {
        const auto id = engine::ParseNumber<std::uint32_t>(field);
        const auto theirs = id ? call.realm.clubs.MembershipOf(*id) : std::nullopt;
        if (!theirs || theirs->clubId != membership->clubId || *id == call.account.id ||
            std::ranges::find(chosen, *id) != chosen.end() || Clubs::IsResident(*id))
            continue;
        if (chosen.size() < MostGifts(club ? club->VipLevel() : 0))
            chosen.push_back(*id);
    }
    return chosen;
}

/// Each chosen club member receives the bundle's contents at once, with word of it now when online and at the next
/// login otherwise.
void GiveToClubmates(Call& call, const std::vector<SQL::PurchasableStepRewards>& contents, const std::string& giftId)
{
    for (const std::uint32_t id : Clubmates(call)) {
        std::optional<Account> recipient = call.realm.accounts.Find(id);
        if (!recipient)
            continue;
        Visit theirs{call.realm, call.design, *recipient, call.now};
        Rewards(theirs).GrantRows(contents);
        Json& notices = Kept(*recipient, "gifts");
        for (std::size_t index = 0; index < contents.size(); ++index) {
            const auto& row = contents[index];
            const std::string key = Format("{0}/{1}", giftId, index);
            notices[key] = {{"reward_type_id", row.RewardTypeId},
                            {"resource_id", row.ResourceId},
                            {"quantity", row.Quantity},
                            {"sender_id", call.account.id}};
            theirs.Push(Message(Protocols::MessageServer::SV_GIFT)
                            .WriteVarUlong(call.account.id)
                            .WriteVarUlong(static_cast<std::uint64_t>(row.RewardTypeId))
                            .WriteVarUlong(static_cast<std::uint64_t>(row.ResourceId))
                            .WriteDouble(row.Quantity)
                            .WriteString(key));
        }
        KeepLatest(notices, kKeptGiftNotices);
        call.realm.accounts.Save(*recipient);
    }
}

/// The money has been paid, so no sale's limit stands in the way.
Json GrantPurchase(Call& call, const SQL::Purchasables& product, const std::string& transactionId)
{
    const auto contents = call.design.Query<SQL::PurchasableStepRewards>(
        "SELECT * FROM purchasable_step_rewards WHERE step_id = "
        "(SELECT id FROM purchasable_steps WHERE purchasable_id = ? ORDER BY purchase LIMIT 1);",
        {product.Id});
    Rewards rewards(call);
    rewards.GrantRows(contents);
    if (product.GiftingAllowed != 0)
        GiveToClubmates(call, contents, transactionId);
    call.account.vipPoints += product.VipPoints;
    if (product.Type != kConsumable) {
        call.account.subscribedUntil = call.now.Date().AddDays(kSubscriptionDays).UnixSeconds();
        Kept(call.account, "subscription")["product"] = product.Id;
    }
    if (const auto deal = Deal::Of(call, kPurchasableItem, product.Id))
        deal->Count();
    return rewards.Object();
}

Json ValidateTransaction(Call& call)
{
    // Every receipt is kept by its id, twice: among the proofs used and in the account.
    const std::string id = call.Id("transaction_id");
    const std::string productId = Require(call.Field("product_id"), ApiError::Invalid);
    Require(call.Field("store") == "Fake" && call.Field("payload") == platform::test_store::Payload(productId, id),
            ApiError::Invalid);

    // A repeated request gets the first answer again, unless a login has meanwhile handed over the whole account.
    if (const Json* earlier = json::Find(Kept(call.account, "transactions"), id)) {
        const bool isSameLogin = json::Int(*earlier, "login") == call.account.logins;
        return isSameLogin ? json::Member(*earlier, "rewards") : Json{{"in_account", true}};
    }

    const auto products = call.design.Query<SQL::Purchasables>("SELECT * FROM purchasables;");
    const auto product = std::ranges::find(products, productId, &SQL::Purchasables::BundleID);
    Require(product != products.end() && UseOnce(call.realm, "transaction " + id), ApiError::Invalid);
    const Json rewards = GrantPurchase(call, *product, id);
    Json& answers = Kept(call.account, "transactions");
    answers[id] = {{"login", call.account.logins}, {"rewards", rewards}};
    // The proofs used keep the older ones from being granted again.
    KeepLatest(answers, kKeptAnswers);
    return rewards;
}

void GrantSubscriptionDay(Visit& visit, Json& data)
{
    if (visit.account.subscribedUntil <= visit.Seconds() || visit.account.today["subscription"]++ > 0)
        return;
    Rewards rewards(visit);
    rewards.GrantRows(visit.design.Query<SQL::PurchasableDailyRewards>(
        "SELECT * FROM purchasable_daily_rewards WHERE purchasable_id = ?;",
        {json::Int(Kept(visit.account, "subscription"), "product")}));
    if (!rewards.Object().empty())
        data["subscription_rewards"] = rewards.Object();
}

Json RulesetEntry(Account& account, int rulesetId)
{
    const std::string key = std::to_string(rulesetId);
    Json items = Json::array();
    for (const auto& bought : json::Object(Kept(account, "bought"), key).items()) {
        const int itemId = Call::ToInt(bought.key());
        items.push_back(
            {{"id", itemId}, {"day", account.today[Deal::DayKey(rulesetId, itemId)]}, {"total", bought.value()}});
    }
    Json entry = {{"id", rulesetId}, {"items", Envelope(std::move(items))}};
    if (const Json* until = json::Find(Kept(account, "offers"), key))
        entry["offered_until"] = *until;
    return entry;
}

void WriteLoginData(Visit& visit, Json& data)
{
    std::map<int, Json> rulesetsOfSale;
    for (const auto& ruleset : visit.design.Query<SQL::StoreRulesets>("SELECT * FROM store_rulesets;"))
        rulesetsOfSale[ruleset.SaleId].push_back(RulesetEntry(visit.account, ruleset.Id));
    Json sales = Json::array();
    for (auto& [saleId, rulesets] : rulesetsOfSale)
        sales.push_back({{"sale_id", saleId}, {"rulesets", Envelope(std::move(rulesets))}});

    data["sales"] = Envelope(std::move(sales));
    data["free_pull"] = Kept(visit.account, "freePull");
    // Gifts are told of once; their contents are in the account already.
    data["gifts"] = std::exchange(Kept(visit.account, "gifts"), Json::object());
    data["oc"] = CurrencyList(visit.account);
}

} // namespace

void AddStore(Api& api)
{
    api.OnLoginDue(GrantSubscriptionDay);
    api.OnLoginData(WriteLoginData);
    api.Get("chest/*/*", BuyChest);
    api.Get("activate-ruleset/*", ActivateRuleset);
    api.Get("guild-chest-purchase", BuyClubChest);
    api.Post("validate-transaction", ValidateTransaction);
}

} // namespace backend
