#pragma once
#include <string>
#include <string_view>

namespace velmo {

// Proof Key for Code Exchange (RFC 7636), method S256: the verifier stays with the sign-in
// attempt and goes only to the token endpoint; the consent page sees its challenge.
struct PKCE {
    static constexpr std::string_view method = "S256";

    // 43 characters of the base64url alphabet.
    std::string verifier;

    // A fresh verifier: 32 bytes from the system's cryptographic random source, as unpadded
    // base64url (RFC 7636 section 4.1). Throws std::runtime_error when the source fails.
    PKCE();
    explicit PKCE(std::string verifier);

    // BASE64URL(SHA256(verifier)) without padding (RFC 7636 section 4.2): 43 characters.
    [[nodiscard]] std::string challenge() const;

    bool operator==(const PKCE&) const = default;

    // 32 random bytes as unpadded base64url: verifiers and the state of a sign-in attempt.
    [[nodiscard]] static std::string randomText();
};

}  // namespace velmo
