#include "platform/Http.h"

#include "engine/core/Files.h"
#include "engine/core/Strings.h"
#include "platform/Settings.h"

#include <algorithm>
#include <curl/curl.h>

namespace platform {
namespace {

template <auto Free>
struct Freeing {
    void operator()(auto* handle) const { Free(handle); }
};

/// The one multi handle, which keeps connections open between transfers. Each transfer shares in owning it, so it
/// outlasts those that static objects hold.
struct Pool {
    Pool()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~Pool() { curl_multi_cleanup(multi); }

    static const std::shared_ptr<Pool>& Get()
    {
        static const auto pool = std::make_shared<Pool>();
        return pool;
    }

    CURLM* multi = nullptr;
    std::size_t inFlight = 0;
};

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

} // namespace

struct HttpTransfer::Exchange {
    explicit Exchange(const HttpRequest& request)
    {
        Set(CURLOPT_URL, request.url.c_str());
        Set(CURLOPT_PRIVATE, this);
        Set(CURLOPT_ERRORBUFFER, errorText);
        Set(CURLOPT_WRITEFUNCTION, &OnBody);
        Set(CURLOPT_WRITEDATA, this);
        Set(CURLOPT_HEADERFUNCTION, &OnHeaderLine);
        Set(CURLOPT_HEADERDATA, this);
        SetLimits(request.timeout);
        SetTrust();
        SetContent(request);
        curl_multi_add_handle(pool->multi, easy.get());
        ++pool->inFlight;
    }

    ~Exchange() { Detach(); }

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
        static_cast<Exchange*>(exchange)->body.append(data, size);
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
        Detach();
    }

    void Detach()
    {
        if (std::exchange(done, true))
            return;
        curl_multi_remove_handle(pool->multi, easy.get());
        --pool->inFlight;
    }

    std::shared_ptr<Pool> pool = Pool::Get();
    std::unique_ptr<curl_slist, Freeing<curl_slist_free_all>> requestHeaders;
    char errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, Freeing<curl_easy_cleanup>> easy{curl_easy_init()};
    HttpFields headers;
    std::string body;
    std::optional<std::string> error;
    bool done = false;
};

HttpTransfer::HttpTransfer(HttpRequest request) : mExchange(std::make_unique<Exchange>(request)) {}

HttpTransfer::HttpTransfer(std::string url) : HttpTransfer(HttpRequest{.url = std::move(url)}) {}

HttpTransfer::~HttpTransfer() = default;

bool HttpTransfer::IsDone() const
{
    return mExchange->done;
}

float HttpTransfer::Progress() const
{
    if (IsDone())
        return 1;
    curl_off_t total = 0;
    curl_easy_getinfo(mExchange->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    return total > 0 ? std::min(1.0f, static_cast<float>(Body().size()) / static_cast<float>(total)) : 0;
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
    if (InFlight() == 0)
        return;

    // One pass reads only so much; go on while data is waiting, or downloads would be paced by the frame rate.
    constexpr int kMostPasses = 64;
    CURLM* multi = Pool::Get()->multi;
    int running = 0;
    int ready = 1;
    for (int pass = 0; pass < kMostPasses && ready > 0; ++pass) {
        curl_multi_perform(multi, &running);
        curl_multi_wait(multi, nullptr, 0, 0, &ready);
    }

    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        Exchange* exchange = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &exchange);
        exchange->Complete(message->data.result);
    }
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
