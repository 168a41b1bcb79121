#pragma once

#include "platform/Http.h"
#include "platform/net/Crypto.h"

#include <algorithm>
#include <string>

/// What the desktop's ad network and the local backend, to which it reports each view, agree on.
namespace platform::test_ads {

inline constexpr const char* kSignatureField = "sid";

/// Proves that a report comes from someone who knows the application's security token. It covers every other field.
inline std::string Signature(const std::string& securityToken, HttpFields report)
{
    std::erase_if(report, [](const auto& field) { return field.first == kSignatureField; });
    std::ranges::sort(report);
    std::string signedText;
    for (const auto& [name, value] : report)
        signedText += name + '=' + std::to_string(value.size()) + ':' + value;
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };

    constexpr const char* kDigits = "0123456789abcdef";
    std::string signature;
    for (const std::uint8_t byte : HmacSha256(bytes(securityToken), bytes(signedText)))
        signature += {kDigits[byte >> 4], kDigits[byte & 15]};
    return signature;
}

} // namespace platform::test_ads
