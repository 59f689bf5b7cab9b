// Batch answers: multipart/mixed bodies of embedded HTTP responses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gmail/gmail_batch_response_part.hpp"
#include "core/gmail/gmail_error.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::fuzz::isWithin;
using velmo::fuzz::hasUpperCaseASCII;

using velmo::GmailBatchResponsePart;

bool isLineBreak(char c) noexcept { return c == '\r' || c == '\n'; }

// Runs on each answer that parses. Header names must already be in lower case, and the match to
// requests must hold for more than one count of requests.
void checkParts(const std::vector<GmailBatchResponsePart>& parts) {
    for (const auto& part : parts) {
        for (const auto& [name, value] : part.headers) VELMO_FUZZ_EXPECT(!hasUpperCaseASCII(name));
    }
    // The parts are matched to as many requests as there are parts, to none and to three. With
    // five parts the counts are 5, 0 and 3; with one part, three requests outnumber it. The result
    // has one slot a request whatever the number of parts.
    for (const std::size_t requests : {parts.size(), std::size_t{0}, std::size_t{3}}) {
        const auto matched = GmailBatchResponsePart::matchedToRequests(parts, requests);
        VELMO_FUZZ_EXPECT(matched.size() == requests);
        for (const auto& part : matched) {
            // A slot may be empty and a part may carry no index; an index that is there must not
            // be negative.
            if (part && part->index) VELMO_FUZZ_EXPECT(*part->index >= 0);
        }
    }
}

// An answer may be refused, but only as invalidResponse. Another case fails the expectation, and
// an exception of another type leaves the catch and ends the run.
void parse(std::string_view body, std::optional<std::string_view> contentType) {
    try {
        checkParts(GmailBatchResponsePart::parse(body, contentType));
    } catch (const velmo::GmailError& error) {
        VELMO_FUZZ_EXPECT(error.which() == velmo::GmailError::Case::invalidResponse);
    }
}

// The boundary that a body's first delimiter line names, so that answers from the tests parse
// without their HTTP header.
std::optional<std::string> delimiterOf(std::string_view body) {
    std::size_t start = 0;
    while (start < body.size()) {
        // A last line without a line feed ends at the body's size. start then becomes size + 1,
        // which ends the loop.
        const std::size_t end = std::min(body.find('\n', start), body.size());
        std::string_view line = body.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // "--abc" followed by CR LF gives "abc". A bare "--" names no boundary, and the search
        // goes on to the next line.
        if (line.starts_with("--") && line.size() > 2) return std::string(line.substr(2));
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    const auto [firstLine, rest] = velmo::fuzz::firstLineAndRest(input);

    // One input is read in up to three ways: its first line as the content type of the rest, the
    // whole without a content type, and the whole with a content type built from its own first
    // delimiter.
    parse(rest, firstLine);
    parse(input, std::nullopt);
    if (const auto boundary = delimiterOf(input)) parse(input, "multipart/mixed; boundary=" + *boundary);
    if (const auto boundary = GmailBatchResponsePart::boundary(firstLine)) VELMO_FUZZ_EXPECT(!boundary->empty());

    try {
        const GmailBatchResponsePart part(input);
        for (const auto& [name, value] : part.headers) VELMO_FUZZ_EXPECT(!hasUpperCaseASCII(name));
    } catch (const velmo::GmailError& error) {
        VELMO_FUZZ_EXPECT(error.which() == velmo::GmailError::Case::invalidResponse);
    }

    const std::string_view trimmed = GmailBatchResponsePart::trimmingLineBreaks(input);
    VELMO_FUZZ_EXPECT(isWithin(trimmed, input));
    // The empty case comes first because front() and back() of an empty view are undefined.
    VELMO_FUZZ_EXPECT(trimmed.empty() || (!isLineBreak(trimmed.front()) && !isLineBreak(trimmed.back())));
    const auto [head, body] = GmailBatchResponsePart::splitAtBlankLine(input);
    // The head starts where the input starts; an empty head may point anywhere.
    VELMO_FUZZ_EXPECT(head.data() == input.data() || head.empty());
    // The separator between head and body belongs to neither, so the sizes may add up to less than
    // the input but never to more.
    VELMO_FUZZ_EXPECT(isWithin(body, input) && head.size() + body.size() <= input.size());
    for (const bool skippingFirstLine : {false, true}) {
        for (const auto& [name, value] : GmailBatchResponsePart::headerFields(input, skippingFirstLine)) {
            VELMO_FUZZ_EXPECT(!hasUpperCaseASCII(name));
        }
    }
    (void)GmailBatchResponsePart::itemIndex(input);
    return 0;
}
