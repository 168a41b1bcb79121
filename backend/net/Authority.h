#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct x509_st;
struct evp_pkey_st;
struct ssl_ctx_st;

namespace backend {

/// A certificate with its private key.
struct Identity {
    std::shared_ptr<x509_st> certificate;
    std::shared_ptr<evp_pkey_st> key;
};

/// Has a TLS context of a server show the identity.
void Present(const Identity& identity, ssl_ctx_st* context);

/// Has a TLS context of a server agree on cheap key exchanges only, X25519 or P-256. The peer picks among those that
/// the server allows, and the system's defaults may allow one that costs the server many times as much to compute:
/// P-384 takes some 25 times as long as X25519. A peer that opened connections without a pause could then keep the
/// server so busy with handshakes that everyone else's requests waited behind them. A peer that offers another first
/// is asked for one of these, at the cost of a round trip.
void AllowOnlyCheapKeyExchanges(ssl_ctx_st* context);

/// The backend's own certificate authority, made on first use of its folder and trusted only by the clients that are
/// pointed at it.
class Authority {
public:
    explicit Authority(const std::filesystem::path& folder);

    /// Holds the authority's certificate under each name that the client looks for, and no key.
    const std::filesystem::path& CertificateFolder() const { return mCertificateFolder; }

    /// A server's identity for these host names and addresses. A negative lifetime gives one that has expired.
    Identity Issue(const std::vector<std::string>& hosts, std::chrono::days lifetime = std::chrono::days(825)) const;

private:
    std::filesystem::path mCertificateFolder;
    Identity mIdentity;
};

} // namespace backend
