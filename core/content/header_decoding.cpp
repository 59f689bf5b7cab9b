#include <algorithm>

#include "core/content/detail/forward_finder.hpp"
#include "core/content/mime_decoding.hpp"
#include "platform/encoding/base64.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

bool isEncodedWordSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int hexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Searches shared by the attempts of one scan, so that a value full of "=?" stays linear.
struct WordFinders {
    explicit WordFinders(std::string_view text) noexcept : closing(text, "?="), space(text, " ") {}
    detail::ForwardFinder closing;
    detail::ForwardFinder space;
};

// RFC 5322 section 2.2.3: a line break followed by white space is a fold, and unfolding removes
// the line break. Bare "\n" and "\r" breaks are taken as folds too, since mail stored with
// other line endings folds with them.
std::string unfolded(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::size_t breakEnd = i;
        if (value.compare(i, 2, "\r\n") == 0) {
            breakEnd = i + 2;
        } else if (value[i] == '\r' || value[i] == '\n') {
            breakEnd = i + 1;
        }
        if (breakEnd > i && breakEnd < value.size() && (value[breakEnd] == ' ' || value[breakEnd] == '\t')) {
            i = breakEnd - 1;
            continue;
        }
        out += value[i];
    }
    return out;
}

// The bytes of one encoded word, not yet turned into text.
struct EncodedWord {
    std::string_view charset;
    TextEncoding encoding;
    std::string bytes;
    std::string_view rest;  // the input after the closing "?="
};

// One encoded word starting at `at` in `text` (RFC 2047 section 2).
std::optional<EncodedWord> encodedWordAt(std::string_view text, std::size_t at, WordFinders& finders) {
    if (text.compare(at, 2, "=?") != 0) return std::nullopt;
    const std::size_t charsetEnd = text.find('?', at + 2);
    if (charsetEnd == std::string_view::npos) return std::nullopt;
    std::string_view charset = text.substr(at + 2, charsetEnd - at - 2);
    // RFC 2231 section 5: "utf-8*en" carries a language, which does not change the decoding.
    charset = charset.substr(0, charset.find('*'));

    if (charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?') return std::nullopt;
    const char encoding = text[charsetEnd + 1];
    const std::size_t textStart = charsetEnd + 3;
    const std::size_t textEnd = finders.closing(textStart);
    if (textEnd == std::string_view::npos) return std::nullopt;
    if (finders.space(textStart) < textEnd) return std::nullopt;
    const bool base64 = encoding == 'B' || encoding == 'b';
    if (!base64 && encoding != 'Q' && encoding != 'q') return std::nullopt;
    // A word in a charset nobody knows is left as written rather than guessed at; asking first
    // spares decoding it.
    auto known = MIMEDecoding::textEncoding(charset);
    if (!known) return std::nullopt;

    const std::string_view encoded = text.substr(textStart, textEnd - textStart);
    std::string bytes;
    if (base64) {
        // RFC 2047 section 4.1: writers often drop the "=" filling; anything else outside the
        // alphabet makes the word undecodable.
        auto decoded = Base64::decodeStrict(encoded);
        if (!decoded) return std::nullopt;
        bytes = std::move(*decoded);
    } else {
        bytes = MIMEDecoding::decodeQEncoding(encoded);
    }
    return EncodedWord{charset, std::move(*known), std::move(bytes), text.substr(textEnd + 2)};
}

void headerDecodingReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
        out.append(text, start, found - start);
        out += to;
        start = found + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// Quoted strings escape quotes and backslashes (RFC 5322 section 3.2.4). Quotes are done first,
// so "\\\"" reads as a backslash followed by a quote.
void unescapeQuotedPairs(std::string& text) {
    headerDecodingReplaceAll(text, "\\\"", "\"");
    headerDecodingReplaceAll(text, "\\\\", "\\");
}

bool isWrappedIn(std::string_view text, char mark) noexcept {
    return text.size() >= 2 && text.front() == mark && text.back() == mark;
}

// Where the quoted string opening at `open` closes, past its quoted pairs; none when it is left open.
std::optional<std::size_t> closingQuote(std::string_view text, std::size_t open) noexcept {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i;
        }
    }
    return std::nullopt;
}

