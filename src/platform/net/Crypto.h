#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> data);
Sha256Digest HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);

/// Bytes fit for keys and tokens. Throws when the system has no randomness to give.
std::vector<std::uint8_t> SecureRandomBytes(std::size_t count);

/// Compares secrets in a time that does not depend on where they differ.
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

} // namespace platform
