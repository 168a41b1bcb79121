/*
 * Builds and runs the whole backend in one process: the realm, the API, the content, message, web
 * and matchmaker servers, a clock and the residents. Web requests pass through OnRequest, which
 * records them and answers from a canned answer or the API. The realm's mutex guards the state
 * that server threads, the clock and the public methods share. Backend's own methods are a thin
 * layer that takes this lock and reads, edits or overrides that state. Ports are kept in a file
 * from one start to the next.
 */
#include "backend/Backend.h"

#include "backend/MessageServer.h"
#include "backend/api/Ads.h"
#include "backend/clubs/Residents.h"
#include "backend/lobby/Matchmaker.h"
#include "engine/core/Files.h"
#include "platform/Settings.h"

namespace backend {
namespace {

namespace fs = std::filesystem;

/// The folder holds the authority's key and every account's credentials.
fs::path MakePrivate(const fs::path& folder)
{
    if (!engine::MakePrivateFolder(folder))
        throw std::runtime_error("Cannot make " + folder.string());
    // One that an earlier backend made is closed to others as well.
    fs::permissions(folder, fs::perms::owner_all);
    // Made absolute, so that a later change of the working directory does not move it.
    return fs::absolute(folder);
}

/// The ports of the last start, which a client that is still running will come back to.
class KeptPorts {
public:
    // A missing or malformed file is no error: it leaves a null Json, as on a first start. mFile
    // must be declared before mPorts, whose initializer reads it.
    explicit KeptPorts(fs::path file)
        : mFile(std::move(file)), mPorts(engine::json::Parse(engine::ReadFile(mFile).value_or("")).value_or(Json()))
    {
    }

    std::uint16_t operator[](std::string_view server) const
    {
        return static_cast<std::uint16_t>(engine::json::Int(mPorts, server));
    }

    // Writes the file only; the ports read at the start stay in mPorts.
    void Save(const Json& ports) const
    {
        if (!engine::ReplaceFile(mFile, engine::json::Dump(ports)))
            throw std::runtime_error("Cannot write " + mFile.string());
    }

private:
    fs::path mFile;
    Json mPorts;
};

/// Runs the topics' tick hooks, and sends the news that wait for an answer to go out first.
class Clock {
public:
    static constexpr auto kInterval = std::chrono::milliseconds(100);

    // The thread starts in the initializer list, so mThread must stay the last member: the
    // references are set before it runs, and the jthread stops and joins before they go.
    Clock(Realm& realm, Api& api)
        : mRealm(realm), mApi(api), mThread([this](const std::stop_token& stop) { Run(stop); })
    {
    }

private:
    void Run(const std::stop_token& stop)
    {
        // A message waits a whole interval, by which time the answer that it follows has been written.
        std::vector<std::pair<std::uint32_t, Message>> due;
        while (!stop.stop_requested()) {
            // Sleeps before it takes the lock, so that requests can be answered in between.
            std::this_thread::sleep_for(kInterval);
            const std::scoped_lock lock(mRealm.mutex);
            for (const auto& [account, message] : due)
                mRealm.push(account, message);
            // What comes due now queues behind the news of the requests answered meanwhile.
            mApi.Tick();
            // Takes the queue whole, to be sent on the next turn. News queued 50 ms before this
            // point go out about 150 ms after they were queued, and news queued just before it
            // after about 100 ms.
            due = std::exchange(mRealm.deferred, {});
        }
    }

    Realm& mRealm;
    Api& mApi;
    std::jthread mThread;
};

/// The settings' links, and the page of the content server that each one opens.
constexpr std::pair<const char*, const char*> kLinkPages[] = {{"storePage", "store.html"},
                                                              {"privacy", "privacy.html"},
                                                              {"terms", "terms.html"},
                                                              {"facebook", "community.html#facebook"},
                                                              {"twitter", "community.html#twitter"},
                                                              {"reddit", "community.html#reddit"},
                                                              {"news", "news.html"},
                                                              {"deepLink", "store.html#invite"}};

struct CannedAnswer {
    std::string path;
    HttpAnswer answer;
    // How many more requests it answers; at 0 it is passed over.
    int times = 0;
};

} // namespace

/// Out of the unnamed namespace, so that the journal of requests finds it.
std::size_t JournalSize(const RecordedRequest& request)
{
    // Counts the characters of the texts, not the memory of the containers around them.
    std::size_t size = request.method.size() + request.target.size() + request.authorization.size();
    for (const auto& [name, value] : request.form)
        size += name.size() + value.size();
    return size;
}

// Members are built in the order declared and destroyed in reverse, and many initializers read
// earlier members. Moving one can make another read something not yet built, or leave a thread
// using something already gone.
struct Backend::Servers {
    explicit Servers(const Options& options)
        : folder(MakePrivate(options.folder)), realm(folder, options.content),
          content(identity, ports["content"], options.content),
          residents(realm, options.residentsOnTheirOwn ? ResidentLife::Pace::WallClock : ResidentLife::Pace::OnRequest)
    {
        // Saved once the servers are built, with the ports they report and not those asked for, so
        // that the next start asks for the ones really in use.
        ports.Save({{"content", content.Port()},
                    {"messages", messages.Port()},
                    {"web", web.Port()},
                    {"matchmaker", matchmaker.Port()},
                    {"manager", matchmaker.Manager().Port()}});
    }

