/*
 * Queues web requests and runs them from Update, which finishes what has been answered, starts the
 * next queued request once nothing is in flight, and makes the periodic check-in.
 */
#include "online/WebAPI.h"

#include "app/GameVersion.h"
#include "multiplayer/NetMan.h"
#include "online/ClientWebRequest.h"

// Defined here because the header only declares ClientWebRequest, and destroying the owning
// pointers needs the full type.
WebAPI::WebAPI() = default;
WebAPI::~WebAPI() = default;

void WebAPI::Init()
{
    self = this;
    SetAuthToken(std::nullopt);
}

// Rebuilds all headers. Each request copies them when it is made, so those already queued keep the
// earlier token.
void WebAPI::SetAuthToken(const std::optional<std::string>& token)
{
    mAuthHeaders = {{"Cache-Control", "no-store"}};
    if (token)
        mAuthHeaders.emplace_back("Authorization", "Bearer " + *token);
}

std::string WebAPI::_GetEndpoint(std::string_view path)
{
    return path.empty() ? GameVersion::WebURL() : Format("{0}/{1}", GameVersion::WebURL(), path);
}

void WebAPI::Update()
{
    _StartSavedCheckins();
    // By index, because a callback may start a check-in, which is appended.
    for (auto i = std::ssize(mRequests) - 1; i >= 0; --i) {
        if (!mRequests[i]->IsFinished())
            continue;
        // Taken out of the list before its callback runs, so the callback no longer finds it in
        // RequestCount and may append to the list.
        const std::unique_ptr<ClientWebRequest> finished = std::move(mRequests[i]);
        mRequests.erase(mRequests.begin() + i);
        Contained([&] { finished->Update(); });
    }

    // A check-in that waits for its save on disk is already under way: what is queued after it must not overtake it.
    if (RequestCount() == 0 && !mRequestsQueue.empty()) {
        Start(std::move(mRequestsQueue.front()));
        mRequestsQueue.pop_front();
    }

    // Time goes on counting during a match, so a check-in that falls due there waits for its end.
    mCheckinSendTime += Time::Delta();
    const bool inMatch = NetMan::self && NetMan::self->IsMultiplayer();
    if (!inMatch && mCheckinSendTime >= kCheckinSendTime)
        SendCheckin();
}

std::unique_ptr<ClientWebRequest> WebAPI::MakeRequest(std::string_view path, std::optional<Form> form,
                                                      WebRequestCallback callback) const
{
    return std::make_unique<ClientWebRequest>(
        platform::HttpRequest{.url = _GetEndpoint(path), .form = std::move(form), .headers = mAuthHeaders},
        std::move(callback));
}

void WebAPI::Get(WebRequestCallback callback, std::string_view path)
{
    mRequestsQueue.push_back(MakeRequest(path, std::nullopt, std::move(callback)));
}

// The reference outlives the move from the queue to the running list, since only the owning
// pointer moves; it ends when Update has finished the request.
WebRequest& WebAPI::Post(WebRequestCallback callback, std::string_view path, Form form)
{
    return *mRequestsQueue.emplace_back(MakeRequest(path, std::move(form), std::move(callback)));
}

void WebAPI::Start(std::unique_ptr<ClientWebRequest> request)
{
    request->Execute();
    mRequests.push_back(std::move(request));
}
