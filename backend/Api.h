#pragma once

#include "backend/Realm.h"
#include "backend/net/HttpsServer.h"

namespace backend {

/// Why a request is refused. The client shows the text "API_ERROR_" followed by the number.
enum class ApiError {
    Invalid = 1,
    NotEnoughGems = 2,
    NotEnoughSoulstones = 3,
    NotEnoughFragments = 4,
    NotOwned = 5,
    AlreadyOwned = 6,
    LimitReached = 7,
    NotYet = 8,
    VipRequired = 9,
    NotAvailable = 10,
    NotEnoughCurrency = 11,
    NameNotAllowed = 14,
    NotInClub = 140,
    AlreadyInClub = 141,
    ClubFull = 142,
    RankTooLow = 143,
    NoSuchClub = 144,
    ClubNameTaken = 145,
    ClubClosed = 146,
    NoSuchPlayer = 147,
    PlayerInClub = 148,
    AlreadyApplied = 149,
    NotInYourClub = 150,
    OwnerCannotLeave = 151,
    BadClubName = 152,
    Banned = 68,
};

/// How much one request may hand the backend to keep or to work through. Each bound leaves the game's clients room many
/// times over: their ids have 36 characters, and their largest request, a check-in that reports every hero,
/// achievement and quest, has some forty fields in under a kilobyte.
inline constexpr std::size_t kLongestId = 128;
/// Of the form and the query together, counting names and values.
inline constexpr std::size_t kMostFields = 256;
inline constexpr std::size_t kLongestFields = 16 << 10;

/// Whether the text can stand for something that the backend keeps by it, such as a device, a purchase or an ad view:
/// neither blank nor longer than kLongestId.
bool IsId(std::string_view text);

/// Thrown by an endpoint to answer 422. The account stays as it was.
struct Refusal {
    ApiError error;
};

inline void Require(bool condition, ApiError error)
{
    if (!condition)
        throw Refusal{error};
}

/// The value, or a refusal when there is none.
template <class T>
T Require(std::optional<T> value, ApiError error)
{
    Require(value.has_value(), error);
    return std::move(*value);
}

/// Takes an amount from a balance that must cover it.
inline void Spend(int& balance, int amount, ApiError error)
{
    Require(amount >= 0 && balance >= amount, error);
    balance -= amount;
}

/// One account's turn with the backend: a login or a request. Changes to `account` are saved when it ends well.
struct Visit {
    Realm& realm;
    Design& design;
    Account& account;
    engine::DateTime now;
    /// The reply's "meta", beside its "data", when set.
    Json meta;

    std::int64_t Seconds() const { return now.UnixSeconds(); }
    void Push(const Message& message) const { realm.push(account.id, message); }
};

/// A request to an endpoint. Its readers refuse what is missing or malformed.
struct Call : Visit {
    const HttpCall& http;
    /// What stood in the path for the pattern's "*"s.
    std::vector<std::string> arguments;

    int Number(std::size_t argument) const;
    /// A field of the form or the query.
    std::optional<std::string> Field(std::string_view name) const;
    std::vector<std::string> Fields(std::string_view name) const;
    /// The fields "name[index]", by index.
    std::map<int, std::string> Indexed(std::string_view name) const;
    /// A field that the backend keeps something by, which must pass IsId.
    std::string Id(std::string_view name) const;

    static int ToInt(std::string_view text);
    /// Finite and not negative.
    static double ToAmount(std::string_view text);
};

/// The rules of the game, gathered topic by topic (see api/Topics.h): the endpoints of the web API, and what each
/// topic adds to a new account and to a login. Callers hold the realm's lock.
class Api {
public:
    /// Returns the reply's "data".
    using Endpoint = std::function<Json(Call&)>;

    explicit Api(Realm& realm);

    /// In a pattern such as "purchase-hero/*", each "*" stands for one segment of the path.
    void Get(std::string pattern, Endpoint endpoint)
    {
        mRoutes.push_back({"GET", std::move(pattern), std::move(endpoint)});
    }
    void Post(std::string pattern, Endpoint endpoint)
    {
        mRoutes.push_back({"POST", std::move(pattern), std::move(endpoint)});
    }
    /// A POST from a party other than a player, which carries no bearer token and must check its caller itself.
    void PostUnauthenticated(std::string path, std::function<HttpAnswer(Realm&, const HttpCall&)> handler);

    void OnNewAccount(std::function<void(Visit&)> hook) { mNewAccountHooks.push_back(std::move(hook)); }
    /// Grants what has come due, before any topic writes the login data. The Json is that data.
    void OnLoginDue(std::function<void(Visit&, Json&)> hook) { mDueHooks.push_back(std::move(hook)); }
    /// Writes the topic's members of the login data.
    void OnLoginData(std::function<void(Visit&, Json&)> hook) { mDataHooks.push_back(std::move(hook)); }
    /// For what comes due while the player stays online.
    void OnCheckin(std::function<void(Visit&)> hook) { mCheckinHooks.push_back(std::move(hook)); }
    void RunCheckinHooks(Visit& visit) const;
    /// For what comes due at a time, whoever is online: a hook edits and saves the accounts it touches itself.
    void OnTick(std::function<void(Realm&, engine::DateTime now)> hook) { mTickHooks.push_back(std::move(hook)); }
    /// Runs the tick hooks in one transaction.
    void Tick();

    Account FindOrCreateAccount(const std::string& deviceId);
    /// Logs the account in, and gives the status and the body that the message server relays.
    HttpAnswer Login(Account& account);
    HttpAnswer Handle(const HttpCall& http);
    /// The answer 413 to a request whose fields go past the bounds above. It needs no lock, so that such a request
    /// can be turned away before it waits for one.
    static std::optional<HttpAnswer> RefuseOversized(const HttpCall& http);

private:
    struct Route {
        std::string method;
        std::string pattern;
        Endpoint endpoint;
    };

    Visit Begin(Account& account);
    HttpAnswer Run(Account& account, const std::function<Json(Visit&)>& work);

    Realm& mRealm;
    std::vector<Route> mRoutes;
    std::map<std::string, std::function<HttpAnswer(Realm&, const HttpCall&)>> mUnauthenticated;
    std::vector<std::function<void(Visit&)>> mNewAccountHooks;
    std::vector<std::function<void(Visit&, Json&)>> mDueHooks;
    std::vector<std::function<void(Visit&, Json&)>> mDataHooks;
    std::vector<std::function<void(Visit&)>> mCheckinHooks;
    std::vector<std::function<void(Realm&, engine::DateTime)>> mTickHooks;
};

/// {"data": value}, the wrapping of a reply and of many members of the login data.
inline Json Envelope(Json data)
{
    return Json::object({{"data", std::move(data)}});
}

/// A moment as the login data's date texts give it.
inline std::string TimeText(std::int64_t unixSeconds)
{
    return engine::DateTime::FromUnixSeconds(static_cast<double>(unixSeconds)).ToString("yyyy-MM-ddTHH:mm:ssZ");
}

} // namespace backend
