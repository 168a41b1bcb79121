#pragma once

#include <string>

/// What the desktop's test store and the local backend, which validates its receipts, agree on.
namespace platform::test_store {

inline constexpr const char* kName = "fake";

/// The proof of one purchase. No money is behind it, so it needs no signature.
inline std::string Payload(const std::string& productId, const std::string& transactionId)
{
    return "test-purchase:" + productId + ':' + transactionId;
}

} // namespace platform::test_store
