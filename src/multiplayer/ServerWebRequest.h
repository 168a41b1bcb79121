#pragma once

#include "online/WebRequest.h"

/// A web request that a game server has its match manager make.
class ServerWebRequest final : public WebRequest {
public:
    explicit ServerWebRequest(WebRequestCallback callback) : mCallback(std::move(callback)) {}

    int Code() const override { return mCode; }
    std::string ErrorMessage() const override { return mError; }
    std::string TextData() const override { return mText; }

    void StoreResponse(int httpCode, std::string body);
    void StoreError(std::string error);
    /// Runs the callback. Main thread only.
    void ProcessResponse() const;

private:
    WebRequestCallback mCallback;
    std::string mText;
    std::string mError;
    int mCode = 0;
};
