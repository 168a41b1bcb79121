// The desktop forms of the services that stand for an outside account: analytics, reports and social networks.

#include "platform/desktop/Desktop.h"
#include "platform/services/Analytics.h"
#include "platform/services/Social.h"

#include <array>
#include <charconv>

namespace platform {
namespace {

using namespace engine;
using namespace desktop;

/// A float as the shortest decimal that reads back as it, so that 0.1f is recorded as 0.1.
double AsWritten(float number)
{
    // 32 characters hold the shortest form of any float, such as the 15 of "-1.17549435e-38", so
    // the error code is not looked at.
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), number).ptr;
    double value = 0;
    // Reading the digits gives the double nearest to that decimal. A plain cast would widen 0.1f
    // to 0.10000000149011612 instead.
    std::from_chars(text.data(), end, value);
    return value;
}

Json ToJson(const AnalyticsValue& value)
{
    // The branch is chosen at compile time for the type held. A type added to the variant must be
    // one that Json can be built from, or get a branch of its own here.
    return std::visit(
        []<class T>(const T& held) {
            if constexpr (std::is_same_v<T, float>)
                return Json(AsWritten(held));
            else if constexpr (std::is_same_v<T, DateTime>)
                return Json(held.ToString("yyyy-MM-ddTHH:mm:ss.fffZ"));
            else
                return Json(held);
        },
        value);
}

// The caller may pass an entry with members of its own, which end up beside the parameters and not
// among them. The common members are set afterwards, so they replace members of the same name. A
// sale of 0.99 EUR gives price, currency, time, event and parameters.
void RecordEvent(const std::string& service, const std::string& name, const AnalyticsParameters& parameters,
                 Json entry = Json::object())
{
    entry["time"] = Time::UtcNow().ToString();
    entry["event"] = name;
    // In the order sent, since a service may read its parameters by position.
    entry["parameters"] = Json::object();
    for (const auto& [key, value] : parameters)
        entry["parameters"][key] = ToJson(value);
    Record(service, entry);
}

Json Sale(float price, const std::string& currencyCode)
{
    // Json takes a list of pairs that begin with text as an object, here {"price": 0.99,
    // "currency": "EUR"} for 0.99f and "EUR".
    return {{"price", AsWritten(price)}, {"currency", currencyCode}};
}

/// Its in-app messages are the files of the inbox "messages", with the members of InAppMessage.
class DesktopEngagement final : public EngagementAnalytics {
public:
    // Without a key the service stays unstarted: events are dropped and the inbox is left alone.
    void Initialize(const std::string& appKey, LogLevel /*level*/) override { mStarted = !appKey.empty(); }

    void PostCustomEvent(const std::string& name, const AnalyticsParameters& attributes) override
    {
        if (mStarted)
            RecordEvent("engagement", name, attributes);
    }

    // The item takes the place of the event's name.
    void PostBuyItem(const std::string& item, float price, const std::string& currencyCode,
                     const AnalyticsParameters& attributes) override
    {
        if (mStarted)
            RecordEvent("engagement", item, attributes, Sale(price, currencyCode));
    }

    // Moves the waiting files into mMessages, where GetMessageHeaders and GetMessage look. Neither
    // of these reads the inbox, so a message becomes visible to them through this call, and it is
    // counted once.
    void CountNewMessages(std::function<void(const std::string&)> callback) override
    {
        std::vector<Json> arrived = mStarted ? TakeInbox("messages") : std::vector<Json>();
        for (Json& content : arrived)
            mMessages[NewId()] = {.content = std::move(content)};
        // The contents were moved out of the elements, but the elements are still there, so three
        // files are answered as "3".
        Answer(std::move(callback), std::to_string(arrived.size()));
    }

    void GetMessageHeaders(MessageType type, std::function<void(const std::vector<MessageHeader>&)> callback) override
    {
        std::vector<MessageHeader> headers;
        for (const auto& [id, message] : mMessages) {
            // For Read the right side is true and the read messages pass. For a type other than
            // All and Read it is false, so the unread ones pass. They come in the order of their
            // random ids, not of arrival.
            if (type == MessageType::All || message.isRead == (type == MessageType::Read))
                headers.push_back({{"cid", id}, {"mid", id}});
        }
        Answer(std::move(callback), headers);
    }

