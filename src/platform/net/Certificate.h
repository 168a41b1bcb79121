#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct x509_st;

namespace platform {

/// An X.509 certificate. Copies share it.
class Certificate {
public:
    /// Reads a PEM or DER file; throws std::runtime_error when it holds no certificate.
    static Certificate Load(const std::filesystem::path& file);

    x509_st* Native() const { return mCertificate.get(); }

private:
    explicit Certificate(x509_st* owned);

    std::shared_ptr<x509_st> mCertificate;
};

/// One reason for which a certificate was refused.
struct CertificateStatus {
    int code = 0;
    std::string text;
};

/// The chain that a refused server presented, its own certificate first.
struct RejectedChain {
    struct Element {
        std::string subject;
        std::string issuer;
        std::vector<CertificateStatus> statuses;
    };

    std::vector<CertificateStatus> statuses;
    std::vector<Element> elements;
};

} // namespace platform
