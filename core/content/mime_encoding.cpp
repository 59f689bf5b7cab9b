#include "core/content/mime_encoding.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include <unicode/bytestream.h>
#include <unicode/uchar.h>
#include <unicode/idna.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "core/content/detail/joined.hpp"
#include "core/content/time_zone.hpp"
#include "core/store/mail_address.hpp"
#include "platform/encoding/base64.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::size_t kFoldLimit = 78;         // RFC 5322 section 2.1.1: a line SHOULD stay within 78 bytes
constexpr std::size_t kEncodedWordLineLimit = 76;  // RFC 2047 section 2: a line holding encoded words
constexpr std::size_t kLongestLine = 998;      // RFC 5322 section 2.1.1: a line MUST stay within 998 bytes
constexpr std::size_t kEncodedWordBytes = 40;  // a B word carries fewer bytes than this
constexpr std::size_t kQPayload = 52;          // a Q word is no longer than a full B word: 64 characters
constexpr std::size_t kQuotedPrintableLimit = 76;
// RFC 5321 section 4.5.3.1: a local part of 64 bytes, a path of 256 with its angle brackets.
constexpr std::size_t kLongestLocalPart = 64;
constexpr std::size_t kLongestAddress = 254;

// Walks the text one Unicode scalar at a time; an invalid sequence arrives as a negative
// code point together with the bytes it spans.
template <class Visit>
void forEachScalar(std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::int64_t length = static_cast<std::int64_t>(text.size());
    std::int64_t i = 0;
    while (i < length) {
        const std::int64_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        visit(c, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    const auto left = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())));
    const auto right = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())));
    return left.caseCompare(right, U_FOLD_CASE_DEFAULT) == 0;
}

// The quoted-string form of RFC 5322 section 3.2.4: backslash and double quote are escaped.
std::string quotedString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

bool hasSpecials(std::string_view name) {
    return name.find_first_of("()<>[]:;@\\,.\"") != std::string_view::npos;
}

// Readers decode "=?charset?encoding?text?=" wherever they meet it, inside words and quoted
// strings too, so text holding "=?" is itself written encoded (RFC 2047 section 7).
bool looksEncoded(std::string_view text) {
    return text.find("=?") != std::string_view::npos;
}

// The pieces of a cleaned value between spaces, empty pieces dropped.
std::vector<std::string> piecesBetweenSpaces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The longest token that fits on a folded line of its own, after the line's leading space.
std::size_t longestToken(bool encodedWord) {
    return (encodedWord ? kEncodedWordLineLimit : kFoldLimit) - 1;
}

// RFC 5322 section 3.2.3.
bool isAtext(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool isDotAtom(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : text) {
        if (c != '.' && !isAtext(c)) return false;
    }
    return true;
}

// RFC 6532 section 3.2 makes every non-ASCII character atext as well, so a local part may be
// written in UTF-8. Bytes that were no UTF-8 arrive as U+FFFD; an address made with them names
// no one's mailbox.
bool isUTF8DotAtom(std::string_view text) {
    if (text.find("\uFFFD") != std::string_view::npos) return false;
    std::string ascii;
    for (char c : text) ascii += static_cast<std::uint8_t>(c) >= 0x80 ? 'a' : c;
    return isDotAtom(ascii);
}

