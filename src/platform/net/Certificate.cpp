/*
 * Loads one certificate from a file and hands its OpenSSL object to a shared owner, which frees it
 * with the last copy.
 */
#include "platform/net/Certificate.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace platform {

Certificate::Certificate(X509* owned) : mCertificate(owned, X509_free) {}

Certificate Certificate::Load(const std::filesystem::path& file)
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_file(file.c_str(), "rb"), BIO_free);
    X509* certificate = input ? PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr) : nullptr;
    // The PEM attempt has consumed input, so DER starts again from the beginning.
    if (input && !certificate && BIO_reset(input.get()) == 0)
        certificate = d2i_X509_bio(input.get(), nullptr);
    // Failed attempts leave errors queued on this thread, where later TLS calls could take them
    // for their own.
    ERR_clear_error();
    if (!certificate)
        throw std::runtime_error("Cannot read the certificate " + file.string());
    return Certificate(certificate);
}

} // namespace platform
