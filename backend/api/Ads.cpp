// Rewarded ads. The ad network reports each view, signed with the application's security token, and the player's client
// hears of it through the message server.

#include "backend/api/Ads.h"

#include "backend/Api.h"
#include "backend/api/Currencies.h"
#include "backend/api/Topics.h"
#include "engine/core/Format.h"
#include "engine/core/Strings.h"
#include "online/wire/Message.h"
#include "online/wire/Protocols.h"
#include "platform/desktop/TestAds.h"
#include "store/ads/ManualAdReward.h"

namespace backend {
namespace {

constexpr const char* kCallbackPath = "ad-callback";
constexpr int kProvider = 2;
constexpr int kDailyManualAds = 6;
constexpr int kDailyPremiumAds = 5;
constexpr int kGemPowerupType = 7;

struct AdApplication {
    static constexpr std::string_view kTable = "ad_applications";

    int Id = 0;
    std::string Token;

    platform::sqlite::Columns Map() { return {{"id", Id}, {"token", Token}}; }
};

/// Each backend makes its own tokens, once.
platform::Settings::AdAccount AdAccount(Realm& realm, bool ageRestricted)
{
    // The age-restricted application has an id of its own, and so a token of its own.
    const int id = ageRestricted ? 100002 : 100001;
    auto& database = realm.accounts.Database();
    database.CreateTable<AdApplication>();
    // The token is 16 random bytes written as 32 lowercase hex digits. Inserting before reading
    // means that the query below finds a row even on the first call.
    database.Execute("INSERT OR IGNORE INTO ad_applications VALUES (?, lower(hex(randomblob(16))));", {id});
    return {std::to_string(id),
            database.QueryFirst<AdApplication>("SELECT * FROM ad_applications WHERE id = ?;", {id}).value().Token};
}

std::string FieldOf(const HttpCall& http, std::string_view name)
{
    // The first field of that name counts, and a missing field reads the same as an empty one.
    const auto found = std::ranges::find(http.form, name, &platform::HttpFields::value_type::first);
    return found == http.form.end() ? "" : found->second;
}

bool IsSigned(Realm& realm, const HttpCall& http)
{
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    // Either application may have signed, but the report's appid decides whose token the signature
    // is checked with.
    return std::ranges::any_of(std::array{AdAccount(realm, false), AdAccount(realm, true)}, [&](const auto& account) {
        return account.appId == FieldOf(http, "appid") &&
               platform::ConstantTimeEqual(bytes(FieldOf(http, platform::test_ads::kSignatureField)),
                                           bytes(platform::test_ads::Signature(account.securityToken, http.form)));
    });
}

/// False when the day's manual ads are used up.
bool CountView(Account& account, bool isManual)
{
    if (isManual) {
        // The limit is checked before counting: the sixth manual ad of a day still pays, while the
        // seventh returns false and leaves the currency and both counters as they were.
        if (account.today["manualAds"] >= kDailyManualAds)
            return false;
        ++account.today["manualAds"];
        EarnCurrency(account, Quorvane::Ads::kManualAdCurrency, Quorvane::Ads::kManualAdAmount);
    }
    ++account.today["ads"];
    return true;
}

HttpAnswer OnViewReported(Realm& realm, const HttpCall& http)
{
    if (!IsSigned(realm, http))
        return {403, "{}"};
    // A missing or malformed uid becomes 0 here, so the account check below deals with it.
    auto account = realm.accounts.Find(engine::ParseNumber<std::uint32_t>(FieldOf(http, "uid")).value_or(0));
    const std::string view = FieldOf(http, "view");
    // UseOnce comes last, so that a report with an unknown account or a malformed view does not
    // use up the view's id.
    if (!account || !IsId(view) || !UseOnce(realm, "view " + view))
        return {422, "{}"};

    Message verification(Protocols::MessageServer::SV_VERIFY_AD);
    // The client gets its own pub0 value back. An error code follows only when the limit is
    // reached, so a message that ends after the text means that the view counted.
    verification.WriteString(FieldOf(http, "pub0"));
    if (!CountView(*account, FieldOf(http, "pub5") == "1"))
        verification.WriteVarUlong(engine::ToUnderlying(ApiError::LimitReached));
    // Saving comes before the push, so that the client is not told of a view before its count is
    // written.
    realm.accounts.Save(*account);
    realm.push(account->id, verification);
    return {200, "{}"};
}

/// The client has paid itself the fairy's gems already, and would lose them at its next login.
Json CompletePremiumAd(Call& call)
{
    // The count is raised before it is compared: the fifth ad of a day passes as 5 <= 5, and the
    // sixth is refused.
    Require(++call.account.today["premiumAds"] <= kDailyPremiumAds, ApiError::LimitReached);
    const auto reward = call.design.QueryFirst<SQL::Powerups>(
        "SELECT * FROM powerups WHERE enabled AND premium AND powerup_type_id = ?;", {kGemPowerupType});
    // Params holds the number of gems as text. A missing or unreadable value adds nothing, and the
    // call still succeeds.
    if (reward)
        call.account.gems += engine::ParseNumber<int>(reward->Params.value_or("")).value_or(0);
    return {};
}

} // namespace

void WriteAdSettings(Realm& realm, platform::Settings& settings)
{
    settings.standardAds = AdAccount(realm, false);
    settings.coppaAds = AdAccount(realm, true);
    // The path is the constant that AddAds registers, so the address given out and the route stay
    // the same.
    settings.adCallbackUrl = settings.production.webUrl + '/' + kCallbackPath;
}

void AddAds(Api& api)
{
    api.OnLoginData([](Visit& visit, Json& data) {
        data["ads_day"] = visit.account.today["ads"];
        data["premium_ads_day"] = visit.account.today["premiumAds"];
        data["manual_ads_day"] = visit.account.today["manualAds"];
    });
    api.Get("get-ad-network/*", [](Call& call) {
        return Json{{"id", engine::Format("local-{0}", call.Number(0))}, {"n", kProvider}};
    });
    api.Get("complete-premium-ad", CompletePremiumAd);
    // The ad network calls this without a player's login, so OnViewReported checks the signature
    // itself.
    api.PostUnauthenticated(kCallbackPath, OnViewReported);
}

} // namespace backend