// The text of a display name's phrase (RFC 5322 section 3.2.5): each quoted string is read as its
// content without the quotes, its quoted pairs undone (section 3.2.4), wherever it stands beside
// atoms and encoded words. Encoded words are decoded between the quoted strings, and inside them
// too, as mailers write them there. A quote inside a comment or left open is text; outside quotes
// only "\\\"" and "\\\\" are undone, as mailers escape those alone.
std::string phraseText(std::string_view phrase) {
    std::string text;
    std::string atoms;  // the words since the last quoted string, not yet decoded
    int commentDepth = 0;
    bool leftOpen = false;  // a quote found no close: the quotes after it are text, unsearched
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        const char c = phrase[i];
        if (c == '\\' && i + 1 < phrase.size() && (phrase[i + 1] == '"' || phrase[i + 1] == '\\')) {
            atoms += phrase[++i];
            continue;
        }
        if (c == '(') ++commentDepth;
        if (c == ')' && commentDepth > 0) --commentDepth;
        const std::optional<std::size_t> close =
            c == '"' && commentDepth == 0 && !leftOpen ? closingQuote(phrase, i) : std::nullopt;
        leftOpen = leftOpen || (c == '"' && commentDepth == 0 && !close);
        if (!close) {
            atoms += c;
            continue;
        }
        text += MIMEDecoding::decodeEncodedWords(atoms);
        atoms.clear();
        std::string content;
        for (std::size_t at = i + 1; at < *close; ++at) {
            if (phrase[at] == '\\') ++at;
            content += phrase[at];
        }
        text += MIMEDecoding::decodeEncodedWords(content);
        i = *close;
    }
    return text + MIMEDecoding::decodeEncodedWords(atoms);
}

}  // namespace

std::string MIMEDecoding::decodeEncodedWords(std::string_view value) noexcept {
    const std::string text = lossyUTF8(unfolded(value));
    if (text.find("=?") == std::string::npos) return text;

    // RFC 2047 section 6.2: whitespace between two adjacent encoded words is dropped, while
    // whitespace next to ordinary text stays; so it is held back until the next thing is known.
    // Mailers split a character across adjacent words of one charset, though section 5 forbids
    // it, so the bytes of such a run are joined before they are decoded.
    WordFinders finders(text);
    std::string result;
    std::string heldSpace;
    std::optional<EncodedWord> run;
    const auto endRun = [&] {
        if (run) result += decodeText(run->bytes, run->charset);
        run.reset();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '=') {
            if (auto word = encodedWordAt(text, at, finders)) {
                at = text.size() - word->rest.size();
                if (run && run->encoding == word->encoding) {
                    run->bytes += word->bytes;
                } else {
                    const bool afterWord = run.has_value();
                    endRun();
                    if (!afterWord) result += heldSpace;
                    run = std::move(word);
                }
                heldSpace.clear();
                continue;
            }
        }
        const char c = text[at++];
        if (isEncodedWordSpace(c)) {
            heldSpace += c;
            continue;
        }
        endRun();
        result += heldSpace;
        heldSpace.clear();
        result += c;
    }
    endRun();
    result += heldSpace;
    return result;
}

std::optional<MIMEDecoding::DecodedWord> MIMEDecoding::decodeEncodedWord(std::string_view input) noexcept {
    WordFinders finders(input);
    auto word = encodedWordAt(input, 0, finders);
    if (!word) return std::nullopt;
    return DecodedWord{decodeText(word->bytes, word->charset), word->rest};
}

