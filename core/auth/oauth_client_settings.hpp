#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/auth/oauth_client_configuration.hpp"
#include "platform/url/url.hpp"

namespace velmo {

// This installation's OAuth client, as the application finds it at start. The configuration
// file installed with the application ("velmo.conf": "NAME=value" lines, "#" comments) names
// the Google client in VELMO_OAUTH_CLIENT_ID and, for the loopback redirect of a desktop client,
// its secret in VELMO_OAUTH_CLIENT_SECRET. An environment variable of the same name that is set
// and not empty overrides the file, for development. Neither value is ever logged.
//
// For tests against loopback stand-ins of Google, the same places may name the consent page
// (VELMO_OAUTH_AUTHORIZATION_URL), the token and revocation endpoints (VELMO_OAUTH_TOKEN_URL,
// VELMO_OAUTH_REVOCATION_URL) and Gmail's base address (VELMO_GMAIL_BASE_URL, below which the
// profile is read too). Only plain "http://127.0.0.1" addresses are taken: any other one is logged
// by its name and ignored, so that a configuration can never send a user's tokens to another host.
struct OAuthClientSettings {
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    // Where the checks of a client identifier leave sign-in.
    enum class Check { ready, missingClientID, invalidClientID };

    std::string clientID;                     // as written; empty when set nowhere
    std::optional<std::string> clientSecret;  // absent when set nowhere or empty
    // The loopback stand-ins taken; absent: Google's own.
    std::optional<Url> authorizationURL{};
    std::optional<Url> tokenURL{};
    std::optional<Url> revocationURL{};
    std::optional<Url> gmailBaseURL{};

    bool operator==(const OAuthClientSettings&) const = default;

    // A missing file sets nothing; one that exists but cannot be read is logged and sets nothing.
    [[nodiscard]] static OAuthClientSettings read(const std::filesystem::path& file, const Environment& environment);
    [[nodiscard]] static Environment processEnvironment();

    // Google's configuration for this client, with its secret. Nothing when the identifier is
    // missing or not a Google one: the failure's text is logged and sign-in stays unavailable.
    [[nodiscard]] std::optional<OAuthClientConfiguration> configuration() const;
    [[nodiscard]] Check check() const;
    // Puts the loopback stand-ins in place of Google's endpoints.
    void applyEndpoints(OAuthClientConfiguration& configuration) const;

    // An address that may stand in for one of Google's: "http", the host 127.0.0.1, no user.
    [[nodiscard]] static bool isLoopbackStandIn(const Url& url);
};

}  // namespace velmo