    HttpAnswer OnRequest(const HttpCall& call)
    {
        // An oversized request is turned away before it waits for the lock, so that it holds up no other.
        if (auto refusal = Api::RefuseOversized(call))
            return std::move(*refusal);
        const std::scoped_lock lock(realm.mutex);
        RecordedRequest recorded{call.method, call.target, call.form, call.authorization};
        // Recorded before it is answered, so the journal also holds requests that are refused or
        // get a canned answer. The journal gets a copy, since the watcher reads the record
        // afterwards.
        requests.Add(recorded);
        HttpAnswer answer = Answer(call);
        // The watcher runs after the answer is made but before it is returned, with the lock held,
        // so a slow one delays every other request.
        if (watcher)
            watcher(recorded);
        return answer;
    }

    HttpAnswer Answer(const HttpCall& call)
    {
        for (CannedAnswer& canned : cannedAnswers) {
            // The path is compared by prefix: "purchase" also catches "purchase-hero/3". The
            // earliest entry with uses left wins, and the API never sees the request, so no token
            // is checked and no account changes.
            if (canned.times > 0 && call.path.starts_with(canned.path)) {
                --canned.times;
                return canned.answer;
            }
        }
        return api.Handle(call);
    }

    // Reads the addresses of the running servers, the matchmaker's among them. The matchmaker is
    // handed this method while it is being built, so it may be called only once that is done.
    void WriteSettings(const fs::path& home)
    {
        platform::Settings settings;
        settings.contentUrl = content.Url();
        settings.production.webUrl = web.Url();
        settings.production.messageHost = kLoopback;
        settings.production.messagePort = messages.Port();
        settings.production.matchmakerHost = kLoopback;
        settings.production.matchmakerPort = matchmaker.Port();
        // Copied as a whole, so every production address must be set above this line.
        settings.staging = settings.production;
        settings.managerHost = kLoopback;
        settings.managerPort = matchmaker.Manager().Port();
        settings.certificateFolder = authority.CertificateFolder().string();
        // Every link that the game offers opens one of the pages that ship with it.
        for (const auto& [name, page] : kLinkPages)
            settings.links[name] = content.Url() + "/pages/" + page;
        settings.gameId = kGameId;
        // The desktop's analytics only write to the client's home folder, and take any key.
        settings.engagementAppKey = settings.attributionDeveloperKey = "local";
        {
            // The lock covers only the ad settings, which are taken from the realm; the file is
            // written after it is released.
            const std::scoped_lock lock(realm.mutex);
            WriteAdSettings(realm, settings);
        }
        settings.Save(home / platform::Settings::kFileName);
    }

    const fs::path folder;
    const KeptPorts ports{folder / "ports.json"};
    const Authority authority{folder};
    // The names cover both ways a client on this machine may address the servers, as the settings
    // give the loopback host.
    const Identity identity = authority.Issue({kLoopback, "localhost"});

    Realm realm;
    // Its constructor registers every topic against the realm, so the realm must stand first.
    Api api{realm};
    Journal<RecordedRequest> requests;
    // Empty until WatchRequests sets it; OnRequest checks before calling.
    std::function<void(const RecordedRequest&)> watcher;
    std::vector<CannedAnswer> cannedAnswers;

    // Each may use what stands before it, from its own threads, until it is destroyed.
    HttpsServer content;
    MessageServer messages{realm, api, identity, ports["messages"]};
    // Requests may arrive before the members below are built, so OnRequest and Answer may use only
    // those above.
    HttpsServer web{identity, ports["web"], std::bind_front(&Servers::OnRequest, this)};
    Matchmaker matchmaker{realm,
                          identity,
                          ports["matchmaker"],
                          {ports["manager"], folder / "matches", std::bind_front(&Servers::WriteSettings, this)}};
    Clock clock{realm, api};
    ResidentLife residents;
};

Backend::Backend(Options options) : mServers(std::make_unique<Servers>(options)) {}

// Defined here because unique_ptr needs the complete Servers type to delete it.
Backend::~Backend() = default;

void Backend::WriteClientSettings(const fs::path& home) const
{
    mServers->WriteSettings(home);
}

// An unknown device gets a new account first, with all the new-account hooks run. That account is
// saved on its own, so it remains even if the edit throws.
std::uint32_t Backend::EditAccount(const std::string& deviceId, const std::function<void(Account&)>& edit)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    Account account = mServers->api.FindOrCreateAccount(deviceId);
    edit(account);
    // The account is a copy, so without this the edit would be lost.
    mServers->realm.accounts.Save(account);
    return account.id;
}

