/*
 * Runs one HTTP transfer: Execute starts it, and Update is then polled until it returns true,
 * having filled in the status and the retry wait just before the callback reads them.
 */
#include "online/ClientWebRequest.h"

#include "app/LogManager.h"

ClientWebRequest::ClientWebRequest(platform::HttpRequest request, WebRequestCallback callback)
    : mRequest(std::move(request)), mCallback(std::move(callback))
{
}

void ClientWebRequest::Execute()
{
    mWWW = std::make_unique<platform::HttpTransfer>(mRequest);
}

bool ClientWebRequest::Update()
{
    if (!IsFinished())
        return false;
    // Emptied before the call, so that the callback runs at most once even if Update is called
    // again.
    const WebRequestCallback callback = std::exchange(mCallback, nullptr);
    if (!callback)
        return true;

    mCode = GetResponseCode(*mWWW);
    // A missing or non-numeric header leaves 0.
    RetryAfter = ParseNumber<std::int64_t>(mWWW->Header("Retry-After").value_or("")).value_or(0);
    if (!IsOK())
        LogManager::WarningFormat(LogTypes::Web, "ClientWebRequest {0}, {1}\n{2}", mCode, ErrorMessage(), TextData());
    callback(*this);
    return true;
}

std::string ClientWebRequest::ErrorMessage() const
{
    return mWWW ? mWWW->Error().value_or("") : "";
}

std::string ClientWebRequest::TextData() const
{
    return mWWW ? mWWW->Body() : "";
}

int ClientWebRequest::GetResponseCode(const platform::HttpTransfer& transfer)
{
    return transfer.IsDone() ? ParseStatusLine(transfer.Header("STATUS").value_or("")) : 0;
}

int ClientWebRequest::ParseStatusLine(std::string_view line)
{
    const std::vector<std::string> words = Split(line, ' ');
    // "HTTP/1.1 404 Not Found" gives 404; a line of fewer than three words gives 0.
    return words.size() < 3 ? 0 : ParseNumber<int>(words[1]).value_or(0);
}
