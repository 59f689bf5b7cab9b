#include "core/content/parsed_body.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

#include "core/content/detail/joined.hpp"
#include "core/content/html_plain_text.hpp"
#include "core/content/mime_decoding.hpp"
#include "core/content/mime_part.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

struct Collector {
    std::vector<std::string> texts;
    std::vector<std::string> htmlTexts;
    std::vector<ParsedAttachment> attachments;
    std::vector<PendingBodyPart> pendingParts;

    bool awaits(std::string_view mimeType) const {
        return std::any_of(pendingParts.begin(), pendingParts.end(),
                           [&](const PendingBodyPart& part) { return part.mimeType == mimeType; });
    }
};

constexpr std::string_view kPlain = "text/plain";
constexpr std::string_view kHTML = "text/html";

std::optional<std::string_view> parsedBodyHeader(const MIMEPart& part, const std::string& name) {
    const auto found = part.headers.find(name);
    if (found == part.headers.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> contentID(const MIMEPart& part) {
    const auto value = parsedBodyHeader(part, "content-id");
    if (!value) return std::nullopt;
    std::string_view id = trimWhitespaceAndNewlines(*value);
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
    if (id.empty()) return std::nullopt;
    return std::string(id);
}

// Which of several needles occur in a text, found in one pass over it (Aho and Corasick, 1975):
// time linear in the text and the needles together, however many needles there are.
class NeedleSet {
public:
    explicit NeedleSet(const std::vector<std::string>& needles) : ends_(needles.size(), 0) {
        // Built from the needles in sorted order: each shares the path of the one before it as far
        // as their common prefix, and every node's children are made in ascending byte order.
        std::vector<std::size_t> order(needles.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return needles[a] < needles[b]; });
        nodes_.push_back({});
        std::vector<Edge> edges;
        std::vector<std::uint32_t> path{0};  // the nodes along the previous needle
        std::string_view previous;
        for (const std::size_t index : order) {
            const std::string_view needle = needles[index];
            const std::size_t common = static_cast<std::size_t>(
                std::mismatch(previous.begin(), previous.end(), needle.begin(), needle.end()).first - previous.begin());
            path.resize(common + 1);
            for (std::size_t i = common; i < needle.size(); ++i) {
                const auto node = static_cast<std::uint32_t>(nodes_.size());
                nodes_.push_back({.parent = path.back(), .byte = static_cast<unsigned char>(needle[i])});
                edges.push_back({path.back(), static_cast<unsigned char>(needle[i]), node});
                path.push_back(node);
            }
            ends_[index] = path.back();
            previous = needle;
        }

        // Each node's children side by side, still in byte order (a stable counting sort by parent).
        firstEdge_.assign(nodes_.size() + 1, 0);
        for (const Edge& edge : edges) ++firstEdge_[edge.parent + 1];
        for (std::size_t node = 0; node < nodes_.size(); ++node) firstEdge_[node + 1] += firstEdge_[node];
        edges_.resize(edges.size());
        std::vector<std::uint32_t> next(firstEdge_.begin(), firstEdge_.end() - 1);
        for (const Edge& edge : edges) edges_[next[edge.parent]++] = edge;

        // Each node's fallback is the longest proper suffix of its path that is also a path; it is
        // shallower, so nodes taken breadth first find their parent's fallback already set.
        breadthFirst_.push_back(0);
        for (std::size_t at = 0; at < breadthFirst_.size(); ++at) {
            const std::uint32_t node = breadthFirst_[at];
            for (std::uint32_t e = firstEdge_[node]; e < firstEdge_[node + 1]; ++e) {
                breadthFirst_.push_back(edges_[e].child);
            }
            if (node == 0 || nodes_[node].parent == 0) continue;
            std::uint32_t fallback = nodes_[nodes_[node].parent].fallback;
            std::optional<std::uint32_t> step = child(fallback, nodes_[node].byte);
            while (!step && fallback != 0) {
                fallback = nodes_[fallback].fallback;
                step = child(fallback, nodes_[node].byte);
            }
            nodes_[node].fallback = step.value_or(0);
        }
    }

    // Element i tells whether needle i occurs in `text`.
    [[nodiscard]] std::vector<bool> foundIn(std::string_view text) const {
        std::vector<bool> reached(nodes_.size(), false);
        std::uint32_t state = 0;
        reached[state] = true;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            std::optional<std::uint32_t> step = child(state, byte);
            while (!step && state != 0) {
                state = nodes_[state].fallback;
                step = child(state, byte);
            }
            state = step.value_or(0);
            reached[state] = true;
        }
        // Where a path was reached, every suffix of it that is a path occurred as well.
        for (auto node = breadthFirst_.rbegin(); node != breadthFirst_.rend(); ++node) {
            if (reached[*node]) reached[nodes_[*node].fallback] = true;
        }
        std::vector<bool> found;
        found.reserve(ends_.size());
        for (const std::uint32_t end : ends_) found.push_back(reached[end]);
        return found;
    }

private:
    struct Node {
        std::uint32_t parent = 0;
        std::uint32_t fallback = 0;
        unsigned char byte = 0;
    };
    struct Edge {
        std::uint32_t parent = 0;
        unsigned char byte = 0;
        std::uint32_t child = 0;
    };

    [[nodiscard]] std::optional<std::uint32_t> child(std::uint32_t node, unsigned char byte) const {
        const auto begin = edges_.begin() + firstEdge_[node];
        const auto end = edges_.begin() + firstEdge_[node + 1];
        const auto found =
            std::lower_bound(begin, end, byte, [](const Edge& edge, unsigned char b) { return edge.byte < b; });
        if (found == end || found->byte != byte) return std::nullopt;
        return found->child;
    }

    std::vector<Node> nodes_;                 // the root first
    std::vector<std::uint32_t> ends_;         // the node each needle ends at
    std::vector<std::uint32_t> firstEdge_;    // node i's children are edges_[firstEdge_[i], firstEdge_[i + 1])
    std::vector<Edge> edges_;
    std::vector<std::uint32_t> breadthFirst_;
};

