// Who the player is, and the plain balances.

#include "backend/Api.h"
#include "backend/api/Topics.h"
#include "engine/core/Format.h"

namespace backend {
namespace {

constexpr int kStartingGems = 350;

// Fills in a new account's first values. The id must already be assigned, because the name is
// built from it: account 42 becomes Wanderer42.
void SetUp(Visit& visit)
{
    Account& account = visit.account;
    account.username = engine::Format("Wanderer{0}", account.id);
    account.createdAt = visit.Seconds();
    account.gems = kStartingGems;
    account.iconId =
        static_cast<int>(visit.design.ExecuteScalar("SELECT MIN(id) FROM icons WHERE enabled AND NOT special;"));
}

void WriteLoginData(Visit& visit, Json& data)
{
    Account& account = visit.account;
    data["id"] = account.id;
    data["api_token"] = account.token;
    data["username"] = account.username;
    data["icon_id"] = account.iconId;
    data["created_at"] = TimeText(account.createdAt);
    // Writing the login data is also what counts the login, so this must run once per login. The
    // store keeps this number with each purchase answer and repeats the rewards only while it is
    // unchanged; an extra increment would make a repeated request get "in_account" instead.
    data["logins"] = ++account.logins;
    data["coppa"] = account.ageRestricted ? 1 : 0;
    data["features"] = account.features;
    data["gems"] = account.gems;
    data["vip_points"] = account.vipPoints;
    data["auction_points"] = account.auctionPoints;
    // Sent only while the subscription runs; an expired one looks the same to the client as none.
    if (account.subscribedUntil > visit.Seconds())
        data["subscribed_until"] = account.subscribedUntil;
}

Json UpdateIcon(Call& call)
{
    const auto icon = call.design.Find<SQL::Icons>(call.Number(0));
    // An unknown icon and a disabled one are refused alike, before the account is changed.
    Require(icon && icon->Enabled, ApiError::NotAvailable);
    call.account.iconId = icon->Id;
    return {};
}

Json StoreSocialId(Call& call)
{
    call.account.topics["socialId"] = call.Id("user_id");
    return {};
}

} // namespace

void AddProfile(Api& api)
{
    api.OnNewAccount(SetUp);
    api.OnLoginData(WriteLoginData);
    api.Get("update-icon/*", UpdateIcon);
    api.Post("store-facebook", StoreSocialId);
}

} // namespace backend
