#include "core/gmail/gmail_batch_response_part.hpp"

#include <algorithm>
#include <limits>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "core/gmail/gmail_error.hpp"

namespace velmo {
namespace {

using Text = std::u32string;
using TextView = std::u32string_view;

// Invalid sequences become U+FFFD, never a failure.
Text decodedWithRepair(std::string_view bytes) {
    Text text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(
        std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(data, i, length, c);
        text.push_back(static_cast<char32_t>(c));
    }
    return text;
}

std::string encoded(TextView text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        // Every code point here came out of decodedWithRepair, so none is a surrogate.
        std::uint8_t buffer[U8_MAX_LENGTH];
        std::int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(c));
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return out;
}

bool isNewline(char32_t c) noexcept {
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == U'\u0085' || c == U'\u2028' ||
           c == U'\u2029';
}

// Tab and the Unicode space separators (general category Zs).
bool isWhiteSpace(char32_t c) noexcept {
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

TextView gmailBatchResponsePartTrimmed(TextView text) noexcept {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Lines at every newline character, empty ones dropped.
std::vector<TextView> nonEmptyLines(TextView text) {
    std::vector<TextView> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isNewline(text[i])) continue;
        if (i > start) lines.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return lines;
}

// Pieces between separators, empty pieces dropped; once maxSplits pieces are cut, the rest is
// one last piece. An empty piece does not count as a split.
std::vector<TextView> gmailBatchResponsePartSplit(TextView text, char32_t separator,
                            std::size_t maxSplits = std::numeric_limits<std::size_t>::max()) {
    std::vector<TextView> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) continue;
        const bool cut = i > start;
        if (cut) pieces.push_back(text.substr(start, i - start));
        start = i + 1;
        if (cut && pieces.size() == maxSplits) break;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

std::string batchPartLowercased(TextView text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                               static_cast<std::int32_t>(text.size()));
    std::string out;
    unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// Base-10 in ASCII digits with an optional sign; none when empty, malformed or out of range.
template <class Integer>
std::optional<Integer> batchPartDecimal(TextView text, bool allowSign) {
    bool negative = false;
    if (allowSign && !text.empty() && (text.front() == U'+' || text.front() == U'-')) {
        negative = text.front() == U'-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char32_t c : text) {
        if (c < U'0' || c > U'9') return std::nullopt;
        const int digit = static_cast<int>(c - U'0');
        if (__builtin_mul_overflow(value, 10, &value)) return std::nullopt;
        if (__builtin_add_overflow(value, negative ? -digit : digit, &value)) return std::nullopt;
    }
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max()) {
        return std::nullopt;
    }
    return static_cast<Integer>(value);
}

bool isNumeric(char32_t c) noexcept {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Marks that join the character before them: a digit carrying one is no plain digit.
bool continuesCharacter(char32_t c) noexcept {
    const auto scalar = static_cast<UChar32>(c);
    return u_hasBinaryProperty(scalar, UCHAR_GRAPHEME_EXTEND) || c == U'\u200D' ||
           u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_SPACING_MARK;
}

// Occurrences of one delimiter, found left to right (Knuth, Morris and Pratt, 1977): the search
// never steps back in the body, so a long boundary that nearly matches everywhere costs time
// linear in the body, where a plain search compares the whole delimiter at every byte.
class DelimiterFinder {
public:
    explicit DelimiterFinder(std::string_view delimiter) : delimiter_(delimiter), border_(delimiter.size(), 0) {
        // border_[i]: the length of the longest proper prefix of delimiter[0..i] that is also its suffix.
        for (std::size_t i = 1, length = 0; i < delimiter_.size(); ++i) {
            while (length > 0 && delimiter_[i] != delimiter_[length]) length = border_[length - 1];
            if (delimiter_[i] == delimiter_[length]) ++length;
            border_[i] = length;
        }
    }

    // The first occurrence at or after `from`, or npos.
    [[nodiscard]] std::size_t find(std::string_view body, std::size_t from) const noexcept {
        if (delimiter_.empty()) return from <= body.size() ? from : std::string_view::npos;
        for (std::size_t i = from, matched = 0; i < body.size(); ++i) {
            while (matched > 0 && body[i] != delimiter_[matched]) matched = border_[matched - 1];
            if (body[i] == delimiter_[matched]) ++matched;
            if (matched == delimiter_.size()) return i + 1 - matched;
        }
        return std::string_view::npos;
    }

private:
    std::string_view delimiter_;
    std::vector<std::size_t> border_;
};

// The code of the embedded status line ("HTTP/1.1 204 No Content"); the reason phrase may say
// anything, or be missing.
int statusCode(TextView line) {
    const std::vector<TextView> fields = gmailBatchResponsePartSplit(line, U' ', 2);
    if (fields.size() < 2 || !fields[0].starts_with(U"HTTP/")) throw GmailError::invalidResponse("batch part status");
    const std::optional<int> code = batchPartDecimal<int>(fields[1], true);
    if (!code) throw GmailError::invalidResponse("batch part status");
    return *code;
}

}  // namespace

GmailBatchResponsePart::GmailBatchResponsePart(std::string_view partData) {
    const auto [ownHead, rest] = splitAtBlankLine(partData);
    const auto [embeddedHead, embeddedBody] = splitAtBlankLine(rest);

    const Text head = decodedWithRepair(embeddedHead);
    const std::vector<TextView> lines = nonEmptyLines(head);
    if (lines.empty()) throw GmailError::invalidResponse("batch part");
    status = statusCode(lines.front());

    const auto ownHeaders = headerFields(ownHead, false);
    if (const auto contentID = ownHeaders.find("content-id"); contentID != ownHeaders.end()) {
        index = itemIndex(contentID->second);
    }
    headers = headerFields(embeddedHead, true);
    body = std::string(embeddedBody);
}

// RFC 2046 section 5.1.1, read leniently: a preamble and an epilogue are ignored, a missing
// closing delimiter ends the answer at its last byte, and parts holding only line breaks are
// skipped without taking a position.
std::vector<GmailBatchResponsePart> GmailBatchResponsePart::parse(std::string_view body,
                                                                  std::optional<std::string_view> contentType) {
    const std::optional<std::string> separator = boundary(contentType);
    if (!separator) throw GmailError::invalidResponse("batch boundary");
    const std::string delimiter = "--" + *separator;
    const DelimiterFinder delimiters(delimiter);

    std::size_t found = delimiters.find(body, 0);
    if (found == std::string_view::npos) throw GmailError::invalidResponse("batch body");

    std::vector<GmailBatchResponsePart> parts;
    std::size_t cursor = found + delimiter.size();
    while (cursor < body.size()) {
        if (body.substr(cursor).starts_with("--")) break;
        found = delimiters.find(body, cursor);
        const std::size_t end = found == std::string_view::npos ? body.size() : found;
        const std::string_view part = trimmingLineBreaks(body.substr(cursor, end - cursor));
        if (!part.empty()) parts.emplace_back(part);
        if (found == std::string_view::npos) break;
        cursor = found + delimiter.size();
    }
    return parts;
}

std::optional<std::string> GmailBatchResponsePart::boundary(std::optional<std::string_view> contentType) {
    if (!contentType) return std::nullopt;
    const Text value = decodedWithRepair(*contentType);
    const std::vector<TextView> pieces = gmailBatchResponsePartSplit(value, U';');
    // The first piece is the media type, whatever it says.
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        const std::vector<TextView> halves = gmailBatchResponsePartSplit(pieces[p], U'=', 1);
        if (halves.size() != 2 || batchPartLowercased(gmailBatchResponsePartTrimmed(halves[0])) != "boundary") continue;
        TextView result = gmailBatchResponsePartTrimmed(halves[1]);
        while (!result.empty() && result.front() == U'"') result.remove_prefix(1);
        while (!result.empty() && result.back() == U'"') result.remove_suffix(1);
        if (result.empty()) return std::nullopt;
        return encoded(result);
    }
    return std::nullopt;
}

