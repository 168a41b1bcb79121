#include "platform/Http.h"

#include "engine/core/Files.h"
#include "engine/core/Strings.h"
#include "platform/Settings.h"

#include <algorithm>
#include <atomic>
#include <curl/curl.h>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace platform {
namespace {

template <auto Free>
struct Freeing {
    void operator()(auto* handle) const { Free(handle); }
};

/// The longest that the transfer thread sleeps when nothing happens; the library wakes it sooner for its own timers.
constexpr int kIdleWaitMilliseconds = 1000;

/// The deployment's own certificate authorities, as one PEM text.
std::string OwnAuthorities()
{
    std::string pem;
    std::error_code noFolder;
    for (const auto& entry : std::filesystem::directory_iterator(Settings::Current().certificateFolder, noFolder))
        if (entry.path().extension() == ".crt")
            pem += engine::ReadFile(entry.path()).value_or("") + '\n';
    return pem;
}

std::string Escape(const std::string& text)
{
    const std::unique_ptr<char, Freeing<curl_free>> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())));
    return engine::ReplaceAll(escaped.get(), "%20", "+");
}

template <class Item>
bool Erase(std::vector<std::shared_ptr<Item>>& items, const std::shared_ptr<Item>& item)
{
    return std::erase(items, item) > 0;
}

} // namespace

/// The easy handle of one exchange and what came back. It is set up where the transfer is made; from then until it has
/// finished only the transfer thread touches it, and after that only the thread that polls.
struct HttpTransfer::Exchange {
    explicit Exchange(const HttpRequest& request)
    {
        Set(CURLOPT_URL, request.url.c_str());
        Set(CURLOPT_ERRORBUFFER, errorText);
        Set(CURLOPT_WRITEFUNCTION, &OnBody);
        Set(CURLOPT_WRITEDATA, this);
        Set(CURLOPT_HEADERFUNCTION, &OnHeaderLine);
        Set(CURLOPT_HEADERDATA, this);
        SetLimits(request.timeout);
        SetTrust();
        SetContent(request);
    }

    void Set(CURLoption option, auto value) { curl_easy_setopt(easy.get(), option, value); }

    void SetLimits(std::chrono::seconds timeout)
    {
        // Addresses also come from servers, and must not name local files.
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        // Later versions have no reason phrase, and callers expect three words in the status line.
        Set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
        Set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_CONNECTTIMEOUT, long{timeout.count()});
        Set(CURLOPT_LOW_SPEED_TIME, long{timeout.count()});
        Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    }

    void SetTrust()
    {
        std::string pem = OwnAuthorities();
        curl_blob authorities{pem.data(), pem.size(), CURL_BLOB_COPY};
        if (pem.empty())
            return;
        // The system's authorities stay trusted through their folder, which spares parsing all of them each time.
        Set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        Set(CURLOPT_CAINFO_BLOB, &authorities);
    }

    void SetContent(const HttpRequest& request)
    {
        AddHeader("Expect:");
        for (const auto& [name, value] : request.headers) {
            const std::string line = name + ": " + value;
            if (line.find_first_of("\r\n") == std::string::npos)
                AddHeader(line);
        }
        Set(CURLOPT_HTTPHEADER, requestHeaders.get());
        if (request.form)
            Set(CURLOPT_COPYPOSTFIELDS, EncodeForm(*request.form).c_str());
        // The library silently sends a request again when a reused connection dies unanswered, which could buy a
        // chest twice. So whatever may change an account gets a connection of its own.
        if (request.form || !request.headers.empty()) {
            Set(CURLOPT_FRESH_CONNECT, 1L);
            Set(CURLOPT_FORBID_REUSE, 1L);
        }
    }

    void AddHeader(const std::string& line)
    {
        requestHeaders.reset(curl_slist_append(requestHeaders.release(), line.c_str()));
    }

    static std::size_t OnBody(char* data, std::size_t, std::size_t size, void* exchange)
    {
        auto& self = *static_cast<Exchange*>(exchange);
        self.body.append(data, size);
        curl_off_t total = 0;
        curl_easy_getinfo(self.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        self.expected = total;
        self.received = self.body.size();
        return size;
    }

    static std::size_t OnHeaderLine(char* data, std::size_t, std::size_t size, void* exchange)
    {
        HttpFields& headers = static_cast<Exchange*>(exchange)->headers;
        const std::string_view line(data, size);
        if (line.starts_with("HTTP/"))
            headers = {{"STATUS", std::string(engine::Trim(line))}};
        else if (const auto colon = line.find(':'); colon != std::string_view::npos)
            headers.emplace_back(line.substr(0, colon), engine::Trim(line.substr(colon + 1)));
        return size;
    }

    /// On the transfer thread, once the library is done with the exchange.
    void Complete(CURLcode result)
    {
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (result != CURLE_OK) {
            error = *errorText ? errorText : curl_easy_strerror(result);
            headers.clear();
            body.clear();
        } else if (status >= 400 && !headers.empty()) {
            const std::string& statusLine = headers.front().second;
            error = statusLine.substr(statusLine.find(' ') + 1);
        }
    }

    std::unique_ptr<curl_slist, Freeing<curl_slist_free_all>> requestHeaders;
    char errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, Freeing<curl_easy_cleanup>> easy{curl_easy_init()};
    HttpFields headers;
    std::string body;
    std::optional<std::string> error;
    /// What has arrived of the body, and what its length is said to be, for a look while it runs.
    std::atomic<std::size_t> received = 0;
    std::atomic<curl_off_t> expected = 0;
    /// Handed over by PollAll; only the thread that polls reads or writes it.
    bool done = false;
};

