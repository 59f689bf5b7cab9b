#include "core/assist/tone_sample_stripper.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

#include "core/assist/detail/assist_log.hpp"
#include "core/assist/assist_text.hpp"
#include "core/assist/quoted_history.hpp"
#include "core/assist/tone_learning.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

constexpr std::array kForwardMarkers = {
    std::string_view("forwarded message"),
    std::string_view("weitergeleitete nachricht"),
    std::string_view("begin forwarded message"),
    std::string_view("anfang der weitergeleiteten nachricht"),
};

constexpr std::array kDeviceSignatures = {
    std::string_view("sent from my iphone"),       std::string_view("sent from my ipad"),
    std::string_view("sent from my mac"),          std::string_view("sent from outlook"),
    std::string_view("get outlook for"),           std::string_view("von meinem iphone gesendet"),
    std::string_view("von meinem ipad gesendet"),  std::string_view("gesendet von meinem"),
    std::string_view("gesendet mit"),
};

std::string toneLinesJoined(const std::vector<std::string_view>& lines, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) text += '\n';
        text.append(lines[i]);
    }
    return text;
}

bool containsForwardMarker(std::string_view line) {
    const std::string lower = lowercased(line);
    return std::ranges::any_of(kForwardMarkers,
                               [&lower](std::string_view marker) { return lower.find(marker) != std::string::npos; });
}

// Everything from the first line that opens a forwarded message goes.
std::string withoutForwardedMail(const std::string& text) {
    const std::vector<std::string_view> lines = splitText(text, '\n');
    const auto marker = std::ranges::find_if(lines, containsForwardMarker);
    if (marker == lines.end()) return text;
    return toneLinesJoined(lines, static_cast<std::size_t>(marker - lines.begin()));
}

bool isDeviceSignature(std::string_view line) {
    const std::string lower = lowercased(trimWhitespaceAndNewlines(line));
    return std::ranges::any_of(kDeviceSignatures, [&lower](std::string_view start) { return lower.starts_with(start); });
}

// The "-- " separator (RFC 3676 section 4.3, or its trimmed form), then a device's signature line,
// each with every line below it.
std::string withoutSignatureBlocks(const std::string& text) {
    const std::vector<std::string_view> lines = splitText(text, '\n');
    auto end = std::ranges::find_if(lines, [](std::string_view line) { return line == "-- " || line == "--"; });
    end = std::find_if(lines.begin(), end, isDeviceSignature);
    return toneLinesJoined(lines, static_cast<std::size_t>(end - lines.begin()));
}

// The account's own signatures, whole or by their first line when the user edited the rest.
void cutSignatures(std::string& text, const std::vector<std::string>& signatures) {
    for (const std::string& raw : signatures) {
        std::string signature;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
            signature += raw[i];
        }
        const std::string_view trimmed = trimWhitespaceAndNewlines(signature);
        if (trimmed.empty()) continue;
        if (const std::size_t at = text.find(trimmed); at != std::string::npos) {
            text.erase(at);
            continue;
        }
        // A short first line ("Ann") would cut at every mention of the word.
        const std::string_view firstLine = trimWhitespaceAndNewlines(trimmed.substr(0, trimmed.find('\n')));
        if (graphemeCount(firstLine) < 6) continue;
        if (const std::size_t at = text.find(firstLine); at != std::string::npos) text.erase(at);
    }
}

bool isTermSeparator(std::string_view character) { return character == "," || isWhitespaceCharacter(character); }

std::string_view trimmedOfQuotes(std::string_view piece) {
    constexpr std::string_view kQuotes = "\"'()";
    const std::size_t first = piece.find_first_not_of(kQuotes);
    if (first == std::string_view::npos) return {};
    return piece.substr(first, piece.find_last_not_of(kQuotes) + 1 - first);
}

bool holdsLetter(std::string_view piece) {
    const std::vector<std::size_t> bounds = graphemeBoundaries(piece);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (isLetterCharacter(piece.substr(bounds[i], bounds[i + 1] - bounds[i]))) return true;
    }
    return false;
}

// Each recipient's whole display name, then its words of two or more characters with a letter,
// longest first, so that a full name is masked before its parts.
std::vector<std::string> nameTerms(const std::vector<MailAddress>& recipients) {
    std::vector<std::string> terms;
    const auto add = [&terms](std::string_view term) {
        if (std::ranges::find(terms, term) == terms.end()) terms.emplace_back(term);
    };
    for (const MailAddress& recipient : recipients) {
        if (!recipient.name) continue;
        const std::string_view name = trimWhitespaceAndNewlines(*recipient.name);
        if (name.empty() || name.find('@') != std::string_view::npos) continue;
        add(name);
        const std::vector<std::size_t> bounds = graphemeBoundaries(name);
        std::size_t pieceStart = 0;
        for (std::size_t i = 0; i + 1 <= bounds.size(); ++i) {
            const bool atEnd = i + 1 == bounds.size();
            if (!atEnd && !isTermSeparator(name.substr(bounds[i], bounds[i + 1] - bounds[i]))) continue;
            const std::string_view piece = trimmedOfQuotes(name.substr(pieceStart, bounds[i] - pieceStart));
            if (graphemeCount(piece) >= 2 && holdsLetter(piece)) add(piece);
            if (!atEnd) pieceStart = bounds[i + 1];
        }
    }
    std::ranges::stable_sort(terms, std::ranges::greater{}, [](const std::string& term) { return graphemeCount(term); });
    return terms;
}

