#include "core/auth/auth_error.hpp"

#include <utility>

#include "core/auth/oauth_client_configuration.hpp"
#include "platform/keychain/keychain_error.hpp"

namespace velmo {

AuthError::AuthError(Case which, Payload payload)
    : std::runtime_error(sentence(which, payload)), which_(which), payload_(std::move(payload)) {}

std::string AuthError::sentence(Case which, const Payload& payload) {
    switch (which) {
    case Case::authorizationDenied:
        return "Google did not grant access (" + payload.text + ").";
    case Case::needsReauth:
        return "This account needs to sign in again. Nothing was deleted.";
    case Case::missingTokens:
        return "This account has no stored sign-in. Sign in again.";
    case Case::tokenEndpoint:
        // A present but empty description still gets its separator.
        if (payload.description) return "Google refused the request (" + payload.text + ": " + *payload.description + ").";
        return "Google refused the request (" + payload.text + ").";
    case Case::http:
        return "The request failed with status " + std::to_string(payload.status) + ". Try again.";
    case Case::keychain:
        // Tokens are kept in the keyring alone, so without one there is no sign-in to keep.
        if (payload.status == KeychainError::notAvailable) return "This computer has no keyring to keep the sign-in in.";
        return "The keyring could not be used (status " + std::to_string(payload.status) + ").";
    case Case::missingClientID:
        return "No OAuth client ID is set. Add VELMO_OAUTH_CLIENT_ID to velmo.conf.";
    case Case::invalidClientID:
        return "The OAuth client ID is not a Google client ID. It ends in " +
               std::string(OAuthClientConfiguration::googleClientIDSuffix) + ".";
    case Case::cancelled:
        return "Sign-in was closed before it finished.";
    case Case::invalidCallback:
        return "The answer from Google did not match the sign-in request. Try again.";
    case Case::scopeNotGranted:
        return "Mail access was not granted. Sign in again and allow access to Gmail.";
    case Case::missingRefreshToken:
        return "Google returned no refresh token. Try again.";
    case Case::invalidGrant:
        return "The sign-in is no longer valid.";
    case Case::unknownAccount:
        return "No such account.";
    case Case::invalidResponse:
        return "The answer from Google could not be read. Try again.";
    }
    return {};
}

AuthError AuthError::authorizationDenied(std::string reason) {
    return AuthError(Case::authorizationDenied, Payload{.text = std::move(reason)});
}
AuthError AuthError::needsReauth(std::string accountID) {
    return AuthError(Case::needsReauth, Payload{.text = std::move(accountID)});
}
AuthError AuthError::missingTokens(std::string accountID) {
    return AuthError(Case::missingTokens, Payload{.text = std::move(accountID)});
}
AuthError AuthError::tokenEndpoint(std::string code, std::optional<std::string> description) {
    return AuthError(Case::tokenEndpoint, Payload{.text = std::move(code), .description = std::move(description)});
}
AuthError AuthError::http(std::int64_t status) { return AuthError(Case::http, Payload{.status = status}); }
AuthError AuthError::keychain(std::int32_t status) { return AuthError(Case::keychain, Payload{.status = status}); }
AuthError AuthError::missingClientID() { return AuthError(Case::missingClientID, {}); }
AuthError AuthError::invalidClientID() { return AuthError(Case::invalidClientID, {}); }
AuthError AuthError::cancelled() { return AuthError(Case::cancelled, {}); }
AuthError AuthError::invalidCallback() { return AuthError(Case::invalidCallback, {}); }
AuthError AuthError::scopeNotGranted() { return AuthError(Case::scopeNotGranted, {}); }
AuthError AuthError::missingRefreshToken() { return AuthError(Case::missingRefreshToken, {}); }
AuthError AuthError::invalidGrant() { return AuthError(Case::invalidGrant, {}); }
AuthError AuthError::unknownAccount() { return AuthError(Case::unknownAccount, {}); }
AuthError AuthError::invalidResponse() { return AuthError(Case::invalidResponse, {}); }

}  // namespace velmo
