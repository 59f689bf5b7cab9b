/*
 * Turns plain text into the HTML of one message body. render() repairs and splits the text, asks
 * foldStart() where a trailing quote begins, and passes the lines before and after that point to
 * one Renderer, so link numbers run on into the fold. For each line the Renderer finds addresses,
 * has LinkTarget clean them and escapes everything else. finish() hands the collected links to the
 * message and must therefore come after the last line.
 */
#include "ui/renderer/plain_text_body.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "platform/text/text_split.hpp"

namespace velmo::PlainTextBody {
namespace {

bool isBlankLine(std::string_view line) { return trimSpacesAndTabs(line).empty(); }
bool isQuotedLine(std::string_view line) { return trimSpacesAndTabs(line).starts_with(">"); }

// Quotes stay as they are because the escaped text is only placed between tags, never inside an
// attribute value. NUL bytes are dropped.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\0': break;
            default: out.push_back(c);
        }
    }
}

// The separators (Unicode category Z) beyond ASCII, which end an address like a space does.
std::size_t nonASCIISeparatorLength(std::string_view text, std::size_t at) {
    // Positions past the end read as 0, so looking two bytes ahead near the end of a line stays
    // inside the view.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b0 = byte(at), b1 = byte(at + 1), b2 = byte(at + 2);
    if (b0 == 0xC2 && b1 == 0xA0) return 2;                                         // U+00A0
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;                           // U+1680
    // U+2000 to U+200A, U+2028, U+2029 and U+202F. The open lower bound on b2 relies on valid
    // UTF-8, where a third byte is at least 0x80.
    if (b0 == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;                           // U+205F
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;                           // U+3000
    return 0;
}

// Needs at to lie inside the line. A vertical tab is not among the ending characters and stays
// part of the address.
bool endsAddress(std::string_view line, std::size_t at) {
    const char c = line[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '<' || c == '>' || c == '"' || c == '\'') {
        return true;
    }
    return nonASCIISeparatorLength(line, at) > 0;
}

// lowerText has to be lower case already, as only the line is folded, and only for ASCII. at must
// not exceed the line's length, or the unsigned subtraction wraps round.
bool matchesIgnoringCase(std::string_view line, std::size_t at, std::string_view lowerText) {
    if (line.size() - at < lowerText.size()) return false;
    for (std::size_t i = 0; i < lowerText.size(); ++i) {
        char c = line[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerText[i]) return false;
    }
    return true;
}

// A half-open range in the line, from the scheme to the first ending character, with closing
// punctuation still included.
struct AddressMatch {
    std::size_t start;
    std::size_t end;
};

// The next "http://" or "https://" (any case) followed by at least one character that can stand
// in an address.
std::optional<AddressMatch> nextAddress(std::string_view line, std::size_t from) {
    for (std::size_t at = line.find_first_of("hH", from); at != std::string_view::npos;
         at = line.find_first_of("hH", at + 1)) {
        std::size_t end = at;
        if (matchesIgnoringCase(line, at, "https://")) {
            end = at + 8;
        } else if (matchesIgnoringCase(line, at, "http://")) {
            end = at + 7;
        } else {
            continue;
        }
        const std::size_t addressStart = end;
        while (end < line.size() && !endsAddress(line, end)) ++end;
        if (end > addressStart) return AddressMatch{at, end};
    }
    return std::nullopt;
}

// Punctuation that closes the sentence around an address rather than the address itself; a ")"
// stays when the address opened a parenthesis of its own.
std::size_t trimmedAddressLength(std::string_view match) {
    const bool holdsOpeningParenthesis = match.find('(') != std::string_view::npos;
    std::size_t length = match.size();
    while (length > 0) {
        const char last = match[length - 1];
        if (std::string_view(".,;:!?)]}").find(last) == std::string_view::npos) break;
        if (last == ')' && holdsOpeningParenthesis) break;
        --length;
    }
    return length;
}

// Serves one message. A link's position in links_ is the number written into its href, so entries
// may only be appended. The message key is held as a view and has to outlive the object.
class Renderer {
public:
    explicit Renderer(std::string_view messageKey) : messageKey_(messageKey) {}

    void renderLines(std::string& out, const std::vector<std::string_view>& lines, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // Breaks go only between lines of the range, so the one between the last open line and
            // the fold is not written.
            if (i != begin) out.push_back('\n');
            linkify(out, lines[i]);
        }
    }

    // Moves the links out, so it is called once, after all rendering.
    void finish(SanitizedMessage& message) {
        message.links = std::move(links_);
        message.trackedLinkCount = static_cast<int>(trackedLinkTexts_.size());
    }

private:
    void linkify(std::string& out, std::string_view line) {
        std::size_t position = 0;
        while (const auto match = nextAddress(line, position)) {
            appendEscaped(out, line.substr(position, match->start - position));
            const std::string_view found = line.substr(match->start, match->end - match->start);
            const std::string_view address = found.substr(0, trimmedAddressLength(found));
            appendLink(out, address);
            appendEscaped(out, found.substr(address.size()));
            // Continues behind the trimmed punctuation, which was just written as text; each part
            // of the line is thus written once.
            position = match->end;
        }
        appendEscaped(out, line.substr(position));
    }

    void appendLink(std::string& out, std::string_view address) {
        auto cleaned = LinkTarget::cleaned(address);
        if (!cleaned) {
            appendEscaped(out, address);
            return;
        }
        // Counts addresses as written, before cleaning: "?utm_source=x" and "?utm_source=y" count
        // as two even when they lead to one target.
        if (cleaned->wasTracked) trackedLinkTexts_.emplace(address);
        const LinkTarget& target = cleaned->target;
        std::string key = target.url.text();
        if (target.host) key.append(1, '\0').append(*target.host);  // a URL never holds a NUL
        // links_.size() is the number a new target will get; a known one keeps its old number. The
        // key must be complete by now, as the next line moves the target away.
        const auto [entry, added] = linkIndex_.try_emplace(std::move(key), links_.size());
        if (added) links_.push_back(std::move(cleaned->target));
        out += "<a href=\"velmo-link://";
        out += messageKey_;
        out += "/";
        out += std::to_string(entry->second);
        out += "\">";
        // The reader sees the address as written, including tracking parts that the link's target
        // no longer has.
        appendEscaped(out, address);
        out += "</a>";
    }

    std::string_view messageKey_;
    std::vector<LinkTarget> links_;
    std::unordered_map<std::string, std::size_t> linkIndex_;  // by URL text and shown host
    std::unordered_set<std::string> trackedLinkTexts_;
};