// UTS #46, nontransitional; none where ICU cannot make it.
const icu::IDNA* domainNames() {
    static const std::unique_ptr<const icu::IDNA> idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<const icu::IDNA> made(icu::IDNA::createUTS46Instance(
            UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_CHECK_BIDI |
                UIDNA_CHECK_CONTEXTJ,
            status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return idna.get();
}

// A non-ASCII domain in its IDNA form (A-labels, `toASCII`) or its Unicode form (U-labels, as
// mapped by UTS #46: letter case and full-width dots folded); empty when it is no valid name.
std::optional<std::string> convertedDomain(std::string_view domain, bool toASCII) {
    const icu::IDNA* idna = domainNames();
    if (!idna) return std::nullopt;
    std::string converted;
    icu::StringByteSink<std::string> sink(&converted);
    icu::IDNAInfo info;
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece piece(domain.data(), static_cast<std::int32_t>(domain.size()));
    if (toASCII) {
        idna->nameToASCII_UTF8(piece, sink, info, status);
    } else {
        idna->nameToUnicodeUTF8(piece, sink, info, status);
    }
    if (U_FAILURE(status) || info.hasErrors()) return std::nullopt;
    return converted;
}

// A domain as RFC 5322 writes it: ASCII as given, a non-ASCII one in its IDNA form; empty when
// the name is not a valid domain name.
std::optional<std::string> asciiDomain(std::string_view domain) {
    if (!MIMEEncoding::containsNonASCII(domain)) return std::string(domain);
    return convertedDomain(domain, true);
}

void appendHexEscape(std::string& out, char prefix, std::uint8_t byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += prefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// RFC 2047 section 4.2 with the narrower set section 5 (3) allows in a phrase: letters, digits
// and "!*+-/" stay, a space becomes "_", every other byte "=" and two hexadecimal digits.
std::string qEncoded(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        const bool literal = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                             (byte >= '0' && byte <= '9') ||
                             std::string_view("!*+-/").find(c) != std::string_view::npos;
        if (literal) {
            out += c;
        } else if (byte == ' ') {
            out += '_';
        } else {
            appendHexEscape(out, '=', byte);
        }
    }
    return out;
}

// RFC 3986 unreserved characters stay; every other byte is percent-encoded (RFC 2231 section 4).
std::string mimeEncodingPercentEncoded(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            appendHexEscape(out, '%', byte);
        }
    }
    return out;
}

// The user-perceived characters of the text; one too long for a word is split between its
// scalars, as RFC 2047 section 5 forbids splitting only a scalar's bytes.
std::vector<std::string_view> characterPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    for (std::size_t i = 1; i < boundaries.size(); ++i) {
        const std::string_view cluster = text.substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]);
        if (cluster.size() < kEncodedWordBytes) {
            pieces.push_back(cluster);
        } else {
            forEachScalar(cluster, [&](UChar32, std::string_view bytes) { pieces.push_back(bytes); });
        }
    }
    return pieces;
}

// Encoded words holding the pieces in order, each word a run of whole pieces where it can be.
std::vector<std::string> encodedWordsOf(std::vector<std::string_view> pieces) {
    std::vector<std::string> words;
    std::size_t next = 0;
    while (next < pieces.size()) {
        std::size_t end = next;
        std::size_t bytes = 0;
        while (end < pieces.size() && (end == next || bytes + pieces[end].size() < kEncodedWordBytes)) {
            bytes += pieces[end++].size();
        }
        // A word before the last carries a multiple of three bytes, so its base64 has no "="
        // padding: some readers join adjacent words' base64 before decoding and stop there.
        while (end < pieces.size() && bytes % 3 != 0) bytes -= pieces[--end].size();
        if (end > next) {
            std::string chunk;
            for (; next < end; ++next) chunk += pieces[next];
            words.push_back("=?UTF-8?B?" + Base64::encode(chunk) + "?=");
            continue;
        }
        // No such prefix (as in "Re: " before three-byte letters): a Q word, which has no padding.
        std::string payload;
        while (next < pieces.size()) {
            const std::string encoded = qEncoded(pieces[next]);
            if (payload.empty() && encoded.size() > kQPayload) {
                // Only a character of many scalars gets here; its scalars fit one by one.
                std::vector<std::string_view> scalars;
                forEachScalar(pieces[next], [&](UChar32, std::string_view scalar) { scalars.push_back(scalar); });
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(next));
                pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(next), scalars.begin(), scalars.end());
                continue;
            }
            if (payload.size() + encoded.size() > kQPayload) break;
            payload += encoded;
            ++next;
        }
        words.push_back("=?UTF-8?Q?" + payload + "?=");
    }
    return words;
}