/// The one multi handle, which keeps connections open between transfers, and the thread that drives it: connecting,
/// the TLS handshake and reading take nothing from the frames of the thread that polls. Each transfer shares in owning
/// it, so it outlasts those that static objects hold.
struct HttpTransfer::Pool {
    using Exchanges = std::vector<std::shared_ptr<Exchange>>;

    Pool()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        worker = std::make_unique<std::thread>([this] { Run(); });
        static const int registered = pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild);
        (void)registered;
        current = this;
    }

    ~Pool()
    {
        current = nullptr;
        stopping = true;
        curl_multi_wakeup(multi);
        worker->join();
        curl_multi_cleanup(multi);
    }

    static const std::shared_ptr<Pool>& Get()
    {
        static const auto pool = std::make_shared<Pool>();
        return pool;
    }

    void Start(std::shared_ptr<Exchange> exchange)
    {
        {
            const std::scoped_lock lock(mutex);
            starting.push_back(std::move(exchange));
        }
        ++inFlight;
        curl_multi_wakeup(multi);
    }

    /// Stops an exchange that has not been handed over. The transfer thread lets go of it when it next looks.
    void Abandon(const std::shared_ptr<Exchange>& exchange)
    {
        --inFlight;
        {
            const std::scoped_lock lock(mutex);
            if (Erase(starting, exchange) || Erase(finished, exchange))
                return;
            abandoned.push_back(exchange);
        }
        curl_multi_wakeup(multi);
    }

    void HandOver()
    {
        Exchanges ready;
        {
            const std::scoped_lock lock(mutex);
            ready.swap(finished);
        }
        for (const auto& exchange : ready)
            exchange->done = true;
        inFlight -= ready.size();
    }

    void Run()
    {
        while (!stopping) {
            WaitWhileForking();
            TakeOrders();
            int active = 0;
            curl_multi_perform(multi, &active);
            CollectFinished();
            curl_multi_poll(multi, nullptr, 0, kIdleWaitMilliseconds, nullptr);
        }
        for (const auto& exchange : running)
            curl_multi_remove_handle(multi, exchange->easy.get());
        running.clear();
    }

    void TakeOrders()
    {
        Exchanges added;
        Exchanges dropped;
        {
            const std::scoped_lock lock(mutex);
            added.swap(starting);
            dropped.swap(abandoned);
        }
        for (auto& exchange : added) {
            curl_multi_add_handle(multi, exchange->easy.get());
            running.push_back(std::move(exchange));
        }
        for (const auto& exchange : dropped) {
            if (Erase(running, exchange))
                curl_multi_remove_handle(multi, exchange->easy.get());
        }
    }

    void CollectFinished()
    {
        Exchanges ready;
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            const auto exchange = std::ranges::find(running, easy, [](const auto& each) { return each->easy.get(); });
            curl_multi_remove_handle(multi, easy);
            (*exchange)->Complete(result);
            ready.push_back(std::move(*exchange));
            running.erase(exchange);
        }
        if (ready.empty())
            return;
        // One abandoned while it ran may have finished before this thread saw it go: it is nobody's to hand over, and
        // its owner has already stopped counting it.
        const std::scoped_lock lock(mutex);
        for (auto& exchange : ready)
            if (!Erase(abandoned, exchange))
                finished.push_back(std::move(exchange));
    }

    // A child process has no transfer thread of its own. The connections of the transfers that run while a process
    // forks belong to both processes, and the parent goes on with them; so the child's copies fail, and are left
    // alone, since closing one could write to a connection of the parent. The thread is held still outside the
    // library meanwhile, and the child starts afresh.
    void WaitWhileForking()
    {
        if (!holdStill)
            return;
        isStill = true;
        while (holdStill)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        isStill = false;
    }

    static void BeforeFork()
    {
        if (!current)
            return;
        current->holdStill = true;
        curl_multi_wakeup(current->multi);
        while (!current->isStill)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    static void AfterForkInParent()
    {
        if (!current)
            return;
        current->holdStill = false;
        // Until the thread has moved on, a fork that followed at once would find it still and not wait for it.
        while (current->isStill)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    static void AfterForkInChild()
    {
        if (current)
            current->StartAfresh();
    }

    void StartAfresh()
    {
        // The parent's thread and multi handle are not this process's to join or clean up.
        (void)worker.release();
        multi = curl_multi_init();
        const std::scoped_lock lock(mutex);
        for (auto& exchange : running) {
            (void)exchange->easy.release();
            if (!Erase(abandoned, exchange))
                starting.push_back(std::move(exchange));
        }
        running.clear();
        // Those not yet started are the parent's to send too: a copy sent from here would be a second request.
        for (auto& exchange : starting) {
            exchange->body.clear();
            exchange->headers.clear();
            exchange->error = "The process forked while the transfer ran";
            finished.push_back(std::move(exchange));
        }
        starting.clear();
        isStill = false;
        holdStill = false;
        worker = std::make_unique<std::thread>([this] { Run(); });
    }

    static inline Pool* current = nullptr;

    CURLM* multi = nullptr;
    std::unique_ptr<std::thread> worker;
    std::atomic<bool> stopping = false;
    std::atomic<bool> holdStill = false;
    std::atomic<bool> isStill = false;

    std::mutex mutex;
    /// Under the mutex: made but not yet seen by the transfer thread, abandoned while it ran, finished and not yet
    /// handed over.
    Exchanges starting;
    Exchanges abandoned;
    Exchanges finished;
    /// The transfer thread's own.
    Exchanges running;
    /// The thread that polls keeps this count.
    std::size_t inFlight = 0;
};

HttpTransfer::HttpTransfer(HttpRequest request) : mPool(Pool::Get()), mExchange(std::make_shared<Exchange>(request))
{
    mPool->Start(mExchange);
}

HttpTransfer::HttpTransfer(std::string url) : HttpTransfer(HttpRequest{.url = std::move(url)}) {}

HttpTransfer::~HttpTransfer()
{
    if (!mExchange->done)
        mPool->Abandon(mExchange);
}

bool HttpTransfer::IsDone() const
{
    return mExchange->done;
}

float HttpTransfer::Progress() const
{
    if (IsDone())
        return 1;
    const auto total = static_cast<double>(mExchange->expected);
    return total > 0 ? static_cast<float>(std::min(1.0, static_cast<double>(mExchange->received) / total)) : 0;
}

const std::optional<std::string>& HttpTransfer::Error() const
{
    return mExchange->error;
}

const std::string& HttpTransfer::Body() const
{
    return mExchange->body;
}

std::optional<std::string> HttpTransfer::Header(std::string_view name) const
{
    for (const auto& [key, value] : mExchange->headers)
        if (engine::EqualsIgnoreCase(key, name))
            return value;
    return std::nullopt;
}

void HttpTransfer::PollAll()
{
    if (InFlight() > 0)
        Pool::Get()->HandOver();
}

std::size_t HttpTransfer::InFlight()
{
    return Pool::Get()->inFlight;
}

std::string EncodeForm(const HttpFields& fields)
{
    std::string form;
    for (const auto& [name, value] : fields)
        form += (form.empty() ? "" : "&") + Escape(name) + '=' + Escape(value);
    return form;
}

} // namespace platform
