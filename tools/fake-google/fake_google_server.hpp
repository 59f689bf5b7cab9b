#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

// A loopback stand-in for Google's OAuth endpoints: an HTTP server on 127.0.0.1 at a free port.
//
// The consent page ("/o/oauth2/v2/auth") checks the client identifier, that the redirect address
// is a loopback one ("http://127.0.0.1:<port>/..."), a code challenge with method S256 and a
// state; a good request is answered with a redirect to that address carrying a fresh code and the
// state, or with Google's access_denied when a denial was scripted; a bad one with a 400 page and
// no redirect. The token endpoint ("/token") exchanges a code once for the verifier whose
// challenge it was sent with and the same redirect address, and answers refreshes; every grant of
// a revoked account answers invalid_grant. Its answers carry an identity token naming the account.
// "/revoke" revokes a refresh token's account.
class FakeGoogleServer {
public:
    // `clientID` is the one client the consent page and the token endpoint accept; the consent
    // page signs in `emailAddress` as if the user chose it.
    FakeGoogleServer(std::string clientID, std::string emailAddress = "ann@example.com");
    ~FakeGoogleServer();
    FakeGoogleServer(const FakeGoogleServer&) = delete;
    FakeGoogleServer& operator=(const FakeGoogleServer&) = delete;

    // "http://127.0.0.1:<port>", without a trailing "/".
    [[nodiscard]] std::string baseUrl() const;
    [[nodiscard]] std::string authorizationUrl() const;
    [[nodiscard]] std::string tokenUrl() const;
    [[nodiscard]] std::string revocationUrl() const;

    // The access token each later grant hands out (code exchange or refresh).
    void setAccessToken(std::string token);
    // Later consent pages sign in `emailAddress`, whose grants hand out `accessToken`.
    void signInAs(std::string emailAddress, std::string accessToken);
    // The next consent is refused with Google's access_denied.
    void denyNextConsent();
    // Every refresh token of the account stops working, as when the user revokes access.
    void revokeAccount(const std::string& emailAddress);

    // How many consent pages were asked for, good or bad; codes exchanged; refreshes asked for.
    [[nodiscard]] int consents() const;
    [[nodiscard]] int exchanges() const;
    [[nodiscard]] int refreshes() const;
    // The query of every consent page asked for, as it arrived.
    [[nodiscard]] std::vector<std::string> consentQueries() const;

    // The code challenge of S256: base64url without padding of the verifier's SHA-256.
    [[nodiscard]] static std::string challengeOf(const std::string& verifier);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The folder holding the browser stand-in "xdg-open", which follows a consent address with curl.
[[nodiscard]] std::string fakeBrowserFolder();

}  // namespace velmo