void Backend::EditAccount(std::uint32_t id, const std::function<void(Account&)>& edit)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    // An id that no account has makes value() throw bad_optional_access.
    Account account = mServers->realm.accounts.Find(id).value();
    edit(account);
    mServers->realm.accounts.Save(account);
}

void Backend::StepResidents()
{
    mServers->residents.StepWhenDue();
}

void Backend::OnNewAccount(std::function<void(Account&)> edit)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    // The topics registered their hooks when the Api was built, so this edit runs after them and
    // sees the account as they prepared it. It touches only accounts made from now on, and Create
    // saves the result.
    mServers->api.OnNewAccount([edit = std::move(edit)](Visit& visit) { edit(visit.account); });
}

Account Backend::GetAccount(std::uint32_t id) const
{
    const std::scoped_lock lock(mServers->realm.mutex);
    return mServers->realm.accounts.Find(id).value();
}

void Backend::OnNewAccount(std::function<void(Account&, Clubs&)> edit)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    // Runs inside Create's transaction, before the account's final save.
    mServers->api.OnNewAccount([edit = std::move(edit)](Visit& visit) { edit(visit.account, visit.realm.clubs); });
}

std::pair<int, std::string> Backend::AskAs(const std::string& deviceId, const std::string& path,
                                           const std::vector<std::pair<std::string, std::string>>& form)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    const Account account = mServers->api.FindOrCreateAccount(deviceId);
    // An empty form makes the call a GET, so a POST needs at least one field. The path is matched
    // as it stands: a "?" in it is not split off into query fields.
    HttpCall call{.method = form.empty() ? "GET" : "POST", .path = path, .authorization = "Bearer " + account.token};
    for (const auto& [name, value] : form)
        call.form.emplace_back(name, value);
    // Goes straight to the API, past OnRequest, so canned answers do not apply and neither the
    // journal nor the watcher sees it.
    const HttpAnswer answer = mServers->api.Handle(call);
    return {answer.status, answer.body};
}

void Backend::EditRealm(const std::function<void(Realm&)>& edit)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    // One transaction around the whole edit, so that its database writes are kept together or, if
    // it throws, not at all.
    mServers->realm.accounts.Database().RunInTransaction([&] { edit(mServers->realm); });
}

std::vector<int> Backend::MatchServerProcesses() const
{
    const std::scoped_lock lock(mServers->realm.mutex);
    return mServers->matchmaker.Manager().ServerProcesses();
}

std::size_t Backend::MatchesUnderWay() const
{
    const std::scoped_lock lock(mServers->realm.mutex);
    return mServers->matchmaker.Manager().Matches();
}

int Backend::Push(const Message& message)
{
    // Sealing changes the message, so it is done on a copy, and before the frame is taken.
    Message sealed = message;
    sealed.Seal();
    return PushBytes(sealed.Frame());
}

// Sends the bytes as they are, with no sealing or framing, so the caller can send a frame that
// Push would never make.
int Backend::PushBytes(const std::vector<std::uint8_t>& bytes)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    return mServers->messages.Broadcast(bytes);
}

void Backend::DropConnections()
{
    mServers->messages.DropConnections();
}

void Backend::AnswerHellosWith(std::optional<std::vector<Message>> messages)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    // No value and an empty list are different states here, and both are passed on as given.
    mServers->messages.cannedHelloAnswer = std::move(messages);
}

void Backend::FollowLoginsWith(std::vector<Message> messages)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    mServers->messages.newsAfterLogin = std::move(messages);
}

std::vector<std::vector<std::uint8_t>> Backend::TakeMessages()
{
    const std::scoped_lock lock(mServers->realm.mutex);
    return mServers->messages.received.Take();
}

void Backend::AnswerRequestsWith(std::string path, int status, std::string body, int times)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    // Used-up entries are cleared out here and not in Answer, which keeps the list from growing. A
    // new entry goes to the end, so an older one for the same path is used up first, and one added
    // with times of 0 never answers.
    std::erase_if(mServers->cannedAnswers, [](const auto& canned) { return canned.times <= 0; });
    mServers->cannedAnswers.push_back({std::move(path), {status, std::move(body)}, times});
}

void Backend::DropCannedAnswers()
{
    const std::scoped_lock lock(mServers->realm.mutex);
    mServers->cannedAnswers.clear();
}

std::vector<RecordedRequest> Backend::TakeRequests()
{
    const std::scoped_lock lock(mServers->realm.mutex);
    // Holds web requests only: oversized ones are turned away before they are recorded, and those
    // of AskAs do not come this way.
    return mServers->requests.Take();
}

void Backend::WatchRequests(std::function<void(const RecordedRequest&)> watcher)
{
    const std::scoped_lock lock(mServers->realm.mutex);
    // OnRequest calls the watcher under this same lock, so one request never sees it change
    // halfway. An empty function ends the watching.
    mServers->watcher = std::move(watcher);
}

} // namespace backend
