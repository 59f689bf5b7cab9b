// The OAuth client configuration file installed with the application ("NAME=value" lines), and the
// sign-in address made from the client it names.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/auth/authorization_request.hpp"
#include "core/auth/oauth_client_settings.hpp"
#include "platform/log/logger.hpp"
#include "tools/fuzz/fuzz_scratch.hpp"

namespace {

// Lines end at a line feed; a carriage return inside a line is part of its value (and makes the
// client identifier invalid).
bool holdsLineFeed(std::string_view text) { return text.find('\n') != std::string_view::npos; }

bool isTrimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    return text.empty() || (kBlanks.find(text.front()) == std::string_view::npos &&
                            kBlanks.find(text.back()) == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A client that is not Google's logs a line each time; the fuzzer would drown in them.
    velmo::Logger::setMinimumLevel(velmo::LogLevel::fault);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = velmo::fuzz::scratchFolder() / "velmo.conf";
    velmo::fuzz::writeFile(path, velmo::fuzz::text(data, size));
    const auto settings =
        velmo::OAuthClientSettings::read(path, [](const std::string&) -> std::optional<std::string> { return std::nullopt; });

    VELMO_FUZZ_EXPECT(!holdsLineFeed(settings.clientID) && isTrimmed(settings.clientID));
    if (settings.clientSecret) {
        VELMO_FUZZ_EXPECT(!settings.clientSecret->empty() && !holdsLineFeed(*settings.clientSecret));
        VELMO_FUZZ_EXPECT(isTrimmed(*settings.clientSecret));
    }

    const auto configuration = settings.configuration();
    if (!configuration) return 0;
    VELMO_FUZZ_EXPECT(configuration->clientID.ends_with(velmo::OAuthClientConfiguration::googleClientIDSuffix));
    VELMO_FUZZ_EXPECT(configuration->clientID.find_first_of(" \t\r\n") == std::string::npos);
    VELMO_FUZZ_EXPECT(configuration->clientSecret == settings.clientSecret);
    const velmo::AuthorizationRequest request(*configuration, std::nullopt);
    velmo::fuzz::expectWholeUrl(request.url);
    return 0;
}