void collect(const MIMEPart& part, Collector& into, std::size_t level);

// A message forwarded as an attachment (RFC 2046 section 5.2.1; RFC 6532 section 3.5 for
// message/global).
bool isMessage(const MIMEPart& part) {
    return part.mimeType == "message/rfc822" || part.mimeType == "message/global";
}

bool hasContent(const MIMEPart& part) { return part.remoteID || (part.data && !part.data->empty()); }

// A forwarded message saves under its subject; the provider nests the forwarded message's own
// header fields in its first child.
std::string forwardedMessageFilename(const MIMEPart& part) {
    if (!part.parts.empty()) {
        if (const auto subject = parsedBodyHeader(part.parts.front(), "subject")) {
            const std::string decoded = MIMEDecoding::decodeEncodedWords(*subject);
            const std::string_view trimmed = trimWhitespaceAndNewlines(decoded);
            if (!trimmed.empty()) return std::string(trimmed) + ".eml";
        }
    }
    return "Forwarded message.eml";
}

// The header block a mail program writes above a message it forwards inline, from the forwarded
// message's own fields: one line each, so no value can start a line of its own.
std::vector<std::string> forwardedHeaderLines(const MIMEPart& part) {
    std::vector<std::string> lines{"---------- Forwarded message ---------"};
    if (part.parts.empty()) return lines;
    for (const auto& [name, label] : {std::pair<std::string, std::string_view>{"from", "From: "},
                                      {"date", "Date: "},
                                      {"subject", "Subject: "},
                                      {"to", "To: "}}) {
        const auto raw = parsedBodyHeader(part.parts.front(), name);
        if (!raw) continue;
        std::string value = MIMEDecoding::decodeEncodedWords(*raw);
        for (char& c : value) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        }
        const std::string_view trimmed = trimWhitespaceAndNewlines(value);
        if (!trimmed.empty()) lines.push_back(std::string(label) + std::string(trimmed));
    }
    return lines;
}

