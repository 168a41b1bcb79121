/*
 * Turns an HTTP call or a login into work on one account and its answer. The constructor lets the
 * topics register routes and hooks; Handle then checks sizes, finds the account by its bearer
 * token and picks the route. Run carries out the work in a transaction, saves the account and
 * wraps the result, or maps an exception to a status. Logins pass through Run too, so both share
 * its ban check and its handling of queued news.
 */
#include "backend/Api.h"

#include "backend/api/Topics.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/core/Time.h"

#include <cmath>

namespace backend {
namespace {

constexpr std::string_view kBearer = "Bearer ";

HttpAnswer Refuse(int status, ApiError error)
{
    // The error goes out as a number in a list: Invalid gives {"e":[1]}.
    return {status, engine::json::Dump(Json::object({{"e", Json::array({static_cast<int>(error)})}}))};
}

/// What stands for the pattern's "*"s; none when the path does not fit.
std::optional<std::vector<std::string>> Match(const std::string& pattern, const std::string& path)
{
    const std::vector<std::string> wanted = engine::Split(pattern, '/');
    const std::vector<std::string> given = engine::Split(path, '/');
    if (wanted.size() != given.size())
        return std::nullopt;
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i] == "*")
            arguments.push_back(given[i]);
        else if (wanted[i] != given[i])
            return std::nullopt;
    }
    return arguments;
}

} // namespace

bool IsId(std::string_view text)
{
    // Only the blank test trims; the length is that of the whole text, spaces included.
    return !engine::Trim(text).empty() && text.size() <= kLongestId;
}

int Call::ToInt(std::string_view text)
{
    return Require(engine::ParseNumber<int>(text), ApiError::Invalid);
}

double Call::ToAmount(std::string_view text)
{
    const double amount = Require(engine::ParseNumber<double>(text), ApiError::Invalid);
    // isfinite also keeps out NaN and infinity, which would spoil any balance they were added to.
    Require(std::isfinite(amount) && amount >= 0, ApiError::Invalid);
    return amount;
}

int Call::Number(std::size_t argument) const
{
    // An index past the pattern's "*"s throws out_of_range, which is no Refusal, so Run answers
    // 500 instead of 422.
    return ToInt(arguments.at(argument));
}

std::vector<std::string> Call::Fields(std::string_view name) const
{
    std::vector<std::string> values;
    // The form comes first, so Field prefers its value when the query has the same name.
    for (const auto* fields : {&http.form, &http.query}) {
        for (const auto& [key, value] : *fields) {
            if (key == name)
                values.push_back(value);
        }
    }
    return values;
}

std::optional<std::string> Call::Field(std::string_view name) const
{
    const std::vector<std::string> values = Fields(name);
    return values.empty() ? std::nullopt : std::optional(values.front());
}

std::map<int, std::string> Call::Indexed(std::string_view name) const
{
    std::map<int, std::string> values;
    for (const auto& [key, value] : http.form) {
        const auto [before, index] = engine::SplitOnce(key, '[');
        // For the name "hero", the key "hero[12]" sets entry 12. An index that is no number
        // refuses the whole request, and of equal indexes the last wins.
        if (before == name && index.ends_with(']'))
            values[ToInt(index.substr(0, index.size() - 1))] = value;
    }
    return values;
}

std::string Call::Id(std::string_view name) const
{
    std::string id = Require(Field(name), ApiError::Invalid);
    Require(IsId(id), ApiError::Invalid);
    return id;
}

Api::Api(Realm& realm) : mRealm(realm)
{
    for (const auto addTopic : kTopics)
        addTopic(*this);
}

void Api::PostUnauthenticated(std::string path, std::function<HttpAnswer(Realm&, const HttpCall&)> handler)
{
    mUnauthenticated[std::move(path)] = std::move(handler);
}

void Api::RunCheckinHooks(Visit& visit) const
{
    for (const auto& hook : mCheckinHooks)
        hook(visit);
}

void Api::Tick()
{
    // Marks where this tick's news begin, so that a failure drops those alone and keeps what
    // requests queued before.
    const std::size_t queued = mRealm.deferred.size();
    try {
        mRealm.accounts.Database().RunInTransaction([this] {
            for (const auto& hook : mTickHooks)
                hook(mRealm, engine::Time::UtcNow());
        });
    } catch (const std::exception& error) {
        mRealm.DropDeferredFrom(queued);
        engine::Log::Error(engine::Format("Backend: {0}", error.what()));
    }
}