    void GetMessage(const std::string& /*contentId*/, const std::string& messageId,
                    std::function<void(const InAppMessage&)> callback) override
    {
        // The content id is not needed, since the headers give the same id for both. An id that is
        // not held gets no answer: the callback is dropped.
        const auto found = mMessages.find(messageId);
        if (found == mMessages.end())
            return;
        // Marked before the answer is posted, so headers asked for in the callback already count
        // this message as read.
        found->second.isRead = true;
        const auto text = [&](const char* key) { return json::String(found->second.content, key); };
        Answer(std::move(callback), InAppMessage{text("title"),
                                                 text("message"),
                                                 text("templateId"),
                                                 text("imageUrl"),
                                                 text("titleColor"),
                                                 text("messageColor"),
                                                 {}});
    }

private:
    struct Message {
        Json content;
        bool isRead = false;
    };

    bool mStarted = false;
    // By the id given on arrival. This is held in memory alone, and the files are gone from the
    // inbox, so messages and their read marks end with this object.
    std::map<std::string, Message> mMessages;
};

// The setters gather the sender's ids in mSender, and LogEvent puts them beside the parameters of
// an event. An id set later therefore appears from the next event on, and not in earlier ones.
class DesktopAttribution final : public AttributionAnalytics {
public:
    void SetDebug(bool debug) override { mDebug = debug; }
    void SetAppId(const std::string& applicationId) override { mSender["app"] = applicationId; }
    void Start(const std::string& developerKey, const std::string&) override { mStarted = !developerKey.empty(); }
    void SetCustomerUserId(const std::string& userId) override { mSender["user"] = userId; }

    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override
    {
        // Comes before the test of mStarted, so debugging also shows events that are not recorded
        // for want of a key.
        if (mDebug)
            Log::Info("Attribution event " + name);
        if (mStarted)
            RecordEvent("attribution", name, parameters, mSender);
    }

private:
    bool mDebug = false;
    bool mStarted = false;
    // Handed to RecordEvent by value. The time, name and parameters are added to that copy, so
    // nothing of one event reaches the next.
    Json mSender = Json::object();
};

// Needs no start or key: events are recorded from the first call on.
class DesktopEngineAnalytics final : public EngineAnalytics {
public:
    void CustomEvent(const std::string& name, const AnalyticsParameters& parameters) override
    {
        RecordEvent("engine", name, parameters);
    }

    // The purchase's context becomes the event's name and its other details go beside the
    // parameters. The level is left out when it is empty, rather than recorded as empty text.
    void Transaction(const Purchase& purchase, const AnalyticsParameters& parameters) override
    {
        Json sale = {{"price", AsWritten(purchase.price)},
                     {"itemId", purchase.itemId},
                     {"itemType", purchase.itemType},
                     {"transactionId", purchase.transactionId}};
        if (!purchase.level.empty())
            sale["level"] = purchase.level;
        RecordEvent("engine", purchase.transactionContext, parameters, std::move(sale));
    }
};

// A report passes through three steps: CreateReport queues the callback, Update calls it with a
// new report, and SendReport records what the game hands back. The first two work without
// Configure, the last records nothing before it.
class DesktopUserReporting final : public UserReporting {
public:
    bool IsConfigured() const override { return mConfigured; }
    void Configure() override { mConfigured = true; }

    void CreateReport(std::function<void(UserReport)> ready) override
    {
        // Update calls what is queued without a test, so an empty callback must not get in.
        if (ready)
            mAsked.push_back(std::move(ready));
    }

    /// Hands over the reports asked for, each naming the frame that put it together.
    void Update() override
    {
        // The list is emptied before the first call. A callback that asks for another report adds
        // to the new list, which waits for the next Update, and does not disturb the one being
        // walked.
        for (auto& ready : std::exchange(mAsked, {}))
            ready(UserReport{"", {{"Frame", std::to_string(Time::FrameCount())}}});
    }

    // The summary becomes the event's name and the fields its parameters. The answer is true
    // exactly when Configure has been called.
    void SendReport(const UserReport& report, std::function<void(bool)> done) override
    {
        if (mConfigured)
            RecordEvent("reports", report.summary, {report.fields.begin(), report.fields.end()});
        Answer(std::move(done), mConfigured);
    }

private:
    bool mConfigured = false;
    std::vector<std::function<void(UserReport)>> mAsked;
};

class DesktopSocialSdk final : public SocialSdk, public Tracked {
public:
    bool IsInitialized() const override { return mInitialized; }