// The term as a literal of ICU's syntax: every ASCII character but letters and digits is quoted,
// which ICU reads as that character (a letter after a backslash would be an escape).
icu::UnicodeString literalPattern(std::string_view term) {
    std::string pattern;
    for (const char c : term) {
        const bool plain = static_cast<unsigned char>(c) >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z');
        if (!plain) pattern += '\\';
        pattern += c;
    }
    return icu::UnicodeString::fromUTF8(pattern);
}

// The look-around that keeps a term from matching inside a longer word. Only the term is matched
// case-insensitively: the same expression under the case-insensitive flag closes [\p{L}\p{N}] over
// case, which costs some 3 ms a term to compile and adds only U+0345 (it folds to a Greek iota),
// written here instead.
constexpr char16_t kNotAfterWord[] = u"(?<![\\p{L}\\p{N}\\x{0345}])";
constexpr char16_t kNotBeforeWord[] = u"(?![\\p{L}\\p{N}\\x{0345}])";

// Every case-insensitive mention of a term that stands alone, not inside a longer word, becomes the
// name mask. Each term's expression is compiled once for the whole text.
std::string maskingNames(const std::string& text, const std::vector<MailAddress>& recipients) {
    const std::vector<std::string> terms = nameTerms(recipients);
    if (terms.empty()) return text;
    icu::UnicodeString masked = icu::UnicodeString::fromUTF8(text);
    const icu::UnicodeString mask = icu::UnicodeString::fromUTF8(ToneSampleStripper::nameMask);
    for (const std::string& term : terms) {
        const icu::UnicodeString source = icu::UnicodeString(kNotAfterWord) + u"(?i:" + literalPattern(term) + u")" +
                                          icu::UnicodeString(kNotBeforeWord);
        UErrorCode status = U_ZERO_ERROR;
        UParseError where;
        const std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(source, 0, where, status));
        std::unique_ptr<icu::RegexMatcher> matcher;
        if (U_SUCCESS(status) && pattern) matcher.reset(pattern->matcher(masked, status));
        icu::UnicodeString replaced;
        if (U_SUCCESS(status) && matcher) replaced = matcher->replaceAll(mask, status);
        if (U_FAILURE(status) || !matcher) {
            // The term is left in the text rather than lose the sample; the name never reaches the log.
            detail::assistLog().error("Tone sample: a name's expression failed, %{public}s", u_errorName(status));
            continue;
        }
        masked = std::move(replaced);
    }
    std::string out;
    masked.toUTF8String(out);
    return out;
}

// Trailing white space off every line, blank lines at either end dropped and runs of them made one.
std::string tidiedLines(const std::string& text) {
    std::string out;
    bool pendingBlank = false;  // a blank line after the last kept one, written only before another
    for (const std::string_view line : splitText(text, '\n')) {
        const std::string_view kept = trimWhitespaceAndNewlines(line);
        if (kept.empty()) {
            pendingBlank = !out.empty();
            continue;
        }
        if (!out.empty()) out += pendingBlank ? "\n\n" : "\n";
        // Only the trailing white space goes: the line keeps its indent.
        out.append(line.substr(0, static_cast<std::size_t>(kept.data() + kept.size() - line.data())));
        pendingBlank = false;
    }
    return out;
}

// At most the limit in user-perceived characters, cut at the last white space within it when there
// is one, so no word is cut in half. A cut that would leave only the indent of the first line keeps
// the whole prefix instead, since a sample is never blank.
std::string cappedAtCharacters(std::string text, std::size_t limit) {
    if (graphemeCount(text) <= limit) return text;
    text.resize(graphemePrefixLength(text, limit));
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    for (std::size_t i = bounds.size() - 1; i > 0; --i) {
        if (isWhitespaceCharacter(std::string_view(text).substr(bounds[i - 1], bounds[i] - bounds[i - 1]))) {
            if (holdsText(std::string_view(text).substr(0, bounds[i - 1]))) text.resize(bounds[i - 1]);
            return text;
        }
    }
    return text;
}

}  // namespace

std::optional<std::string> ToneSampleStripper::clean(std::string_view body, const std::vector<MailAddress>& recipients,
                                                     const std::vector<std::string>& signatures) {
    std::string text = withoutForwardedMail(unifiedLineBreaks(body));
    text = withoutSignatureBlocks(removingQuotedHistory(text));
    cutSignatures(text, signatures);
    text = maskingNames(maskingAddresses(text), recipients);
    text = tidiedLines(text);
    if (text.empty()) return std::nullopt;
    return cappedAtCharacters(std::move(text), ToneLearning::maxCharacters);
}

}  // namespace velmo