// Where the folded quote begins: the first line of a trailing run of quoted (and blank) lines,
// or the attribution line above it when that ends in ":". A quote with nothing above it stays open.
std::optional<std::size_t> foldStart(const std::vector<std::string_view>& lines) {
    // For "Thanks!", "", "Ann wrote:", "", "> one" the run starts at 3, the quote at 4 and the
    // line above it is 2. That line ends in ":", so the fold starts at 2.
    std::size_t runStart = lines.size();
    while (runStart > 0 && (isQuotedLine(lines[runStart - 1]) || isBlankLine(lines[runStart - 1]))) --runStart;
    std::size_t quote = runStart;
    while (quote < lines.size() && !isQuotedLine(lines[quote])) ++quote;
    if (quote == lines.size()) return std::nullopt;
    std::size_t start = quote;
    std::size_t above = quote;
    while (above > 0 && isBlankLine(lines[above - 1])) --above;
    if (above > 0 && trimSpacesAndTabs(lines[above - 1]).ends_with(":")) start = above - 1;
    // Blank lines do not count as something above the quote, so a message of blank lines and a
    // quote stays open.
    for (std::size_t i = 0; i < start; ++i) {
        if (!isBlankLine(lines[i])) return start;
    }
    return std::nullopt;
}

}  // namespace

SanitizedMessage render(std::string_view text, std::string_view messageKey, bool collapsesQuotedText) {
    const std::string unified = unifiedLineBreaks(isValidUTF8(text) ? std::string(text) : lossyUTF8(text));
    // The lines are views into unified, which has to stay alive and unchanged until rendering is
    // done.
    std::vector<std::string_view> lines = splitText(unified, '\n');
    while (!lines.empty() && isBlankLine(lines.back())) lines.pop_back();
    const std::optional<std::size_t> fold = collapsesQuotedText ? foldStart(lines) : std::nullopt;

    SanitizedMessage message;
    Renderer renderer(messageKey);
    std::string& out = message.bodyHTML;
    out.reserve(unified.size() + unified.size() / 8 + 64);
    out += "<div class=\"velmo-body velmo-plain\">";
    renderer.renderLines(out, lines, 0, fold.value_or(lines.size()));
    if (fold) {
        out += "<details class=\"velmo-quote\"><summary></summary><div>";
        renderer.renderLines(out, lines, *fold, lines.size());
        out += "</div></details>";
        message.hasCollapsedQuote = true;
    }
    out += "</div>";
    renderer.finish(message);
    return message;
}

}  // namespace velmo::PlainTextBody
