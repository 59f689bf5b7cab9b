// Base64 in its three readings, and the UTF-8 and grapheme helpers every text rule builds on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gmail/gmail_base64url.hpp"
#include "platform/encoding/base64.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::fuzz::isWithin;

using velmo::Base64;

// Uses the input in two ways: as raw bytes that must survive encoding and decoding in both
// alphabets, padded or not, and as base64 text of unknown validity, which a reader may refuse.
void checkBase64(std::string_view bytes) {
    for (const auto alphabet : {Base64::Alphabet::standard, Base64::Alphabet::url}) {
        for (const auto filling : {Base64::Filling::padded, Base64::Filling::unpadded}) {
            const std::string encoded = Base64::encode(bytes, alphabet, filling);
            VELMO_FUZZ_EXPECT(Base64::decodeStrict(encoded, alphabet) == bytes);
            if (filling == Base64::Filling::padded) {
                VELMO_FUZZ_EXPECT(Base64::decodeSkippingUnknown(encoded, alphabet) == bytes);
            }
        }
        // Four base64 characters carry at most three bytes, so 8 characters give at most 6; a
        // result longer than its input would hold invented bytes.
        if (const auto decoded = Base64::decodeStrict(bytes, alphabet)) VELMO_FUZZ_EXPECT(decoded->size() <= bytes.size());
        if (const auto decoded = Base64::decodeSkippingUnknown(bytes, alphabet)) {
            VELMO_FUZZ_EXPECT(decoded->size() <= bytes.size());
        }
    }
    VELMO_FUZZ_EXPECT(velmo::GmailBase64URL::decode(velmo::GmailBase64URL::encode(bytes)) == bytes);
    if (const auto decoded = velmo::GmailBase64URL::decode(bytes)) VELMO_FUZZ_EXPECT(decoded->size() <= bytes.size());
}

void checkUTF8(std::string_view bytes) {
    const std::string repaired = velmo::lossyUTF8(bytes);
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(repaired));
    // Holds in both directions: valid text must come back unchanged, and invalid text must not.
    VELMO_FUZZ_EXPECT((repaired == bytes) == velmo::isValidUTF8(bytes));

    // Both trims hand back views, which must point into the input; an empty view passes wherever
    // it points.
    for (const auto trimmed : {velmo::trimWhitespaceAndNewlines(bytes), velmo::trimSpacesAndTabs(bytes)}) {
        VELMO_FUZZ_EXPECT(isWithin(trimmed, bytes));
    }
    const std::string unified = velmo::unifiedLineBreaks(bytes);
    VELMO_FUZZ_EXPECT(unified.find('\r') == std::string::npos && unified.size() <= bytes.size());
    if (velmo::isValidUTF8(bytes)) VELMO_FUZZ_EXPECT(velmo::isValidUTF8(velmo::lowercased(bytes)));

    const std::vector<std::size_t> boundaries = velmo::graphemeBoundaries(bytes);
    // The list holds both ends of the text. For empty input both are 0, and the strict rise
    // checked next leaves exactly one boundary and so a count of 0.
    VELMO_FUZZ_EXPECT(!boundaries.empty() && boundaries.front() == 0 && boundaries.back() == bytes.size());
    for (std::size_t i = 1; i < boundaries.size(); ++i) VELMO_FUZZ_EXPECT(boundaries[i - 1] < boundaries[i]);
    const std::size_t count = velmo::graphemeCount(bytes);
    VELMO_FUZZ_EXPECT(count == boundaries.size() - 1);
    for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, count / 2, count, count + 1}) {
        // Asking for more clusters than there are gives the whole length. With boundaries 0, 1 and
        // 4 the count is 2: taking 1 gives 1, and taking 3 is capped at 2 and gives 4.
        VELMO_FUZZ_EXPECT(velmo::graphemePrefixLength(bytes, taken) == boundaries[std::min(taken, count)]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = velmo::fuzz::text(data, size);
    checkBase64(bytes);
    checkUTF8(bytes);
    return 0;
}
