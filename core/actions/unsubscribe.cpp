/*
 * Works out from a message's headers how to leave its mailing list, and writes the mail that asks
 * for it. Control runs from the message list, newest first, to one message's headers and then to
 * the targets in its unsubscribe header. A one-click web target is taken only if the
 * authentication results show a passing signature for the sender's domain; otherwise a mail target
 * is tried. The address, subject and body found there are what `mail` turns into message text. The
 * functions share no state.
 */
#include "core/actions/unsubscribe.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "core/content/mime_encoding.hpp"
#include "core/store/message.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::Unsubscribe {
namespace {

// Must hold no spaces, because the header value is compared after its spaces are taken out.
constexpr std::string_view kOneClickValue = "list-unsubscribe=one-click";  // RFC 8058 section 3.1
// Must be lowercase, as it is compared directly with a lowercased word.
constexpr std::string_view kGmailAuthservID = "mx.google.com";

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) { return asciiLowercased(a) == asciiLowercased(b); }

// Walks the whole map because its keys are looked up case-sensitively while header names are not.
// If two keys differ just in case, the first in map order wins.
std::optional<std::string> field(const std::map<std::string, std::string>& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringAsciiCase(key, name)) return value;
    }
    return std::nullopt;
}

// Calls `each` with every code point of the text, invalid bytes as U+FFFD, and the bytes it spans.
template <class Each>
void forEachCodePoint(std::string_view text, Each each) {
    std::int32_t at = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (at < length) {
        // `U8_NEXT` moves `at` past the code point, so the start is kept to hand over the original
        // bytes.
        const std::int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(text.data(), at, length, c);
        // The macro gives a negative value for malformed bytes. The callback sees U+FFFD but still
        // gets the bytes themselves.
        if (c < 0) c = 0xFFFD;
        each(c, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
}

std::string withoutWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](UChar32 c, std::string_view bytes) {
        // Appends the original bytes, so malformed input passes through unchanged and is not
        // replaced.
        if (!u_isUWhiteSpace(c)) out.append(bytes);
    });
    return out;
}

// Control characters (below U+0020, and U+007F) are bytes of their own in UTF-8.
std::string withoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain `char` may be signed; without the cast the bytes of non-ASCII characters could be
        // negative, fall below 0x20 and be dropped. Carriage returns and line feeds do go, so a
        // cleaned value stays on its header line.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) out.push_back(c);
    }
    return out;
}

// RFC 2369 section 2: the targets between angle brackets, in order; text outside them is ignored
// and folding inside them is undone.
std::vector<std::string> targets(std::string_view value) {
    // For example, `<a>, note <b c>` gives "a" and "bc".
    std::vector<std::string> found;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = value.find('<', at);
        if (open == std::string_view::npos) break;
        const std::size_t close = value.find('>', open + 1);
        // An opening bracket that is never closed ends the scan; the targets found so far are
        // kept.
        if (close == std::string_view::npos) break;
        found.push_back(withoutWhitespace(value.substr(open + 1, close - open - 1)));
        at = close + 1;
    }
    return found;
}

// A missing header means no. Spaces are dropped anywhere in the value, so "List-Unsubscribe =
// One-Click" matches as well.
bool asksForOneClick(const std::optional<std::string>& post) {
    if (!post) return false;
    std::string compact;
    for (const char c : *post) {
        if (c != ' ') compact.push_back(c);
    }
    return equalsIgnoringAsciiCase(compact, kOneClickValue);
}

// Accepts just an https address with a non-empty host, whatever the case of its scheme.
std::optional<Url> oneClickURL(const std::string& target) {
    std::optional<Url> url = Url::parse(target);
    if (!url || !url->scheme() || asciiLowercased(*url->scheme()) != "https") return std::nullopt;
    const std::optional<std::string> host = url->host();
    if (!host || host->empty()) return std::nullopt;
    return url;
}

// Wants exactly one "@", something before it and a dot somewhere after it.
bool isPlainAddress(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    if (at == 0 || address.substr(at + 1).find('.') == std::string_view::npos) return false;
    bool plain = true;
    forEachCodePoint(address, [&plain](UChar32 c, std::string_view) {
        // The lower bound takes out control characters and the space in one test. The listed
        // punctuation separates, groups or quotes addresses in a mail header, so a text holding it
        // could read as more than one bare address.
        if (c < 0x21 || c == 0x7F || u_isUWhiteSpace(c) || std::u32string_view(U"<>,;:\"()[]\\").find(static_cast<char32_t>(c)) !=
                                                                std::u32string_view::npos) {
            plain = false;
        }
    });
    return plain;
}