// One encoded word holding the whole text, when it fits: B unless it is padded and more words
// follow (see `encodedWordsOf`), Q otherwise.
std::optional<std::string> wholeEncodedWord(std::string_view text, bool last) {
    if (text.size() < kEncodedWordBytes && (last || text.size() % 3 == 0)) {
        return "=?UTF-8?B?" + Base64::encode(text) + "?=";
    }
    if (std::string payload = qEncoded(text); payload.size() <= kQPayload) return "=?UTF-8?Q?" + payload + "?=";
    return std::nullopt;
}

// Encoded words for a run of a phrase's words, their spaces inside the words. Readers following
// RFC 2047 drop the white space between two encoded words and Python's default policy keeps it,
// so a run too long for one word is split after one of its spaces: the fold stands at the name's
// own space, which the first readers give back once and the second twice. Only a word too long
// for an encoded word of its own is split inside, between its characters.
std::vector<std::string> phraseEncodedWords(std::string_view run) {
    std::vector<std::size_t> ends;  // where each word ends with the space after it
    for (std::size_t space = run.find(' '); space != std::string_view::npos; space = run.find(' ', space + 1)) {
        ends.push_back(space + 1);
    }
    ends.push_back(run.size());
    std::vector<std::string> words;
    for (std::size_t next = 0, start = 0; next < ends.size(); start = ends[next - 1]) {
        // The most whole words with their spaces that one encoded word holds.
        std::optional<std::string> best;
        std::size_t taken = 0;
        for (std::size_t count = 1; next + count <= ends.size(); ++count) {
            const std::string_view text = run.substr(start, ends[next + count - 1] - start);
            if (text.size() > kQPayload) break;
            if (auto word = wholeEncodedWord(text, next + count == ends.size())) {
                best = std::move(word);
                taken = count;
            }
        }
        if (best) {
            words.push_back(std::move(*best));
            next += taken;
        } else {
            for (std::string& word : encodedWordsOf(characterPieces(run.substr(start, ends[next] - start)))) {
                words.push_back(std::move(word));
            }
            ++next;
        }
    }
    return words;
}

// RFC 5322 section 3.2.5's phrase for a display name that holds text needing encoded words.
// ASCII words stay themselves, quoted where they hold specials, and each run of words needing
// encoding becomes encoded words holding its spaces: every boundary between an encoded word and
// its neighbour then stands between it and plain text, where every reader keeps the space, and a
// fold stands at one of the name's own spaces. A plain word longer than a folded line stays
// itself when it fits a line of its own within the 998 bytes RFC 5322 section 2.1.1 allows, with
// the quotes it needs: so it reads back as typed, where encoded words read back with spaces between
// them in some readers.
std::vector<std::string> phraseTokens(std::string_view name) {
    const std::vector<std::string> words = piecesBetweenSpaces(name);
    // A word without specials that fits a line only bare keeps a run of its own, so that no quote
    // of a neighbour's quoted string lands beside it.
    enum class Kind { encoded, plain, bareOnly };
    const auto kindOf = [](const std::string& word) {
        if (MIMEEncoding::containsNonASCII(word) || looksEncoded(word)) return Kind::encoded;
        if (MIMEEncoding::fitsOneLine(" " + quotedString(word))) return Kind::plain;
        return !hasSpecials(word) && MIMEEncoding::fitsOneLine(" " + word) ? Kind::bareOnly : Kind::encoded;
    };
    std::vector<std::string> tokens;
    for (std::size_t start = 0; start < words.size();) {
        const Kind kind = kindOf(words[start]);
        const bool encoded = kind == Kind::encoded;
        std::size_t end = start + 1;
        while (end < words.size() && kindOf(words[end]) == kind) ++end;
        std::string run = words[start];
        for (std::size_t i = start + 1; i < end; ++i) run += " " + words[i];
        if (encoded) {
            for (std::string& word : phraseEncodedWords(run)) tokens.push_back(std::move(word));
        } else {
            std::string written = hasSpecials(run) ? quotedString(run) : std::move(run);
            if (written.size() <= longestToken(false)) {
                tokens.push_back(std::move(written));
            } else {
                for (std::string& piece : piecesBetweenSpaces(written)) tokens.push_back(std::move(piece));
            }
        }
        start = end;
    }
    return tokens;
}

}  // namespace

