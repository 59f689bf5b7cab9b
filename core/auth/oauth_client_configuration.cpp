/*
 * Turns raw client identifier text into the complete configuration that a Google sign-in runs
 * with. The text is trimmed, then checked, and the redirect address is derived from the trimmed
 * text only after the checks have passed. Endpoints and default scopes are static tables that are
 * copied into the result, so a caller may change its own copy. Trimming and the search for inner
 * whitespace share one predicate, which keeps the two from disagreeing about what a blank is.
 */
#include "core/auth/oauth_client_configuration.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/auth/auth_error.hpp"

namespace velmo {
namespace {

// Dereferences the parse result without a test, so the text must be a literal that is known to
// parse.
Url knownUrl(std::string_view text) { return *Url::parse(text); }

// Unicode's whitespace-and-newline set: the space separators, tab through carriage return,
// next line and the line and paragraph separators.
bool isWhitespaceOrNewline(UChar32 c) {
    // ICU's macros give a negative value for ill-formed UTF-8. The c >= 0 test keeps that value
    // from u_charType, and broken bytes count as ordinary text.
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 ||
           (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR);
}

std::string_view oauthClientConfigurationTrimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!isWhitespaceOrNewline(c)) break;
        start = next;
    }
    int32_t end = length;
    // The backward scan stops at start, so text made of blanks alone ends with end equal to start
    // and gives an empty view.
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (!isWhitespaceOrNewline(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

bool containsWhitespaceOrNewline(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (isWhitespaceOrNewline(c)) return true;
    }
    return false;
}

// "123-abc.apps.googleusercontent.com" gives "com.googleusercontent.apps.123-abc:/oauth2redirect".
std::string reversedRedirect(std::string_view clientID) {
    std::vector<std::string_view> components;
    for (std::size_t start = 0; start <= clientID.size();) {
        const auto dot = clientID.find('.', start);
        const auto end = dot == std::string_view::npos ? clientID.size() : dot;
        // Empty pieces are dropped, so "a..b" gives a and b, and the redirect never holds two dots
        // in a row.
        if (end > start) components.push_back(clientID.substr(start, end - start));
        start = end + 1;
    }
    std::string redirect;
    for (auto component = components.rbegin(); component != components.rend(); ++component) {
        if (!redirect.empty()) redirect += '.';
        redirect += *component;
    }
    return redirect + ":/oauth2redirect";
}

}  // namespace

const OAuthEndpoints& OAuthEndpoints::google() {
    // C++ initialises a function-local static once, even when several threads make the first call
    // together.
    static const OAuthEndpoints endpoints{
        .authorization = knownUrl("https://accounts.google.com/o/oauth2/v2/auth"),
        .token = knownUrl("https://oauth2.googleapis.com/token"),
        .revocation = knownUrl("https://oauth2.googleapis.com/revoke"),
        .profile = knownUrl("https://gmail.googleapis.com/gmail/v1/users/me/profile"),
    };
    return endpoints;
}

const std::vector<std::string>& OAuthClientConfiguration::defaultScopes() {
    static const std::vector<std::string> scopes{std::string(identityScopes[0]), std::string(identityScopes[1]),
                                                 std::string(gmailModifyScope)};
    return scopes;
}

std::string OAuthClientConfiguration::joinedScopes() const {
    std::string joined;
    for (const auto& scope : scopes) {
        // The blank goes in front of a scope once there is text: "openid" and "email" give "openid
        // email", and an empty list gives an empty string.
        if (!joined.empty()) joined += ' ';
        joined += scope;
    }
    return joined;
}

OAuthClientConfiguration OAuthClientConfiguration::google(std::string_view clientID) {
    // This view points into the caller's characters. The configuration below copies them, so the
    // result does not depend on how long clientID lives.
    const std::string_view text = oauthClientConfigurationTrimmed(clientID);
    if (text.empty()) throw AuthError::missingClientID();
    if (text.size() <= googleClientIDSuffix.size() || !text.ends_with(googleClientIDSuffix)) {
        throw AuthError::invalidClientID();
    }
    if (containsWhitespaceOrNewline(text) || text.starts_with("YOUR_CLIENT_ID")) throw AuthError::invalidClientID();
    return OAuthClientConfiguration{
        .clientID = std::string(text),
        .clientSecret = std::nullopt,
        .redirectURI = reversedRedirect(text),
        .scopes = defaultScopes(),
        .endpoints = OAuthEndpoints::google(),
    };
}

}  // namespace velmo
