#include "core/auth/oauth_client_settings.hpp"

#include <string_view>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "platform/files/configuration_file.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

constexpr std::string_view kClientIDName = "VELMO_OAUTH_CLIENT_ID";
constexpr std::string_view kClientSecretName = "VELMO_OAUTH_CLIENT_SECRET";

void readFile(const std::filesystem::path& file, OAuthClientSettings& settings) {
    const auto values = readConfigurationFile(file);
    if (!values) {
        detail::authLogger().error("OAuth client settings in %{public}s could not be read", file.string());
        return;
    }
    if (const auto id = values->find(std::string(kClientIDName)); id != values->end()) settings.clientID = id->second;
    if (const auto secret = values->find(std::string(kClientSecretName)); secret != values->end()) {
        settings.clientSecret = secret->second;
    }
}

}  // namespace

OAuthClientSettings OAuthClientSettings::read(const std::filesystem::path& file, const Environment& environment) {
    OAuthClientSettings settings;
    readFile(file, settings);
    if (auto id = environment(std::string(kClientIDName)); id && !id->empty()) settings.clientID = std::move(*id);
    if (auto secret = environment(std::string(kClientSecretName)); secret && !secret->empty()) {
        settings.clientSecret = std::move(*secret);
    }
    if (settings.clientSecret && settings.clientSecret->empty()) settings.clientSecret.reset();
    return settings;
}

OAuthClientSettings::Environment OAuthClientSettings::processEnvironment() { return velmo::processEnvironment(); }

std::optional<OAuthClientConfiguration> OAuthClientSettings::configuration() const {
    try {
        auto configuration = OAuthClientConfiguration::google(clientID);
        configuration.clientSecret = clientSecret;
        return configuration;
    } catch (const AuthError& error) {
        detail::authLogger().error("Sign-in is unavailable: %{public}s", error.what());
        return std::nullopt;
    }
}

}  // namespace velmo