std::string MIMEEncoding::sanitizeHeaderValue(std::string_view value) noexcept {
    std::string cleaned;
    cleaned.reserve(value.size());
    forEachScalar(lossyUTF8(value), [&](UChar32 c, std::string_view bytes) {
        if (c == '\t' || c == '\n' || c == '\r') {
            cleaned += ' ';
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            // C1 controls (NEL among them) go too: some readers take them for line ends.
        } else {
            cleaned += bytes;
        }
    });
    return std::string(trimSpacesAndTabs(cleaned));
}

bool MIMEEncoding::containsNonASCII(std::string_view text) noexcept {
    for (char c : text) {
        if (static_cast<std::uint8_t>(c) >= 0x80) return true;
    }
    return false;
}

std::vector<std::string> MIMEEncoding::encodedWords(std::string_view text) noexcept {
    return encodedWordsOf(characterPieces(text));
}

bool MIMEEncoding::fitsOneLine(std::string_view field) noexcept {
    return field.size() <= kLongestLine;
}

std::string MIMEEncoding::foldHeader(std::string_view name, const std::vector<std::string>& tokens) noexcept {
    const std::string start = std::string(name) + ":";
    std::vector<std::string> lines;
    std::string current = start;
    bool currentHoldsEncodedWords = false;
    for (const std::string& rawToken : tokens) {
        const std::string token = sanitizeHeaderValue(rawToken);
        const bool encodedWord = looksEncoded(token);
        const std::size_t limit =
            (currentHoldsEncodedWords || encodedWord) ? kEncodedWordLineLimit : kFoldLimit;
        const bool fits = current.size() + 1 + token.size() <= limit;
        // A first token moves off the name's line only when that makes it fit: within the line
        // the token asks for, or within the 998 bytes every line must keep.
        const bool staysOnNameLine = current == start && token.size() > longestToken(encodedWord) &&
                                     current.size() + 1 + token.size() <= kLongestLine;
        if (fits || staysOnNameLine) {
            current += " " + token;
            currentHoldsEncodedWords = currentHoldsEncodedWords || encodedWord;
        } else {
            lines.push_back(std::move(current));
            current = " " + token;
            currentHoldsEncodedWords = encodedWord;
        }
    }
    lines.push_back(std::move(current));
    return detail::joined(lines, "\r\n");
}

std::optional<std::string> MIMEEncoding::addrSpec(std::string_view email) noexcept {
    std::string cleaned;
    forEachScalar(sanitizeHeaderValue(email), [&](UChar32 c, std::string_view bytes) {
        if (c == '<' || c == '>' || c == ',' || u_isUWhiteSpace(c)) return;
        cleaned += bytes;
    });
    const std::size_t at = cleaned.rfind('@');
    if (at == std::string::npos || looksEncoded(cleaned)) return std::nullopt;
    const std::string_view localPart = std::string_view(cleaned).substr(0, at);
    const std::optional<std::string> domain = asciiDomain(std::string_view(cleaned).substr(at + 1));
    if (!domain || !isUTF8DotAtom(localPart) || localPart.size() > kLongestLocalPart || !isDotAtom(*domain)) {
        return std::nullopt;
    }
    if (std::string(localPart).size() + 1 + domain->size() > kLongestAddress) return std::nullopt;
    // A UTF-8 local part makes the address one of RFC 6532, in which the domain is UTF-8 too
    // (section 3.2); half in A-labels, it read back as an address no one typed.
    if (containsNonASCII(localPart) && containsNonASCII(cleaned.substr(at + 1))) {
        const std::optional<std::string> unicode = convertedDomain(std::string_view(cleaned).substr(at + 1), false);
        if (!unicode) return std::nullopt;
        return std::string(localPart) + "@" + *unicode;
    }
    return std::string(localPart) + "@" + *domain;
}

