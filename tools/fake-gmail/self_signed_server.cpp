/*
 * Builds a key and a certificate in memory with OpenSSL, signs the one with the other and starts
 * an HTTPS server object on the pair. The certificate's fields are filled in first and the
 * signature comes last, since it covers them all. The caller gets the server, not yet bound to a
 * port, with the certificate as PEM text so that a client can be told to trust it. Failures that
 * are checked end in an exception, and the smart pointers release the OpenSSL objects.
 */
#include "tools/fake-gmail/self_signed_server.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace velmo {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

std::string pemOf(X509* certificate) {
    std::unique_ptr<BIO, decltype(&BIO_free)> memory(BIO_new(BIO_s_mem()), &BIO_free);
    if (!memory || PEM_write_bio_X509(memory.get(), certificate) != 1) {
        throw std::runtime_error("the loopback server could not write its certificate");
    }
    char* data = nullptr;
    // The data belongs to the BIO and has no closing zero, so it is copied by length before the
    // BIO is freed.
    const long length = BIO_get_mem_data(memory.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

SelfSigned selfSignedServer(const std::string& alternativeNames) {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertificateFree> certificate(X509_new());
    if (!key || !certificate) throw std::runtime_error("the loopback server could not make its key");
    X509* cert = certificate.get();
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions such as the
    // alternative name below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // The name matches, so trust is the only thing a client can object to.
    X509_EXTENSION* alternativeName = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternativeNames.c_str());
    if (alternativeName == nullptr) throw std::runtime_error("the loopback server could not name its certificate");
    X509_add_ext(cert, alternativeName, -1);
    // X509_add_ext() stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(alternativeName);
    if (X509_sign(cert, key.get(), EVP_sha256()) == 0) throw std::runtime_error("the loopback server could not sign");
    // The server's TLS context takes its own references to both.
    auto server = std::make_unique<httplib::SSLServer>(cert, key.get());
    if (!server->is_valid()) throw std::runtime_error("the loopback server could not start TLS");
    return {std::move(server), pemOf(cert)};
}

}  // namespace velmo