// A forwarded message read in place shows under its header block, in the text and in the HTML
// alike, wherever it has (or still awaits) content of that kind.
void collectForwarded(const MIMEPart& part, Collector& into, std::size_t level) {
    Collector forwarded;
    for (const MIMEPart& child : part.parts) collect(child, forwarded, level + 1);
    const std::vector<std::string> lines = forwardedHeaderLines(part);
    if (!forwarded.texts.empty() || forwarded.awaits(kPlain)) {
        forwarded.texts.insert(forwarded.texts.begin(), detail::joined(lines, "\n"));
    }
    if (!forwarded.htmlTexts.empty() || forwarded.awaits(kHTML)) {
        std::vector<std::string> escaped;
        for (const std::string& line : lines) escaped.push_back(htmlEscaped(line));
        forwarded.htmlTexts.insert(forwarded.htmlTexts.begin(), "<div>" + detail::joined(escaped, "<br>") + "</div>");
    }
    for (auto& text : forwarded.texts) into.texts.push_back(std::move(text));
    for (auto& html : forwarded.htmlTexts) into.htmlTexts.push_back(std::move(html));
    for (auto& attachment : forwarded.attachments) into.attachments.push_back(std::move(attachment));
    for (auto& pending : forwarded.pendingParts) into.pendingParts.push_back(std::move(pending));
}

// Each child is read on its own so that, of several candidates of one kind, only the first
// one offering that kind is kept; attachments of every alternative are kept. Content still to
// fetch counts as offered, so the choice stays the same once it has arrived.
void collectAlternatives(const MIMEPart& part, Collector& into, std::size_t level) {
    bool tookTexts = false;
    bool tookHTML = false;
    for (const MIMEPart& child : part.parts) {
        Collector alternative;
        collect(child, alternative, level + 1);
        const bool takesTexts = !tookTexts && (!alternative.texts.empty() || alternative.awaits(kPlain));
        const bool takesHTML = !tookHTML && (!alternative.htmlTexts.empty() || alternative.awaits(kHTML));
        if (takesTexts) {
            for (auto& text : alternative.texts) into.texts.push_back(std::move(text));
            tookTexts = true;
        }
        if (takesHTML) {
            for (auto& html : alternative.htmlTexts) into.htmlTexts.push_back(std::move(html));
            tookHTML = true;
        }
        for (auto& pending : alternative.pendingParts) {
            if (pending.mimeType == kPlain ? takesTexts : takesHTML) into.pendingParts.push_back(std::move(pending));
        }
        for (auto& attachment : alternative.attachments) into.attachments.push_back(std::move(attachment));
    }
}

void collectLeaf(const MIMEPart& part, Collector& into) {
    const std::string disposition = MIMEDecoding::parseHeaderParameters(parsedBodyHeader(part, "content-disposition")).value;
    const bool hasFilename = part.filename && !part.filename->empty();
    const bool isPlain = part.mimeType == "text/plain";
    const bool isHTML = part.mimeType == "text/html";

    if ((isPlain || isHTML) && !hasFilename && disposition != "attachment") {
        // The provider has already undone the transfer encoding; only the charset is left.
        const auto contentType = MIMEDecoding::parseHeaderParameters(parsedBodyHeader(part, "content-type"));
        const auto charset = contentType.parameters.find("charset");
        std::optional<std::string_view> charsetName;
        if (charset != contentType.parameters.end()) charsetName = charset->second;
        if (!part.data || part.data->empty()) {
            // Large bodies come by reference only; the body is not complete without them.
            if (part.remoteID) {
                into.pendingParts.push_back({part.partID, *part.remoteID, part.mimeType, part.size,
                                             charsetName ? std::optional<std::string>(*charsetName) : std::nullopt});
            }
            return;
        }
        std::string text = MIMEDecoding::decodeText(*part.data, charsetName);
        (isPlain ? into.texts : into.htmlTexts).push_back(std::move(text));
        return;
    }

    if (!hasContent(part) && !hasFilename && !isMessage(part)) return;

    ParsedAttachment attachment;
    attachment.partID = part.partID;
    if (hasFilename) {
        // An encoded word may decode to nothing; such a name is no name.
        std::string filename = MIMEDecoding::decodeEncodedWords(*part.filename);
        if (!filename.empty()) attachment.filename = std::move(filename);
    }
    if (!attachment.filename && isMessage(part)) {
        attachment.filename = forwardedMessageFilename(part);
    }
    attachment.mimeType = part.mimeType.empty() ? "application/octet-stream" : part.mimeType;
    if (part.size) {
        attachment.size = part.size;
    } else if (part.data) {
        attachment.size = static_cast<std::int64_t>(part.data->size());
    }
    attachment.contentID = contentID(part);
    attachment.data = part.data;
    attachment.remoteID = part.remoteID;
    into.attachments.push_back(std::move(attachment));
}

