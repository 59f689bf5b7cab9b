/*
 * Tests the path from a settings file and environment variables to a finished configuration. The
 * fixture writes a real file into a temporary folder and answers environment lookups from a map,
 * so the process's own variables play no part. Tests that expect log output record it in a sink
 * and check both what is said and what is left out.
 */
#include "core/auth/oauth_client_settings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/files/temporary_directory.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"

namespace velmo {
namespace {

// The two identifiers differ, so a result shows whether the file or the environment supplied it.
constexpr const char* kFileClientID = "1111-file.apps.googleusercontent.com";
constexpr const char* kEnvironmentClientID = "2222-env.apps.googleusercontent.com";

class OAuthClientSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path writeFile(const std::string& text) {
        const auto file = folder.file("velmo.conf");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test reads it.
        std::ofstream(file) << text;
        return file;
    }

    OAuthClientSettings::Environment environment() {
        // The lambda holds this and looks the name up when it is called, so it must not outlive
        // the fixture.
        return [this](const std::string& name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
    }

    // GoogleTest builds a new fixture for each test, so neither the file nor the variables carry
    // over to the next one.
    TemporaryDirectory folder;
    std::map<std::string, std::string> variables;
};

TEST_F(OAuthClientSettingsTest, ReadsTheInstalledFile) {
    // The text mixes in what a hand-edited file may hold: a comment, an empty line, blanks around
    // "=", a carriage return, an unknown name and a line without "=".
    const auto file = writeFile(std::string("# the OAuth client of this installation\n\n") +
                                "VELMO_OAUTH_CLIENT_ID = " + kFileClientID + "\r\n" +
                                "OTHER=1\nnot a setting\nVELMO_OAUTH_CLIENT_SECRET=GOCSPX-file\n");

    EXPECT_EQ(OAuthClientSettings::read(file, environment()), (OAuthClientSettings{kFileClientID, "GOCSPX-file"}));
}

TEST_F(OAuthClientSettingsTest, EnvironmentVariablesThatAreSetOverrideTheFile) {
    const auto file = writeFile(std::string("VELMO_OAUTH_CLIENT_ID=") + kFileClientID + "\nVELMO_OAUTH_CLIENT_SECRET=\n");

    EXPECT_EQ(OAuthClientSettings::read(file, environment()), (OAuthClientSettings{kFileClientID, std::nullopt}))
        << "an empty secret is no secret";

    // Both names are now set in the environment, and both values from the file must give way.
    variables = {{"VELMO_OAUTH_CLIENT_ID", kEnvironmentClientID}, {"VELMO_OAUTH_CLIENT_SECRET", "GOCSPX-env"}};
    EXPECT_EQ(OAuthClientSettings::read(file, environment()), (OAuthClientSettings{kEnvironmentClientID, "GOCSPX-env"}));

    // A variable that is set but empty counts as unset, so the file's identifier comes back.
    variables = {{"VELMO_OAUTH_CLIENT_ID", ""}};
    EXPECT_EQ(OAuthClientSettings::read(file, environment()).clientID, kFileClientID);
}

TEST_F(OAuthClientSettingsTest, AMissingFileSetsNothing) {
    EXPECT_EQ(OAuthClientSettings::read(folder.file("absent.conf"), environment()), OAuthClientSettings{});
    variables = {{"VELMO_OAUTH_CLIENT_ID", kEnvironmentClientID}};
    EXPECT_EQ(OAuthClientSettings::read(folder.file("absent.conf"), environment()).clientID, kEnvironmentClientID);
}

TEST_F(OAuthClientSettingsTest, ConfigurationCarriesTheSecret) {
    // The leading blank belongs to the settings, which keep the identifier as written; the
    // configuration must come out without it.
    const auto configuration = OAuthClientSettings{std::string(" ") + kFileClientID, "GOCSPX-file"}.configuration();

    ASSERT_TRUE(configuration.has_value());
    EXPECT_EQ(configuration->clientID, kFileClientID);
    EXPECT_EQ(configuration->clientSecret, "GOCSPX-file");
    EXPECT_EQ(configuration->endpoints, OAuthEndpoints::google());
}

TEST_F(OAuthClientSettingsTest, AnUnusableIdentifierLeavesSignInUnavailableAndLogsWhyWithoutTheValues) {
    // Declared before the scope, the sink is destroyed after it, since locals are destroyed in
    // reverse order.
    RecordingLogSink sink;
    ScopedLogSink scope(sink);

    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ((OAuthClientSettings{"", "GOCSPX-secret"}.configuration()), std::nullopt);
    EXPECT_EQ((OAuthClientSettings{"3333-typo.apps.example.com", "GOCSPX-secret"}.configuration()), std::nullopt);

    const auto lines = sink.messages();
    // ASSERT_EQ ends the test on a wrong count, so the indexing below cannot run past the end.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Sign-in is unavailable: No OAuth client ID is set. Add VELMO_OAUTH_CLIENT_ID to velmo.conf.");
    EXPECT_EQ(lines[1], "Sign-in is unavailable: The OAuth client ID is not a Google client ID. It ends in "
                        ".apps.googleusercontent.com.");
}

TEST_F(OAuthClientSettingsTest, OnlyLoopbackAddressesStandInForGooglesEndpoints) {
    RecordingLogSink sink;
    ScopedLogSink scope(sink);
    // The authorization address is acceptable, the token address has another scheme and host, and
    // the revocation address has the right host but carries a user.
    const auto file = writeFile(std::string("VELMO_OAUTH_CLIENT_ID=") + kFileClientID +
                                "\nVELMO_OAUTH_AUTHORIZATION_URL=http://127.0.0.1:4000/o/oauth2/v2/auth"
                                "\nVELMO_OAUTH_TOKEN_URL=https://attacker.example/token"
                                "\nVELMO_OAUTH_REVOCATION_URL=http://user@127.0.0.1:4000/revoke\n");
    // The environment's token address replaces the file's before the check, so this name is logged
    // once, not twice. The trailing slash on the Gmail base must not become a double slash in the
    // profile address.
    variables = {{"VELMO_GMAIL_BASE_URL", "http://127.0.0.1:5000/"},
                 {"VELMO_OAUTH_TOKEN_URL", "http://localhost:4000/token"}};
    const OAuthClientSettings settings = OAuthClientSettings::read(file, environment());

    EXPECT_EQ(settings.authorizationURL, Url::parse("http://127.0.0.1:4000/o/oauth2/v2/auth"));
    EXPECT_EQ(settings.tokenURL, std::nullopt) << "the environment's name is no loopback address either";
    EXPECT_EQ(settings.revocationURL, std::nullopt) << "no user part";
    EXPECT_EQ(settings.gmailBaseURL, Url::parse("http://127.0.0.1:5000/"));
    const auto lines = sink.messages();
    ASSERT_EQ(lines.size(), 2u);
    // The two words searched for occur in the refused token addresses, so finding either would
    // mean that an address had reached the log.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("example"), std::string::npos) << "the address given is not logged";
        EXPECT_EQ(line.find("localhost"), std::string::npos);
    }
    // The lines come in the order in which read() takes the names, token before revocation.
    EXPECT_NE(lines[0].find("VELMO_OAUTH_TOKEN_URL is ignored"), std::string::npos);
    EXPECT_NE(lines[1].find("VELMO_OAUTH_REVOCATION_URL is ignored"), std::string::npos);

    const auto configuration = settings.configuration();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->endpoints.authorization.text(), "http://127.0.0.1:4000/o/oauth2/v2/auth");
    // A refused address leaves Google's own endpoint in place and does not make the configuration
    // fail.
    EXPECT_EQ(configuration->endpoints.token, OAuthEndpoints::google().token);
    EXPECT_EQ(configuration->endpoints.revocation, OAuthEndpoints::google().revocation);
    EXPECT_EQ(configuration->endpoints.profile.text(), "http://127.0.0.1:5000/gmail/v1/users/me/profile");
}

TEST_F(OAuthClientSettingsTest, TheCheckTellsAMissingFromAForeignIdentifier) {
    // A single blank is not empty as written, but trimming leaves nothing, so it counts as
    // missing.
    EXPECT_EQ((OAuthClientSettings{" ", std::nullopt}.check()), OAuthClientSettings::Check::missingClientID);
    EXPECT_EQ((OAuthClientSettings{"3333.apps.example.com", std::nullopt}.check()),
              OAuthClientSettings::Check::invalidClientID);
    EXPECT_EQ((OAuthClientSettings{kFileClientID, std::nullopt}.check()), OAuthClientSettings::Check::ready);
}

}  // namespace
}  // namespace velmo
