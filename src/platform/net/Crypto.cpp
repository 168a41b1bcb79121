/*
 * Wraps OpenSSL's hashing, keyed hashing, random source and comparison in functions over bytes.
 * They share no state of their own, and the first three turn an OpenSSL failure into
 * std::runtime_error.
 */
#include "platform/net/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace platform {

Sha256Digest Sha256(std::span<const std::uint8_t> data)
{
    Sha256Digest digest{};
    if (!EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_sha256(), nullptr))
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

Sha256Digest HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data)
{
    // A null key would mean "the previous key" to OpenSSL.
    const void* keyBytes = key.empty() ? static_cast<const void*>("") : key.data();
    Sha256Digest digest{};
    if (!HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), data.data(), data.size(), digest.data(), nullptr))
        throw std::runtime_error("HMAC-SHA256 failed");
    return digest;
}

std::vector<std::uint8_t> SecureRandomBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    // Only 1 means success; 0 and -1 both count as failure, so unfilled bytes are not returned.
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("No secure random bytes available");
    return bytes;
}

bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    // Lengths are compared first, as CRYPTO_memcmp reads the same count from both sides; a
    // difference in length therefore shows at once.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace platform