// RFC 8601 section 2.2: comments may stand wherever white space may; they are dropped here, while
// quoted strings keep what they hold (a ";" or "(" inside one included).
std::string withoutComments(std::string_view value) {
    std::string out;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash pair is taken as one unit, so an escaped quote or bracket neither ends a
        // string nor changes the depth. Both characters are kept in a quoted string and dropped in
        // a comment.
        if (c == '\\' && i + 1 < value.size() && (quoted || depth > 0)) {
            if (depth == 0) out.append(value.substr(i, 2));
            ++i;
        } else if (quoted) {
            out.push_back(c);
            if (c == '"') quoted = false;
        } else if (c == '(') {
            // Comments nest, so the depth is counted and text returns only when it is back at
            // zero.
            ++depth;
            // The space keeps neighbours apart: `pass(ok)header.d=x` becomes `pass header.d=x` and
            // not one word.
            out.push_back(' ');
        } else if (c == ')' && depth > 0) {
            // Only closes an open comment; a stray ")" falls through to the next branch and is
            // kept.
            --depth;
        } else if (depth == 0) {
            out.push_back(c);
            if (c == '"') quoted = true;
        }
    }
    return out;
}

// Splits at `separator` outside quoted strings.
std::vector<std::string> split(std::string_view text, char separator) {
    // Starts with one piece, so the result is never empty and callers may take its front even for
    // empty text.
    std::vector<std::string> pieces(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && quoted && i + 1 < text.size()) {
            // Copies the escaped pair whole, so an escaped quote does not end the quoted string.
            pieces.back().append(text.substr(i, 2));
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

// The words of a result, with white space around "=" taken out so "dkim = pass" reads as one.
std::vector<std::string> words(std::string_view text) {
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            std::size_t next = i;
            while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\r' || text[next] == '\n')) ++next;
            // Looks at the last character written and the first one after the run, so space on
            // either side of "=" goes: `dkim = pass  header.d=x` becomes `dkim=pass header.d=x`.
            const bool besideEquals = (!joined.empty() && joined.back() == '=') || (next < text.size() && text[next] == '=');
            if (!besideEquals) joined.push_back(' ');
            // The loop's own increment then lands on the first character after the run.
            i = next - 1;
        } else {
            joined.push_back(c);
        }
    }
    std::vector<std::string> out;
    for (std::string& word : split(joined, ' ')) {
        // White space at either end of the text leaves an empty piece, which is no word.
        if (!word.empty()) out.push_back(std::move(word));
    }
    return out;
}

std::string unquoted(std::string_view value) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

// The domain a "dkim" result vouches for: header.d, or the domain of header.i (RFC 6376 3.5).
std::optional<std::string> signingDomain(const std::vector<std::string>& resultWords) {
    std::optional<std::string> domain;
    // Skips the first word, which is the result itself, such as "dkim=pass".
    for (std::size_t i = 1; i < resultWords.size(); ++i) {
        const std::string& word = resultWords[i];
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) continue;
        const std::string property = asciiLowercased(word.substr(0, equals));
        const std::string value = unquoted(std::string_view(word).substr(equals + 1));
        // Returns at once, so header.d wins even when a header.i came before it.
        if (property == "header.d") return asciiLowercased(value);
        if (property == "header.i") {
            const std::size_t at = value.rfind('@');
            // Only remembered, since a header.d may still follow. A value without "@" is taken
            // whole as the domain.
            domain = asciiLowercased(at == std::string::npos ? value : value.substr(at + 1));
        }
    }
    return domain;
}

// The signer must be the sender's domain or a parent of it. For "mail.example.com" the signer
// "example.com" counts, as the character before the match is a dot; for "badexample.com" it is a
// "d", so it does not. Both names must already be lowercase.
bool vouchesFor(std::string_view signer, std::string_view senderDomain) {
    // An empty signer would count as a suffix of every domain.
    if (signer.empty()) return false;
    if (signer == senderDomain) return true;
    return senderDomain.size() > signer.size() && senderDomain.ends_with(signer) &&
           senderDomain[senderDomain.size() - signer.size() - 1] == '.';
}

}  // namespace

std::optional<UnsubscribeMethod> method(const std::vector<Message>& messages) {
    std::vector<const Message*> newestFirst;
    newestFirst.reserve(messages.size());
    for (const Message& message : messages) newestFirst.push_back(&message);
    // Stable, so messages with equal dates keep the order they were given in.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const Message* a, const Message* b) { return a->date > b->date; });
    for (const Message* message : newestFirst) {
        // Without a sender the signature check fails, which rules out one-click but still allows a
        // mail target.
        const std::string_view sender = message->from ? std::string_view(message->from->email) : std::string_view();
        // The first message with a usable method decides, so an older one is used when the newer
        // ones offer none.
        if (std::optional<UnsubscribeMethod> found = method(message->headers, sender)) return found;
    }
    return std::nullopt;
}

std::optional<UnsubscribeMethod> method(const std::map<std::string, std::string>& headers,
                                        std::string_view senderEmail) {
    return method(field(headers, listUnsubscribeHeader), field(headers, listUnsubscribePostHeader),
                  isSignedBySender(field(headers, authenticationResultsHeader), senderEmail));
}