std::vector<std::string> MIMEEncoding::addressTokens(const MailAddress& address) noexcept {
    const std::optional<std::string> email = addrSpec(address.email);
    if (!email) return {};
    const std::string name = sanitizeHeaderValue(address.name.value_or(""));
    if (name.empty() || equalIgnoringCase(name, *email)) return {*email};

    // Readers fold runs of spaces in a bare phrase into one; a quoted string keeps them.
    const bool spaceRuns = name.find("  ") != std::string::npos;
    std::vector<std::string> tokens;
    if (spaceRuns) {
        // Kept only by a quoted string, which holds no encoded word, and by encoded words.
        const std::string quoted = quotedString(name);
        if (!containsNonASCII(name) && !looksEncoded(name) && quoted.size() <= longestToken(false)) {
            tokens.push_back(quoted);
        } else {
            tokens = encodedWords(name);
        }
    } else {
        tokens = phraseTokens(name);
    }
    // A fold inside a name reaches the user in some readers: GMime hands a program the line break
    // with the name. So a name that fits a folded line is one token, which moves to the next line
    // whole, rather than breaking where an encoded word meets the plain text beside it; so is a
    // name that one encoded word holds, whatever its words would take.
    if (tokens.size() > 1) {
        std::string whole = detail::joined(tokens, " ");
        if (whole.size() <= longestToken(looksEncoded(whole))) {
            tokens = {std::move(whole)};
        } else if (std::optional<std::string> word = wholeEncodedWord(name, true)) {
            tokens = {std::move(*word)};
        }
    }
    tokens.push_back("<" + *email + ">");
    return tokens;
}

std::string MIMEEncoding::addressHeader(std::string_view name, const std::vector<MailAddress>& addresses) noexcept {
    std::vector<std::vector<std::string>> written;
    for (const MailAddress& address : addresses) {
        if (std::vector<std::string> tokens = addressTokens(address); !tokens.empty()) {
            written.push_back(std::move(tokens));
        }
    }
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (i + 1 < written.size()) written[i].back() += ",";
        tokens.insert(tokens.end(), written[i].begin(), written[i].end());
    }
    return foldHeader(name, tokens);
}

std::string MIMEEncoding::textHeader(std::string_view name, std::string_view value) noexcept {
    const std::string cleaned = sanitizeHeaderValue(value);
    std::vector<std::string> words = piecesBetweenSpaces(cleaned);
    bool wordTooLong = false;
    for (const std::string& word : words) wordTooLong = wordTooLong || word.size() > longestToken(false);
    // Encoded words can be split anywhere, so they also carry a word too long for any line.
    if (containsNonASCII(cleaned) || looksEncoded(cleaned) || wordTooLong) {
        return foldHeader(name, encodedWords(cleaned));
    }
    return foldHeader(name, words);
}

std::string MIMEEncoding::tokenListHeader(std::string_view name, const std::vector<std::string>& values) noexcept {
    std::vector<std::string> tokens;
    for (const std::string& value : values) {
        std::string cleaned = sanitizeHeaderValue(value);
        // A value too long for any line cannot be written within RFC 5322's limit.
        if (!cleaned.empty() && fitsOneLine(" " + cleaned)) tokens.push_back(std::move(cleaned));
    }
    return foldHeader(name, tokens);
}

std::string MIMEEncoding::parameterHeader(std::string_view name, std::string_view value,
                                          const std::vector<std::string>& parameters) noexcept {
    // Callers pass cleaned values; cleaning again costs nothing and keeps a careless caller
    // from opening a new header line.
    const std::string head = std::string(name) + ": " + sanitizeHeaderValue(value);
    if (parameters.empty()) return head;
    std::vector<std::string> lines;
    std::string current = head + ";";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        std::string piece = sanitizeHeaderValue(parameters[i]);
        if (i + 1 < parameters.size()) piece += ";";
        if (current.size() + 1 + piece.size() > kFoldLimit) {
            lines.push_back(std::move(current));
            current = " " + piece;
        } else {
            current += " " + piece;
        }
    }
    lines.push_back(std::move(current));
    return detail::joined(lines, "\r\n");
}

