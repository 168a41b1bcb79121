#pragma once

#include "online/WebRequest.h"
#include "platform/Http.h"

/// A request that the client makes over HTTP: a POST when it has a form, otherwise a GET.
class ClientWebRequest final : public WebRequest {
public:
    ClientWebRequest(platform::HttpRequest request, WebRequestCallback callback);

    void Execute();
    bool IsFinished() const { return mWWW && mWWW->IsDone(); }
    /// Calls the callback once the transfer has finished, and then returns true.
    bool Update();

    int Code() const override { return mCode; }
    std::string ErrorMessage() const override;
    std::string TextData() const override;

    /// The status of a finished transfer; 0 while it runs, and without a well-formed status line.
    static int GetResponseCode(const platform::HttpTransfer& transfer);
    static int ParseStatusLine(std::string_view line);

private:
    platform::HttpRequest mRequest;
    WebRequestCallback mCallback;
    int mCode = 0;
    std::unique_ptr<platform::HttpTransfer> mWWW;
};
