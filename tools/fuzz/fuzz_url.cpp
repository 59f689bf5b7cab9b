// URL references (RFC 3986) and the cleaning of links found in mail.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/content/link_tracking.hpp"
#include "platform/url/url.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::Url;
using velmo::isValidUTF8;

// Holds one accepted URL to what must be true of it: its text is the input byte for byte, and it
// survives being taken apart and rebuilt, both as components and as query items.
void checkParsed(const Url& url, std::string_view text) {
    VELMO_FUZZ_EXPECT(url.text() == text);
    velmo::fuzz::expectWholeUrl(url);
    // An empty result never equals a URL, so a refusal to rebuild fails here just as a different
    // URL does.
    VELMO_FUZZ_EXPECT(Url::fromComponents(url.components()) == url);
    if (const auto host = url.host()) VELMO_FUZZ_EXPECT(isValidUTF8(*host));
    VELMO_FUZZ_EXPECT(isValidUTF8(url.path()));
    for (const auto& item : url.queryItems()) {
        VELMO_FUZZ_EXPECT(isValidUTF8(item.name) && (!item.value || isValidUTF8(*item.value)));
    }
    // An absent or empty query skips the round trip through items.
    const auto& query = url.percentEncodedQuery();
    if (query && !query->empty()) {
        VELMO_FUZZ_EXPECT(url.withPercentEncodedQueryItems(url.percentEncodedQueryItems()) == url);
    }

    const auto cleaned = velmo::LinkTracking::clean(url);
    velmo::fuzz::expectWholeUrl(cleaned.url);
    // Checked one way only: a result marked as changed may still equal the input URL.
    if (!cleaned.isChanged()) VELMO_FUZZ_EXPECT(cleaned.url == url);
    if (cleaned.scannedDestination) velmo::fuzz::expectWholeUrl(*cleaned.scannedDestination);
    for (const auto& name : cleaned.removedParameters) VELMO_FUZZ_EXPECT(isValidUTF8(name));
    for (const auto& host : cleaned.unwrapped) {
        for (const char c : host) VELMO_FUZZ_EXPECT(!(c >= 'A' && c <= 'Z'));
    }
    (void)std::hash<velmo::LinkTracking::Cleaned>{}(cleaned);
    (void)velmo::LinkTracking::isTrackingPixel(url);
}

// Components taken line by line: scheme, user info, host, port, path, query, fragment; a
// component is absent when its line is missing.
velmo::UrlComponents componentsOf(std::string_view input) {
    std::array<std::optional<std::string>, 7> fields;
    for (auto& field : fields) {
        // An empty line with text after it gives a present but empty field, while nothing left
        // gives an absent one: "https\n\nexample.com" sets scheme "https", user info "" and host
        // "example.com", and leaves the port absent. Text past the seventh line is ignored.
        if (input.empty()) break;
        const auto [line, rest] = velmo::fuzz::firstLineAndRest(input);
        field = std::string(line);
        input = rest;
    }
    // The path alone cannot be absent, so a missing line becomes an empty path.
    return {fields[0], fields[1], fields[2], fields[3], fields[4].value_or(std::string()), fields[5], fields[6]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    if (const auto url = Url::parse(input)) checkParsed(*url, input);
    if (const auto decoded = velmo::percentDecoded(input)) VELMO_FUZZ_EXPECT(isValidUTF8(*decoded));
    // Arbitrary components may be refused; those accepted must still form a whole URL.
    if (const auto url = Url::fromComponents(componentsOf(input))) velmo::fuzz::expectWholeUrl(*url);
    return 0;
}