std::vector<std::string> MIMEEncoding::filenameParameters(std::string_view parameterName,
                                                          std::string_view filename) noexcept {
    const std::string cleaned = sanitizeHeaderValue(filename);
    const std::string name(parameterName);
    // A parameter stands on a folded line of its own with a space before it and ";" after it.
    const std::size_t longestParameter = kFoldLimit - 2;
    std::string plain = name + "=" + quotedString(cleaned);
    if (!containsNonASCII(cleaned) && !looksEncoded(cleaned) && plain.size() <= longestParameter) return {plain};

    // RFC 2231 sections 3 and 4: the value percent-encoded as UTF-8, in numbered sections when it
    // does not fit one line. Encoded words are not allowed in parameters (RFC 2047 section 5), and
    // readers that meet both forms disagree about which one wins.
    const std::string value = "UTF-8''" + mimeEncodingPercentEncoded(cleaned);
    if (name.size() + 2 + value.size() <= longestParameter) return {name + "*=" + value};
    // Sections end between characters: some readers decode each section on its own.
    std::vector<std::string> sections;
    std::string section = name + "*0*=UTF-8''";
    forEachScalar(cleaned, [&](UChar32, std::string_view scalar) {
        const std::string encoded = mimeEncodingPercentEncoded(scalar);
        if (section.size() + encoded.size() > longestParameter) {
            sections.push_back(std::move(section));
            section = name + "*" + std::to_string(sections.size()) + "*=";
        }
        section += encoded;
    });
    sections.push_back(std::move(section));
    return sections;
}

std::string MIMEEncoding::dateHeaderValue(std::chrono::system_clock::time_point date,
                                          const TimeZone& timeZone) noexcept {
    using namespace std::chrono;
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const seconds offset = timeZone.offsetAt(date);
    const sys_seconds local = floor<seconds>(date) + offset;
    const sys_days day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss time{local - day};
    const long long absoluteOffset = offset.count() < 0 ? -offset.count() : offset.count();

    char text[96];
    std::snprintf(text, sizeof text, "%s, %u %s %d %02d:%02d:%02d %c%02lld%02lld",
                  kWeekdays[weekday{day}.c_encoding()], static_cast<unsigned>(ymd.day()),
                  kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), offset.count() < -59 ? '-' : '+', absoluteOffset / 3600,
                  absoluteOffset % 3600 / 60);
    return text;
}

std::string MIMEEncoding::quotedPrintable(const std::vector<std::string>& lines) noexcept {
    std::string out;
    for (const std::string& line : lines) {
        // A line starting "From " would be mangled by mbox writers on the way (RFC 4155).
        const bool startsWithFrom = line.starts_with("From ");
        std::string current;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<std::uint8_t>(line[i]);
            const bool last = i + 1 == line.size();
            std::string token;
            if (byte == '=') {
                token = "=3D";
            } else if (byte == '\t' || byte == ' ') {
                if (last) {
                    appendHexEscape(token, '=', byte);
                } else {
                    token = static_cast<char>(byte);
                }
            } else if (byte < 0x21 || byte > 0x7E || (i == 0 && startsWithFrom)) {
                appendHexEscape(token, '=', byte);
            } else {
                token = static_cast<char>(byte);
            }
            if (current.size() + token.size() >= kQuotedPrintableLimit) {
                out += current;
                out += "=\r\n";
                current.clear();
            }
            current += token;
        }
        out += current;
        out += "\r\n";
    }
    return out;
}

std::string MIMEEncoding::base64Lines(std::string_view bytes) noexcept {
    constexpr std::size_t kLineLength = 76;
    const std::string encoded = Base64::encode(bytes);
    std::string out;
    out.reserve(encoded.size() + encoded.size() / kLineLength * 2 + 2);
    for (std::size_t start = 0; start < encoded.size(); start += kLineLength) {
        out.append(encoded, start, kLineLength);
        out += "\r\n";
    }
    return out;
}

}  // namespace velmo
