// One-time codes and sign-in links found in a message's subject, text and HTML.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/content/login_secrets.hpp"
#include "platform/text/utf8_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::LoginSecret;
using velmo::Url;

// Holds for both sources of a link: one inside a detected secret and one that linkCandidate
// returns directly.
void checkLink(const Url& url) {
    velmo::fuzz::expectWholeUrl(url);
    // An absent scheme becomes an empty string and so fails the next check, while "HTTPS" passes
    // because case is folded first.
    const std::string scheme = velmo::lowercased(url.scheme().value_or(std::string()));
    VELMO_FUZZ_EXPECT(scheme == "http" || scheme == "https");
    VELMO_FUZZ_EXPECT(url.percentEncodedHost() && !url.percentEncodedHost()->empty());
}

void checkSecret(const std::optional<LoginSecret>& secret) {
    if (!secret) return;
    if (const auto code = secret->codeValue()) {
        VELMO_FUZZ_EXPECT(!code->empty() && velmo::isValidUTF8(*code));
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(LoginSecret::displayCode(*code)));
    } else {
        // Without a code the secret must hold a Link: std::get throws on any other alternative,
        // which would end the run.
        checkLink(std::get<LoginSecret::Link>(secret->value).url);
    }
    (void)std::hash<LoginSecret>{}(*secret);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace Rule = velmo::LoginSecretRule;
    const std::string_view input = velmo::fuzz::text(data, size);
    const auto [subject, rest] = velmo::fuzz::firstLineAndRest(input);

    checkSecret(Rule::detect(subject, rest, std::nullopt));
    // The whole input serves as HTML alone, so that path runs without a subject or text to draw
    // on.
    checkSecret(Rule::detect(std::nullopt, std::nullopt, input));
    if (const auto link = Rule::linkCandidate(subject, rest)) checkLink(*link);
    // An implication: the display form must be valid UTF-8 only if the input was, since raw bytes
    // go in here unrepaired.
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(LoginSecret::displayCode(input)) || !velmo::isValidUTF8(input));
    return 0;
}