    /// There are no screens of the network's own, so the game is never hidden.
    void Init(std::function<void()> onComplete, std::function<void(bool)> /*onHide*/) override
    {
        // The flag is set in the posted call and not in Init itself, so a login right after Init
        // still fails. It is set before onComplete, which may therefore log in at once.
        Post(Guard(this, [this, onComplete = std::move(onComplete)] {
            mInitialized = true;
            if (onComplete)
                onComplete();
        }));
    }

    // Goes through LogAppEvent, so an activation before the end of Init is not recorded.
    void ActivateApp() override { LogAppEvent("activate_app", std::nullopt, {}); }
    bool IsLoggedIn() const override { return mUserId.has_value(); }

    void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) override
    {
        SocialLoginResult result;
        if (mInitialized) {
            // KeptId gives the same id for this home folder, so a player who logs out and in again
            // is the same user.
            mUserId = result.userId = KeptId("socialUser");
            result.permissions = permissions;
        } else {
            result.error = "The social network is not initialised";
        }
        Answer(std::move(callback), result);
    }

    void LogInWithPublishPermissions(const std::vector<std::string>& permissions, LoginCallback callback) override
    {
        // Both kinds of login give what was asked for, without a question to the player.
        LogInWithReadPermissions(permissions, std::move(callback));
    }

    void LogOut() override { mUserId.reset(); }
    std::optional<std::string> AccessTokenUserId() const override { return mUserId; }

    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const AnalyticsParameters& parameters) override
    {
        // Without a value the entry has no member "value", which keeps that case apart from a
        // value of 0.
        if (mInitialized)
            RecordEvent("social", name, parameters, valueToSum ? Json{{"value", *valueToSum}} : Json::object());
    }

    void LogPurchase(float price, const std::string& currencyCode, const AnalyticsParameters& parameters) override
    {
        if (mInitialized)
            RecordEvent("social", "purchase", parameters, Sale(price, currencyCode));
    }

private:
    bool mInitialized = false;
    // Has a value exactly while a user is logged in; IsLoggedIn rests on this.
    std::optional<std::string> mUserId;
};

// The flags form a chain: Activate copies mInitialized and Authenticate copies mActive. A step
// taken too early leaves its flag false and has to be repeated after the one before it. SignOut
// clears the last flag alone, so Authenticate is enough to return.
class DesktopGamesService final : public GamesService {
public:
    void Initialize(const Configuration&) override { mInitialized = true; }
    void Activate() override { mActive = mInitialized; }
    bool IsActive() const override { return mActive; }

    void Authenticate(std::function<void(bool)> callback) override
    {
        mAuthenticated = mActive;
        Answer(std::move(callback), mAuthenticated);
    }

    bool IsAuthenticated() const override { return mAuthenticated; }
    void SignOut() override { mAuthenticated = false; }

private:
    bool mInitialized = false;
    bool mActive = false;
    bool mAuthenticated = false;
};

class DesktopInvitations final : public Invitations {
public:
    // An invitation with a link is recorded under its title and answered with one new id. One
    // without a link is not recorded and is answered with an error.
    void Send(const Invite& invite, std::function<void(const Result&)> callback) override
    {
        Result result;
        if (invite.deepLinkUrl.empty()) {
            result.error = "The invitation has no link";
        } else {
            result.invitationIds = {NewId()};
            RecordEvent("invitations", invite.title, {{"message", invite.message}, {"link", invite.deepLinkUrl}});
        }
        Answer(std::move(callback), result);
    }
};

} // namespace

// The classes above are in an unnamed namespace, so other files get them through these functions.
// A call makes a new object with its own state, which the caller owns.
std::unique_ptr<EngagementAnalytics> EngagementAnalytics::MakeDesktop()
{
    return std::make_unique<DesktopEngagement>();
}

std::unique_ptr<AttributionAnalytics> AttributionAnalytics::MakeDesktop()
{
    return std::make_unique<DesktopAttribution>();
}

std::unique_ptr<EngineAnalytics> EngineAnalytics::MakeDesktop()
{
    return std::make_unique<DesktopEngineAnalytics>();
}

std::unique_ptr<UserReporting> UserReporting::MakeDesktop()
{
    return std::make_unique<DesktopUserReporting>();
}

std::unique_ptr<SocialSdk> SocialSdk::MakeDesktop()
{
    return std::make_unique<DesktopSocialSdk>();
}

std::unique_ptr<GamesService> GamesService::MakeDesktop()
{
    return std::make_unique<DesktopGamesService>();
}

std::unique_ptr<Invitations> Invitations::MakeDesktop()
{
    return std::make_unique<DesktopInvitations>();
}

} // namespace platform