std::string MIMEDecoding::decodeQEncoding(std::string_view text) noexcept {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            bytes += ' ';
        } else if (c == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

std::vector<std::string> MIMEDecoding::splitHeaderParameters(std::string_view value) noexcept {
    const std::string text = lossyUTF8(unfolded(value));
    std::vector<std::string> segments;
    std::string current;
    bool inQuotes = false;
    bool escaped = false;
    for (const char c : text) {
        if (escaped) {
            current += c;
            escaped = false;
        } else if (c == '\\' && inQuotes) {
            current += c;
            escaped = true;
        } else if (c == '"') {
            current += c;
            inQuotes = !inQuotes;
        } else if (c == ';' && !inQuotes) {
            segments.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    segments.push_back(std::move(current));
    return segments;
}

MIMEDecoding::HeaderParameters MIMEDecoding::parseHeaderParameters(std::optional<std::string_view> value) noexcept {
    const std::vector<std::string> segments = splitHeaderParameters(value.value_or(std::string_view{}));
    HeaderParameters result;
    result.value = lowercased(trimWhitespaceAndNewlines(segments.front()));
    // Extended RFC 2231 forms (name*, name*0) stay under their raw names, undecoded: what is
    // read from here is plain (charset, the disposition type), and file names come from the
    // provider already decoded.
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const std::string_view segment = trimWhitespaceAndNewlines(segments[i]);
        const std::size_t equals = segment.find('=');
        if (equals == std::string_view::npos) continue;
        std::string name = lowercased(trimSpacesAndTabs(segment.substr(0, equals)));
        const std::string_view raw = trimSpacesAndTabs(segment.substr(equals + 1));
        std::string text(raw);
        if (isWrappedIn(raw, '"')) {
            text = std::string(raw.substr(1, raw.size() - 2));
            unescapeQuotedPairs(text);
        }
        if (name.empty()) continue;
        result.parameters[std::move(name)] = std::move(text);
    }
    return result;
}

std::vector<MailAddress> MIMEDecoding::parseAddressList(std::optional<std::string_view> value) noexcept {
    std::vector<MailAddress> addresses;
    if (!value || value->empty()) return addresses;
    for (const std::string& piece : splitAddressList(*value)) {
        if (auto address = parseAddress(piece)) addresses.push_back(std::move(*address));
    }
    return addresses;
}

std::vector<std::string> MIMEDecoding::splitAddressList(std::string_view value) noexcept {
    const std::string text = lossyUTF8(unfolded(value));
    std::vector<std::string> pieces;
    std::string current;
    bool inQuotes = false;
    bool escaped = false;
    int commentDepth = 0;
    int angleDepth = 0;
    // Kept as the text grows, not searched for at each ":", so a long piece stays linear.
    bool currentHasAt = false;
    for (const char c : text) {
        const bool inComment = commentDepth > 0;
        if (c == '@') currentHasAt = true;  // every branch below keeps an "@" in the piece
        if (escaped) {
            current += c;
            escaped = false;
        } else if (c == '\\' && (inQuotes || inComment)) {
            current += c;
            escaped = true;
        } else if (c == '"' && !inComment) {
            current += c;
            inQuotes = !inQuotes;
        } else if (c == '(' && !inQuotes) {
            current += c;
            ++commentDepth;
        } else if (c == ')' && !inQuotes && inComment) {
            current += c;
            --commentDepth;
        } else if (c == '<' && !inQuotes && !inComment) {
            current += c;
            ++angleDepth;
        } else if (c == '>' && !inQuotes && !inComment) {
            current += c;
            if (angleDepth > 0) --angleDepth;
        } else if (c == ':' && !inQuotes && !inComment && angleDepth == 0 && !currentHasAt) {
            // RFC 5322 section 3.4: "name: a@x, b@y;" is a group; its name is not an address.
            current.clear();
            angleDepth = 0;
        } else if ((c == ',' || c == ';') && !inQuotes && !inComment && angleDepth == 0) {
            pieces.push_back(std::move(current));
            current.clear();
            currentHasAt = false;
        } else {
            current += c;
        }
    }
    pieces.push_back(std::move(current));
    return pieces;
}

std::optional<MailAddress> MIMEDecoding::parseAddress(std::string_view text) noexcept {
    const std::string repaired = lossyUTF8(unfolded(text));
    const std::string_view trimmed = trimWhitespaceAndNewlines(repaired);
    if (trimmed.empty()) return std::nullopt;

    if (const auto open = firstUnquotedIndex('<', trimmed)) {
        const std::size_t close = trimmed.find('>', *open + 1);
        if (close != std::string_view::npos) {
            const std::string_view email = trimWhitespaceAndNewlines(trimmed.substr(*open + 1, close - *open - 1));
            if (!isPlausibleEmail(email)) return std::nullopt;
            return MailAddress{cleanDisplayName(trimmed.substr(0, *open)), std::string(email)};
        }
    }

    // The older form "ann@example.com (Ann Lee)" names the person in a comment.
    std::optional<std::string> name;
    std::string candidate(trimmed);
    const std::size_t commentOpen = trimmed.find('(');
    const std::size_t commentClose = trimmed.rfind(')');
    if (commentOpen != std::string_view::npos && commentClose != std::string_view::npos && commentClose > commentOpen) {
        name = cleanDisplayName(trimmed.substr(commentOpen + 1, commentClose - commentOpen - 1));
        std::string joined(trimmed.substr(0, commentOpen));
        joined += trimmed.substr(commentClose + 1);
        candidate = std::string(trimWhitespaceAndNewlines(joined));
    }
    if (!isPlausibleEmail(candidate)) return std::nullopt;
    return MailAddress{std::move(name), std::move(candidate)};
}

std::optional<std::size_t> MIMEDecoding::firstUnquotedIndex(char character, std::string_view text) noexcept {
    bool inQuotes = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && inQuotes) {
            escaped = true;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == character && !inQuotes) {
            return i;
        }
    }
    return std::nullopt;
}

bool MIMEDecoding::isPlausibleEmail(std::string_view text) noexcept {
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos || at == 0 || at == text.size() - 1) return false;
    // No address holds a space or a control character (C0 and DEL are single bytes in UTF-8);
    // a line break inside one could end a header line wherever it is written again.
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

std::optional<std::string> MIMEDecoding::cleanDisplayName(std::string_view name) noexcept {
    const std::string repaired = lossyUTF8(name);
    const std::string decoded = phraseText(trimWhitespaceAndNewlines(repaired));
    std::string_view cleaned = trimWhitespaceAndNewlines(decoded);
    if (isWrappedIn(cleaned, '\'')) cleaned = cleaned.substr(1, cleaned.size() - 2);
    if (cleaned.empty()) return std::nullopt;
    return std::string(cleaned);
}

}  // namespace velmo
