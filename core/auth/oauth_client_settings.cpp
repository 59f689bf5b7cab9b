#include "core/auth/oauth_client_settings.hpp"

#include <map>
#include <string_view>
#include <utility>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "platform/files/configuration_file.hpp"
#include "platform/log/logger.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kClientIDName = "VELMO_OAUTH_CLIENT_ID";
constexpr std::string_view kClientSecretName = "VELMO_OAUTH_CLIENT_SECRET";
constexpr std::string_view kAuthorizationName = "VELMO_OAUTH_AUTHORIZATION_URL";
constexpr std::string_view kTokenName = "VELMO_OAUTH_TOKEN_URL";
constexpr std::string_view kRevocationName = "VELMO_OAUTH_REVOCATION_URL";
constexpr std::string_view kGmailBaseName = "VELMO_GMAIL_BASE_URL";
constexpr std::string_view kProfilePath = "/gmail/v1/users/me/profile";

// The stand-in a name gives, when it is one that may be taken.
std::optional<Url> standIn(std::string_view name, const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::optional<Url> url = Url::parse(*text);
    if (!url || !OAuthClientSettings::isLoopbackStandIn(*url)) {
        // The address itself is not logged: it came from outside and may be anything.
        detail::authLogger().error("%{public}s is ignored: only http://127.0.0.1 addresses may stand in for Google's",
                                   name);
        return std::nullopt;
    }
    return url;
}

// "http://127.0.0.1:1234/" and "http://127.0.0.1:1234" are one base address.
Url belowBase(const Url& base, std::string_view path) {
    std::string text = base.text();
    while (text.ends_with('/')) text.pop_back();
    return Url::parse(text + std::string(path)).value_or(base);
}

std::map<std::string, std::string> readFile(const std::filesystem::path& file) {
    auto values = readConfigurationFile(file);
    if (!values) {
        detail::authLogger().error("OAuth client settings in %{public}s could not be read", file.string());
        // An empty map rather than an exception lets the environment variables still supply the
        // settings.
        return {};
    }
    return std::move(*values);
}

}  // namespace

OAuthClientSettings OAuthClientSettings::read(const std::filesystem::path& file, const Environment& environment) {
    const ConfigurationValues values(readFile(file), environment);
    OAuthClientSettings settings;
    settings.clientID = values.value(std::string(kClientIDName)).value_or(std::string());
    settings.clientSecret = values.value(std::string(kClientSecretName));
    // The name is passed twice: once to look the value up, once for the log line if the address is
    // refused.
    settings.authorizationURL = standIn(kAuthorizationName, values.value(std::string(kAuthorizationName)));
    settings.tokenURL = standIn(kTokenName, values.value(std::string(kTokenName)));
    settings.revocationURL = standIn(kRevocationName, values.value(std::string(kRevocationName)));
    settings.gmailBaseURL = standIn(kGmailBaseName, values.value(std::string(kGmailBaseName)));
    return settings;
}

bool OAuthClientSettings::isLoopbackStandIn(const Url& url) {
    const UrlComponents& parts = url.components();
    // The host is compared as exact text, so "localhost" does not pass although it usually means
    // the same machine. The scheme may be in any letter case, and the port is not restricted.
    return parts.scheme && asciiLowercased(*parts.scheme) == "http" && parts.host == "127.0.0.1" && !parts.userInfo;
}

void OAuthClientSettings::applyEndpoints(OAuthClientConfiguration& configuration) const {
    if (authorizationURL) configuration.endpoints.authorization = *authorizationURL;
    if (tokenURL) configuration.endpoints.token = *tokenURL;
    if (revocationURL) configuration.endpoints.revocation = *revocationURL;
    if (gmailBaseURL) configuration.endpoints.profile = belowBase(*gmailBaseURL, kProfilePath);
}

// Applies the same identifier rules as configuration() but writes no log line, so it can be asked
// repeatedly.
OAuthClientSettings::Check OAuthClientSettings::check() const {
    try {
        (void)OAuthClientConfiguration::google(clientID);
        return Check::ready;
    } catch (const AuthError& error) {
        return error.which() == AuthError::Case::missingClientID ? Check::missingClientID : Check::invalidClientID;
    }
}

// The velmo:: qualifier picks the free function; without it the member would call itself without
// end.
OAuthClientSettings::Environment OAuthClientSettings::processEnvironment() { return velmo::processEnvironment(); }

std::optional<OAuthClientConfiguration> OAuthClientSettings::configuration() const {
    try {
        auto configuration = OAuthClientConfiguration::google(clientID);
        configuration.clientSecret = clientSecret;
        applyEndpoints(configuration);
        return configuration;
    } catch (const AuthError& error) {
        detail::authLogger().error("Sign-in is unavailable: %{public}s", error.what());
        return std::nullopt;
    }
}

}  // namespace velmo