std::vector<std::optional<GmailBatchResponsePart>> GmailBatchResponsePart::matchedToRequests(
    std::vector<GmailBatchResponsePart> parts, std::size_t requestCount) {
    // Gmail may answer in any order and names each answer after its request's Content-ID; once
    // one part carries no number the numbers cannot be trusted, and only the order is left.
    const bool byIndex = std::all_of(parts.begin(), parts.end(),
                                     [](const GmailBatchResponsePart& part) { return part.index.has_value(); });
    std::vector<std::optional<GmailBatchResponsePart>> answers(requestCount);
    for (std::size_t position = 0; position < parts.size(); ++position) {
        const std::int64_t number = byIndex ? *parts[position].index : static_cast<std::int64_t>(position);
        if (number >= 0 && static_cast<std::uint64_t>(number) < requestCount) {
            answers[static_cast<std::size_t>(number)] = std::move(parts[position]);
        }
    }
    return answers;
}

std::string_view GmailBatchResponsePart::trimmingLineBreaks(std::string_view data) noexcept {
    const auto isLineBreak = [](char c) { return c == '\r' || c == '\n'; };
    while (!data.empty() && isLineBreak(data.front())) data.remove_prefix(1);
    while (!data.empty() && isLineBreak(data.back())) data.remove_suffix(1);
    return data;
}

std::pair<std::string_view, std::string_view> GmailBatchResponsePart::splitAtBlankLine(std::string_view data) noexcept {
    const std::size_t crlf = data.find("\r\n\r\n");
    const std::size_t lf = data.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return {data, {}};
    if (crlf < lf) return {data.substr(0, crlf), data.substr(crlf + 4)};
    return {data.substr(0, lf), data.substr(lf + 2)};
}

std::map<std::string, std::string> GmailBatchResponsePart::headerFields(std::string_view data, bool skippingFirstLine) {
    const Text text = decodedWithRepair(data);
    std::vector<TextView> lines = nonEmptyLines(text);
    if (skippingFirstLine && !lines.empty()) lines.erase(lines.begin());
    std::map<std::string, std::string> fields;
    for (const TextView line : lines) {
        const std::size_t colon = line.find(U':');
        if (colon == TextView::npos) continue;
        fields[batchPartLowercased(gmailBatchResponsePartTrimmed(line.substr(0, colon)))] = encoded(gmailBatchResponsePartTrimmed(line.substr(colon + 1)));
    }
    return fields;
}

std::optional<std::int64_t> GmailBatchResponsePart::itemIndex(std::string_view contentID) {
    const Text text = decodedWithRepair(contentID);
    const std::size_t marker = text.rfind(U"item-");
    if (marker == Text::npos) return std::nullopt;
    const std::size_t start = marker + 5;
    std::size_t end = start;
    while (end < text.size() && (isNumeric(text[end]) || (end > start && continuesCharacter(text[end])))) ++end;
    // Numerals of other scripts belong to the run but do not read as a number.
    return batchPartDecimal<std::int64_t>(TextView(text).substr(start, end - start), false);
}

}  // namespace velmo
