// OAuth answers (token, profile, error bodies), the keyring's stored grant, ID tokens, form
// texts and the redirect that ends a sign-in.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/auth/account_profile_client.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/authorization_request.hpp"
#include "core/auth/form_encoding.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "core/auth/oauth_http.hpp"
#include "core/auth/oauth_token_client.hpp"
#include "core/auth/oauth_tokens.hpp"
#include "platform/log/logger.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::AuthError;
using velmo::isValidUTF8;

// Text that does not read as a grant is a normal outcome. One that reads must survive being
// written and read again, though the written form need not equal the input.
void checkStoredGrant(std::string_view text) {
    const auto tokens = velmo::OAuthTokens::fromPersistedForm(text);
    if (!tokens) return;
    const auto reread = velmo::OAuthTokens::fromPersistedForm(tokens->persistedForm());
    VELMO_FUZZ_EXPECT(reread.has_value());
    // Microseconds survive for dates of this era, which a double of seconds since 2001 holds exactly.
    using namespace std::chrono;
    const auto sinceReference = floor<seconds>(tokens->expiresAt) - floor<seconds>(sys_days(year(2001) / January / 1));
    // The bound is 876,000 hours, or 36,500 days, either side of the start of 2001, roughly 1901
    // to 2100. Beyond it the grant must still read back, but equality is not demanded because a
    // double may round the fraction of a second.
    if (abs(sinceReference) < hours(24 * 365 * 100)) VELMO_FUZZ_EXPECT(*reread == *tokens);
    for (const auto& scope : tokens->grantedScopes()) VELMO_FUZZ_EXPECT(!scope.empty());
    (void)tokens->idTokenValidAt(system_clock::now(), minutes(5));
}

void checkForm(std::string_view text) {
    const auto fields = velmo::parseForm(text);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, value] : fields) {
        VELMO_FUZZ_EXPECT(isValidUTF8(name) && isValidUTF8(value));
        pairs.emplace_back(name, value);
    }
    // Compares parsed fields rather than text, as different spellings of a form can parse to the
    // same fields.
    VELMO_FUZZ_EXPECT(velmo::parseForm(velmo::formEncode(pairs)) == fields);
}

// Every "state=" that ends a parameter gets the attempt's state, which no input can guess.
std::string withState(std::string_view input, std::string_view state) {
    std::string out;
    std::size_t start = 0;
    // Searches the input and never the output, so an inserted state is not scanned again. With
    // state S, "state=&code=x" becomes "state=S&code=x", while "state=ab" stays as it is because a
    // value already follows.
    for (std::size_t found = input.find("state="); found != std::string_view::npos;
         found = input.find("state=", start)) {
        // Six is the length of "state=", so the copied stretch includes the marker itself.
        const std::size_t end = found + 6;
        out.append(input.substr(start, end - start));
        if (end == input.size() || input[end] == '&' || input[end] == '#') out += state;
        // Moves past the marker just copied, which keeps the loop advancing and copies no byte
        // twice.
        start = end;
    }
    // Copies what follows the last marker, or the entire input when there was none.
    out.append(input.substr(start));
    return out;
}

void checkRedirect(std::string_view input) {
    // Both statics are built on the first call and reused, so every input in a process meets the
    // same request and state.
    static const auto configuration = velmo::OAuthClientConfiguration::google("1234-abc.apps.googleusercontent.com");
    static const velmo::AuthorizationRequest request(configuration, "http://127.0.0.1:53682/oauth2redirect",
                                                     std::nullopt);
    try {
        // A redirect either yields a non-empty code or throws an AuthError of one of the two cases
        // below. Any other exception type is not caught and ends the run.
        VELMO_FUZZ_EXPECT(!request.code(withState(input, request.state)).empty());
    } catch (const AuthError& error) {
        VELMO_FUZZ_EXPECT(error.which() == AuthError::Case::invalidCallback ||
                          error.which() == AuthError::Case::authorizationDenied);
    }
}

}  // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A refused redirect logs a line each time; the fuzzer would drown in them.
    velmo::Logger::setMinimumLevel(velmo::LogLevel::fault);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);

    if (const auto answer = velmo::OAuthTokenClient::TokenResponse::decode(input)) {
        VELMO_FUZZ_EXPECT(isValidUTF8(answer->accessToken));
    }
    if (const auto profile = velmo::AccountProfileClient::Profile::decode(input)) {
        VELMO_FUZZ_EXPECT(isValidUTF8(profile->emailAddress));
    }
    const auto errorBody = velmo::OAuthHTTP::ErrorBody::decode(input);
    // The status is fixed at 400, so the expected case depends on the body alone: unreadable gives
    // http, "invalid_grant" gives invalidGrant, and any other error code gives tokenEndpoint.
    const AuthError error = velmo::OAuthHTTP::error(input, 400);
    if (!errorBody) {
        VELMO_FUZZ_EXPECT(error.which() == AuthError::Case::http);
    } else {
        VELMO_FUZZ_EXPECT(error.which() == (errorBody->error == "invalid_grant" ? AuthError::Case::invalidGrant
                                                                                : AuthError::Case::tokenEndpoint));
    }

    checkStoredGrant(input);
    (void)velmo::OAuthTokens::expiryOfIDToken(input);
    checkForm(input);
    checkRedirect(input);
    return 0;
}