void collect(const MIMEPart& part, Collector& into, std::size_t level) {
    if (level > MIMEPart::kMaximumDepth) return;
    if (part.mimeType == "multipart/alternative") {
        collectAlternatives(part, into, level);
    } else if (part.mimeType.starts_with("multipart/")) {
        for (const MIMEPart& child : part.parts) collect(child, into, level + 1);
    } else if (isMessage(part) && !hasContent(part) && !part.parts.empty()) {
        // A forwarded message that cannot be fetched whole is read from its parts, in place.
        collectForwarded(part, into, level);
    } else {
        collectLeaf(part, into);
    }
}

}  // namespace

void ParsedBody::completePendingParts(const std::vector<std::optional<std::string>>& contents) noexcept {
    std::vector<std::string> texts;
    std::vector<std::string> htmlTexts;
    std::vector<PendingBodyPart> stillPending;
    for (std::size_t index = 0; index < pendingParts.size(); ++index) {
        PendingBodyPart& part = pendingParts[index];
        if (index >= contents.size() || !contents[index]) {
            stillPending.push_back(std::move(part));
            continue;
        }
        std::optional<std::string_view> charset;
        if (part.charset) charset = *part.charset;
        std::string decoded = MIMEDecoding::decodeText(*contents[index], charset);
        (part.mimeType == kPlain ? texts : htmlTexts).push_back(std::move(decoded));
    }
    pendingParts = std::move(stillPending);
    if (texts.empty() && htmlTexts.empty()) return;

    const bool textCameFromHTML = text && html && *text == plainText(*html);
    if (!htmlTexts.empty()) {
        if (html) htmlTexts.insert(htmlTexts.begin(), *html);
        html = detail::joined(htmlTexts, "\n");
    }
    if (!texts.empty()) {
        if (text && !textCameFromHTML) texts.insert(texts.begin(), *text);
        text = detail::joined(texts, "\n\n");
    } else if (textCameFromHTML || !text) {
        text.reset();
    }
    if ((!text || trimWhitespaceAndNewlines(*text).empty()) && html) {
        std::string converted = plainText(*html);
        if (!converted.empty()) text = std::move(converted);
    }
}

ParsedBody::ParsedBody(const MIMEPart& part) noexcept {
    Collector collector;
    collect(part, collector, 1);

    if (!collector.htmlTexts.empty()) html = detail::joined(collector.htmlTexts, "\n");
    if (!collector.texts.empty()) text = detail::joined(collector.texts, "\n\n");
    if ((!text || trimWhitespaceAndNewlines(*text).empty()) && html) {
        std::string converted = plainText(*html);
        if (!converted.empty()) text = std::move(converted);
    }

    std::vector<std::string> references;
    std::vector<ParsedAttachment*> referred;
    for (ParsedAttachment& attachment : collector.attachments) {
        if (!html || !attachment.contentID) continue;
        references.push_back("cid:" + lowercased(*attachment.contentID));
        referred.push_back(&attachment);
    }
    if (!references.empty()) {
        // One pass over the HTML for every attachment: a newsletter may carry thousands.
        const std::vector<bool> found = NeedleSet(references).foundIn(lowercased(*html));
        for (std::size_t i = 0; i < referred.size(); ++i) referred[i]->isInline = found[i];
    }
    attachments = std::move(collector.attachments);
    pendingParts = std::move(collector.pendingParts);
}

}  // namespace velmo
