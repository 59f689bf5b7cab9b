#pragma once
// A TLS server on a fresh self-signed certificate for 127.0.0.1, for the loopback servers of tests.
#include <httplib.h>

#include <memory>
#include <string>

namespace velmo {

// An EC key and a certificate for 127.0.0.1 (or the subject alternative names given, as
// "DNS:remote.test,IP:127.0.0.2") signed by that key, valid for an hour either side of now:
// well-formed in every way except that no authority vouches for it.
struct SelfSigned {
    std::unique_ptr<httplib::Server> server;
    std::string certificatePem;
};

[[nodiscard]] SelfSigned selfSignedServer(const std::string& alternativeNames = "IP:127.0.0.1");

}  // namespace velmo