std::optional<UnsubscribeMethod> method(const std::optional<std::string>& listUnsubscribe,
                                        const std::optional<std::string>& listUnsubscribePost, bool senderSigned) {
    if (!listUnsubscribe) return std::nullopt;
    const std::vector<std::string> found = targets(*listUnsubscribe);
    // Tries the web targets before the mail ones, so a one-click target wins even if it stands
    // last in the header.
    if (senderSigned && asksForOneClick(listUnsubscribePost)) {
        for (const std::string& target : found) {
            if (std::optional<Url> url = oneClickURL(target)) {
                return UnsubscribeMethod{UnsubscribeMethod::OneClick{std::move(*url)}};
            }
        }
    }
    // Also reached when one-click was allowed but no target was a usable https address.
    for (const std::string& target : found) {
        if (std::optional<UnsubscribeMethod::Mail> mail = mailto(target)) return UnsubscribeMethod{std::move(*mail)};
    }
    return std::nullopt;
}

bool isSignedBySender(const std::optional<std::string>& authenticationResults, std::string_view senderEmail) {
    if (!authenticationResults) return false;
    const std::size_t at = senderEmail.rfind('@');
    if (at == std::string_view::npos) return false;
    // Lowercased here because `vouchesFor` compares exact bytes.
    const std::string senderDomain = asciiLowercased(trimWhitespaceAndNewlines(senderEmail.substr(at + 1)));
    if (senderDomain.empty()) return false;

    // Comments have to go before the split, as one may contain a ";" that would cut a result in
    // two.
    const std::vector<std::string> parts = split(withoutComments(*authenticationResults), ';');
    // The first piece names the server that wrote the results; results under another name are not
    // considered.
    const std::vector<std::string> identity = words(parts.front());
    if (identity.empty() || asciiLowercased(identity.front()) != kGmailAuthservID) return false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::vector<std::string> result = words(parts[i]);
        // Compares the whole first word, so results of other checks and failed signatures are
        // passed over.
        if (result.empty() || asciiLowercased(result.front()) != "dkim=pass") continue;
        const std::optional<std::string> signer = signingDomain(result);
        // One passing signature for the sender's domain is enough; others, such as a mailing
        // service's own, are skipped.
        if (signer && vouchesFor(*signer, senderDomain)) return true;
    }
    return false;
}

std::optional<UnsubscribeMethod::Mail> mailto(std::string_view target) {
    constexpr std::string_view kScheme = "mailto:";
    if (target.size() < kScheme.size() || !equalsIgnoringAsciiCase(target.substr(0, kScheme.size()), kScheme)) {
        return std::nullopt;
    }
    const std::optional<Url> url = Url::parse(target);
    if (!url) return std::nullopt;

    // The first non-empty address of the comma-separated list (RFC 6068 section 2).
    const std::string path = url->path();
    std::string to;
    // For the path ",b" the first round finds an empty piece and moves on to 1, and the second
    // finds "b". An empty path runs once and leaves `to` empty, which is refused below.
    for (std::size_t start = 0; start <= path.size() && to.empty();) {
        const std::size_t comma = std::min(path.find(',', start), path.size());
        to = path.substr(start, comma - start);
        start = comma + 1;
    }
    // The address goes into the mail's To field as it is: it must be one address, and ASCII (a
    // non-ASCII domain in its IDNA form), whatever bytes the percent escapes gave.
    const std::optional<std::string> address = MIMEEncoding::addrSpec(to);
    if (!isPlainAddress(to) || !address || MIMEEncoding::containsNonASCII(*address)) return std::nullopt;
    to = *address;

    std::optional<std::string> subject;
    std::optional<std::string> body;
    for (const UrlQueryItem& item : url->queryItems()) {
        // The first of each name counts and later ones are ignored, even if the first is empty.
        // The subject loses its control characters because it becomes a header line; the body
        // keeps its line breaks, as `mail` encodes it.
        if (!subject && equalsIgnoringAsciiCase(item.name, "subject")) subject = withoutControls(item.value.value_or(""));
        if (!body && equalsIgnoringAsciiCase(item.name, "body")) body = item.value.value_or("");
    }
    // Also covers a subject that held nothing but control characters.
    if (!subject || subject->empty()) subject = "unsubscribe";
    return UnsubscribeMethod::Mail{.to = std::move(to), .subject = std::move(*subject), .body = body.value_or("")};
}

std::string mail(std::string_view from, std::string_view to, std::string_view subject, std::string_view body,
                 std::string_view messageID) {
    std::string text;
    text += "From: " + withoutControls(from) + "\r\n";
    // Written as given, unlike the sender and the message ID, so the caller must pass an address
    // that has been through the checks in `mailto`.
    text += "To: " + std::string(to) + "\r\n";
    // The list chose the subject: folded, or in encoded words, so no line passes the limit.
    text += MIMEEncoding::textHeader("Subject", withoutControls(subject)) + "\r\n";
    text += "Message-ID: " + withoutControls(messageID) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    text += "Auto-Submitted: auto-generated\r\n";  // RFC 3834 section 5
    // The empty line ends the headers; a header added after it would become part of the body.
    text += "\r\n";
    const std::string lines = MIMEEncoding::base64Lines(body);
    // An empty body encodes to nothing, so one bare line break stands in for it.
    text += lines.empty() ? std::string("\r\n") : lines;
    return text;
}

}  // namespace velmo::Unsubscribe
