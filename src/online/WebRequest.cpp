/*
 * Reads the reply's body as JSON on first use and keeps the result, so the accessors share one
 * parse. A body that fails to parse is kept as null and not tried again.
 */
#include "online/WebRequest.h"

#include "engine/core/Json.h"

WebRequest::~WebRequest() = default;

const Json& WebRequest::Response() const
{
    if (!mResponse)
        mResponse = std::make_shared<const Json>(json::Parse(TextData()).value_or(Json()));
    return *mResponse;
}

const Json& WebRequest::GetJSONData() const
{
    const Json* data = json::Find(Response(), "data");
    return data ? *data : Response();
}

const Json& WebRequest::GetJSONMeta() const
{
    return json::Member(Response(), "meta");
}

std::vector<std::int64_t> WebRequest::GetErrorIDs() const
{
    if (!json::Has(Response(), "e"))
        return {0};
    std::vector<std::int64_t> ids;
    for (const Json& id : json::Array(Response(), "e"))
        ids.push_back(json::AsLong(id));
    return ids;
}

// The first match decides: 503 gives the unavailable text, 401 the rejected one, 422 the caller's
// own, and 404 the unknown one.
LocaleIds::kStrings WebRequest::GetErrorText(LocaleIds::kStrings standardText) const
{
    if (Code() == 0 || (Code() >= 500 && Code() <= 504))
        return LocaleIds::kStrings::WebError_Unavailable;
    if (IsUnauthorized() || IsForbidden())
        return LocaleIds::kStrings::WebError_Rejected;
    return IsUnprocessable() ? standardText : LocaleIds::kStrings::WebError_Unknown;
}
