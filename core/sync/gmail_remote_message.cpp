#include "core/sync/gmail_remote_message.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "core/content/mime_decoding.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "core/sync/gmail_mime_part.hpp"

namespace velmo {
namespace {

// The header fields kept, looked up in this order and keyed by these spellings whatever the
// message's spelling. From, To, Cc and Subject fill their own fields.
// Gmail writes its own Authentication-Results above every field the message came with, so the
// first one is Gmail's verdict and never the sender's claim.
constexpr std::string_view kKeptHeaders[] = {
    "Message-ID", "References",    "In-Reply-To", "List-Unsubscribe", "List-Unsubscribe-Post",
    "List-Id",    "Precedence",    "Reply-To",    "Delivered-To",     "Disposition-Notification-To",
    "Authentication-Results",
};
constexpr std::string_view kDeliveredTo = "Delivered-To";

std::map<std::string, std::string> keptHeaders(const GmailMessagePart& payload) {
    std::map<std::string, std::string> kept;
    if (!payload.headers) return kept;
    // The first field of a name decides: an empty one keeps the name out.
    for (const std::string_view name : kKeptHeaders) {
        std::optional<std::string> value = payload.header(name);
        if (value && !value->empty()) kept.emplace(name, std::move(*value));
    }
    // Mail forwarded between the user's accounts gathers one Delivered-To per hop; keep them all.
    std::vector<std::string_view> deliveredTo;
    for (const GmailHeader& header : *payload.headers) {
        if (!header.value.empty() && asciiLowercased(header.name) == "delivered-to") {
            deliveredTo.push_back(header.value);
        }
    }
    if (deliveredTo.size() >= 2) {
        std::string joined(deliveredTo.front());
        for (auto value = deliveredTo.begin() + 1; value != deliveredTo.end(); ++value) {
            joined.append(", ").append(*value);
        }
        kept[std::string(kDeliveredTo)] = std::move(joined);
    }
    return kept;
}

// The "metadata" format carries no content; a payload with parts or body bytes (or a reference to
// them) is one of the "full" format.
bool carriesContent(const GmailMessagePart& payload) {
    if (payload.parts && !payload.parts->empty()) return true;
    return payload.body && (payload.body->attachmentId || payload.body->data);
}

std::string replacedAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, at)) {
        out.append(text.substr(at, found - at)).append(to);
        at = found + from.size();
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

std::optional<RemoteMessage> remoteMessageFromGmail(const GmailMessage& gmail,
                                                    const std::optional<std::string>& threadID) {
    std::optional<std::string> ownThreadID = gmail.threadId ? gmail.threadId : threadID;
    if (!ownThreadID) return std::nullopt;

    RemoteMessage message{
        .id = gmail.id,
        .threadID = std::move(*ownThreadID),
        .labelIDs = gmail.labelIds.value_or(std::vector<std::string>()),
        .historyID = gmail.historyId,
        .date = Timestamp{gmail.internalDate.value_or(0)},
    };
    // Gmail's snippets may end in CR LF or hold other controls, which a row would draw as glyphs.
    if (gmail.snippet) message.snippet = singleLine(unescapeSnippet(*gmail.snippet));

    std::string topMIMEType;
    if (const auto& payload = gmail.payload) {
        message.headers = keptHeaders(*payload);
        if (carriesContent(*payload)) message.body = ParsedBody(mimePartFromGmail(*payload));
        topMIMEType = asciiLowercased(payload->mimeType.value_or(std::string()));

        std::vector<MailAddress> from = MIMEDecoding::parseAddressList(payload->header("From"));
        if (!from.empty()) message.from = std::move(from.front());
        message.to = MIMEDecoding::parseAddressList(payload->header("To"));
        message.cc = MIMEDecoding::parseAddressList(payload->header("Cc"));
        if (auto subject = payload->header("Subject")) message.subject = MIMEDecoding::decodeEncodedWords(*subject);
    }

    if (message.body) {
        const auto& attachments = message.body->attachments;
        message.attachmentHint = std::any_of(attachments.begin(), attachments.end(),
                                             [](const ParsedAttachment& attachment) { return !attachment.isInline; });
    } else {
        message.attachmentHint = topMIMEType == "multipart/mixed";
    }
    return message;
}

std::string unescapeSnippet(std::string_view snippet) {
    std::string text(snippet);
    if (text.find('&') == std::string::npos) return text;
    // Each replacement runs over the whole text in turn; "&amp;" last, so its result is final.
    constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&#39;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"},
    };
    for (const auto& [entity, character] : kEntities) text = replacedAll(text, entity, character);
    return text;
}

}  // namespace velmo
