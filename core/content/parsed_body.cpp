#include "core/content/parsed_body.hpp"

#include <algorithm>
#include <cstddef>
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

std::optional<std::string_view> header(const MIMEPart& part, const std::string& name) {
    const auto found = part.headers.find(name);
    if (found == part.headers.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> contentID(const MIMEPart& part) {
    const auto value = header(part, "content-id");
    if (!value) return std::nullopt;
    std::string_view id = trimWhitespaceAndNewlines(*value);
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
    if (id.empty()) return std::nullopt;
    return std::string(id);
}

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
        if (const auto subject = header(part.parts.front(), "subject")) {
            const std::string decoded = MIMEDecoding::decodeEncodedWords(*subject);
            const std::string_view trimmed = trimWhitespaceAndNewlines(decoded);
            if (!trimmed.empty()) return std::string(trimmed) + ".eml";
        }
    }
    return "Forwarded message.eml";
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
    const std::string disposition = MIMEDecoding::parseHeaderParameters(header(part, "content-disposition")).value;
    const bool hasFilename = part.filename && !part.filename->empty();
    const bool isPlain = part.mimeType == "text/plain";
    const bool isHTML = part.mimeType == "text/html";

    if ((isPlain || isHTML) && !hasFilename && disposition != "attachment") {
        if (!part.data || part.data->empty()) {
            // Large bodies come by reference only; the body is not complete without them.
            if (part.remoteID) into.pendingParts.push_back({part.partID, *part.remoteID, part.mimeType, part.size});
            return;
        }
        // The provider has already undone the transfer encoding; only the charset is left.
        const auto contentType = MIMEDecoding::parseHeaderParameters(header(part, "content-type"));
        const auto charset = contentType.parameters.find("charset");
        std::optional<std::string_view> charsetName;
        if (charset != contentType.parameters.end()) charsetName = charset->second;
        std::string text = MIMEDecoding::decodeText(*part.data, charsetName);
        (isPlain ? into.texts : into.htmlTexts).push_back(std::move(text));
        return;
    }

    if (!hasContent(part) && !hasFilename && !isMessage(part)) return;

    ParsedAttachment attachment;
    attachment.partID = part.partID;
    if (hasFilename) {
        attachment.filename = MIMEDecoding::decodeEncodedWords(*part.filename);
    } else if (isMessage(part)) {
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
        for (const MIMEPart& child : part.parts) collect(child, into, level + 1);
    } else {
        collectLeaf(part, into);
    }
}

}  // namespace

ParsedBody::ParsedBody(const MIMEPart& part) noexcept {
    Collector collector;
    collect(part, collector, 1);

    if (!collector.htmlTexts.empty()) html = detail::joined(collector.htmlTexts, "\n");
    if (!collector.texts.empty()) text = detail::joined(collector.texts, "\n\n");
    if ((!text || trimWhitespaceAndNewlines(*text).empty()) && html) {
        std::string converted = plainText(*html);
        if (!converted.empty()) text = std::move(converted);
    }

    std::string lowerHTML;
    if (html) lowerHTML = lowercased(*html);
    for (ParsedAttachment& attachment : collector.attachments) {
        if (attachment.contentID && html) {
            const std::string reference = "cid:" + lowercased(*attachment.contentID);
            attachment.isInline = lowerHTML.find(reference) != std::string::npos;
        }
    }
    attachments = std::move(collector.attachments);
    pendingParts = std::move(collector.pendingParts);
}

}  // namespace velmo