Visit Api::Begin(Account& account)
{
    const engine::DateTime now = engine::Time::UtcNow();
    // exchange stores today's midnight and returns the old one, so the counters are emptied by the
    // first visit of a new UTC day, not by a timer.
    if (const std::int64_t midnight = now.Date().UnixSeconds(); std::exchange(account.todayBegan, midnight) != midnight)
        account.today.clear();
    return {mRealm, mRealm.design, account, now};
}

HttpAnswer Api::Run(Account& account, const std::function<Json(Visit&)>& work)
{
    // News of a request that is refused must not go out.
    const std::size_t queued = mRealm.deferred.size();
    try {
        Require(!account.banned, ApiError::Banned);
        Json data;
        Json meta;
        mRealm.accounts.Database().RunInTransaction([&] {
            Visit visit = Begin(account);
            data = work(visit);
            meta = std::move(visit.meta);
            // Saved inside the transaction, so the account and whatever else the work wrote to the
            // database stand or fall together.
            mRealm.accounts.Save(account);
        });
        // Work that returns null still answers with an object: {"data":{}}.
        Json body = Envelope(data.is_null() ? Json::object() : std::move(data));
        if (!meta.is_null())
            body["meta"] = std::move(meta);
        return {200, engine::json::Dump(body)};
    } catch (const Refusal& refusal) {
        mRealm.DropDeferredFrom(queued);
        return Refuse(422, refusal.error);
    } catch (const std::exception& error) {
        mRealm.DropDeferredFrom(queued);
        engine::Log::Error(engine::Format("Backend: {0}", error.what()));
        return {500, "{}"};
    }
}

Account Api::FindOrCreateAccount(const std::string& deviceId)
{
    if (std::optional<Account> known = mRealm.accounts.FindByDevice(deviceId))
        return std::move(*known);
    // Create has already set the id and token when the hooks run, and saves the account after
    // them.
    return mRealm.accounts.Create(deviceId, [this](Account& account) {
        Visit visit = Begin(account);
        for (const auto& hook : mNewAccountHooks)
            hook(visit);
    });
}

HttpAnswer Api::Login(Account& account)
{
    return Run(account, [this](Visit& visit) {
        Json data = Json::object();
        // All due hooks run before the first data hook, so the data shows what was just granted.
        for (const auto* hooks : {&mDueHooks, &mDataHooks}) {
            for (const auto& hook : *hooks)
                hook(visit, data);
        }
        return data;
    });
}

std::optional<HttpAnswer> Api::RefuseOversized(const HttpCall& http)
{
    std::size_t fields = 0;
    std::size_t bytes = 0;
    for (const auto* list : {&http.form, &http.query}) {
        fields += list->size();
        for (const auto& [name, value] : *list)
            bytes += name.size() + value.size();
    }
    // Both bounds are inclusive: 256 fields pass, 257 do not.
    if (fields <= kMostFields && bytes <= kLongestFields)
        return std::nullopt;
    return Refuse(413, ApiError::Invalid);
}

HttpAnswer Api::Handle(const HttpCall& http)
{
    if (auto refusal = RefuseOversized(http))
        return std::move(*refusal);
    // Looked up by exact path before any token is read. The handler runs outside Run, without a
    // Visit.
    if (const auto open = mUnauthenticated.find(http.path); open != mUnauthenticated.end() && http.method == "POST")
        return open->second(mRealm, http);

    std::optional<Account> account;
    if (http.authorization.starts_with(kBearer))
        account = mRealm.accounts.FindByToken(http.authorization.substr(kBearer.size()));
    if (!account)
        return Refuse(401, ApiError::Invalid);

    // The first route that fits wins, in order of registration, so a fixed path must be registered
    // before a "*" pattern that would also fit it.
    for (const Route& route : mRoutes) {
        const auto arguments = route.method == http.method ? Match(route.pattern, http.path) : std::nullopt;
        if (!arguments)
            continue;
        return Run(*account, [&](Visit& visit) {
            Call call{visit, http, *arguments};
            Json data = route.endpoint(call);
            // Call holds a copy of the Visit, sharing the account by reference but with a meta of
            // its own, which has to be handed back for Run to see it.
            visit.meta = std::move(call.meta);
            return data;
        });
    }
    return Refuse(404, ApiError::NotAvailable);
}

} // namespace backend
