/*
 * The constructor makes a key pair, fills in the certificate and signs it with that same key; the
 * destructor frees both, so users only borrow the pointers.
 */
#pragma once
// A throwaway self-signed certificate for 127.0.0.1, made in memory for TLS tests.
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace ss::test {

struct SelfSignedCert {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;

    SelfSignedCert() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        // The field counts from zero: 2 means X.509 v3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        // Points into cert, so the entry added below edits the subject in place and name is not
        // freed.
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the fields set above.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSignedCert() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // A copy would free the same cert and key twice.
    SelfSignedCert(const SelfSignedCert&) = delete;
    SelfSignedCert& operator=(const SelfSignedCert&) = delete;
};

}  // namespace ss::test
