#include "backend/net/Authority.h"

#include "engine/core/Files.h"
#include "engine/core/Strings.h"
#include "online/wire/Session.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace backend {
namespace {

using namespace std::chrono;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Extensions = std::vector<std::pair<int, std::string>>;

constexpr days kAuthorityLifetime{30 * 365};
/// Certificates are valid from well before they are made, in case the clock is set back.
constexpr days kBackdating{30};

void Check(bool succeeded, const std::string& what)
{
    if (!succeeded)
        throw std::runtime_error("Cannot " + what);
}

/// Signed by `issuer`, or without one by itself.
Identity MakeIdentity(const std::string& name, days lifetime, const Extensions& extensions, const Identity* issuer)
{
    Identity made{{X509_new(), X509_free}, {EVP_EC_gen("P-256"), EVP_PKEY_free}};
    Check(made.certificate && made.key, "make a key");
    const Identity& signer = issuer ? *issuer : made;
    X509* certificate = made.certificate.get();

    std::uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
    X509_set_version(certificate, X509_VERSION_3);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -seconds(kBackdating).count());
    X509_gmtime_adj(X509_getm_notAfter(certificate), seconds(lifetime).count());
    X509_set_pubkey(certificate, made.key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate, X509_get_subject_name(signer.certificate.get()));

    X509V3_CTX context{};
    X509V3_set_ctx(&context, signer.certificate.get(), certificate, nullptr, nullptr, 0);
    for (const auto& [id, value] : extensions) {
        const std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> extension(
            X509V3_EXT_conf_nid(nullptr, &context, id, value.c_str()), X509_EXTENSION_free);
        Check(extension && X509_add_ext(certificate, extension.get(), -1), "add the certificate extension " + value);
    }
    Check(X509_sign(certificate, signer.key.get(), EVP_sha256()) > 0, "sign a certificate");
    return made;
}

std::optional<Identity> Load(const std::filesystem::path& file)
{
    const Bio input(BIO_new_file(file.c_str(), "rb"), BIO_free);
    if (!input)
        return std::nullopt;
    const Identity identity{{PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr), X509_free},
                            {PEM_read_bio_PrivateKey(input.get(), nullptr, nullptr, nullptr), EVP_PKEY_free}};
    return identity.certificate && identity.key ? std::optional(identity) : std::nullopt;
}

/// The key may be null.
void Save(const std::filesystem::path& file, X509* certificate, EVP_PKEY* key)
{
    const Bio output(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(output.get(), certificate);
    if (key)
        PEM_write_bio_PrivateKey(output.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* text = nullptr;
    const auto length = static_cast<std::size_t>(BIO_get_mem_data(output.get(), &text));
    Check(engine::ReplaceFile(file, {text, length}), "write " + file.string());
}

} // namespace

Authority::Authority(const std::filesystem::path& folder) : mCertificateFolder(folder / "Certificates")
{
    const auto file = folder / "authority.pem";
    if (auto kept = Load(file)) {
        mIdentity = std::move(*kept);
    } else {
        mIdentity = MakeIdentity("Pelorin local authority", kAuthorityLifetime,
                                 {{NID_basic_constraints, "critical,CA:TRUE"},
                                  {NID_key_usage, "critical,keyCertSign"},
                                  {NID_subject_key_identifier, "hash"}},
                                 nullptr);
        Save(file, mIdentity.certificate.get(), mIdentity.key.get());
    }
    for (const char* name : TlsSession::kCertificateNames)
        Save(mCertificateFolder / name, mIdentity.certificate.get(), nullptr);
    // The clients trust whatever lies there: one that an earlier start left open to others is closed to them.
    std::filesystem::permissions(mCertificateFolder, std::filesystem::perms::owner_all);
}

Identity Authority::Issue(const std::vector<std::string>& hosts, days lifetime) const
{
    std::vector<std::string> names;
    for (const std::string& host : hosts) {
        const bool isAddress = engine::Contains(host, ":") || host.find_first_not_of("0123456789.") == host.npos;
        names.push_back((isAddress ? "IP:" : "DNS:") + host);
    }
    return MakeIdentity("Pelorin local server", lifetime,
                        {{NID_subject_alt_name, engine::Join(names, ",")},
                         {NID_ext_key_usage, "serverAuth"},
                         {NID_authority_key_identifier, "keyid"}},
                        &mIdentity);
}

void Present(const Identity& identity, ssl_ctx_st* context)
{
    SSL_CTX_use_certificate(context, identity.certificate.get());
    SSL_CTX_use_PrivateKey(context, identity.key.get());
}

void AllowOnlyCheapKeyExchanges(ssl_ctx_st* context)
{
    Check(SSL_CTX_set1_groups_list(context, "X25519:P-256") == 1, "choose the key exchanges");
}

} // namespace backend
