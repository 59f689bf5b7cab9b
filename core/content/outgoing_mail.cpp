#include "core/content/outgoing_mail.hpp"

#include <nlohmann/json.hpp>

#include "core/content/file_type_registry.hpp"
#include "core/store/json_fields.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Each quoted line gets "> ", a line already quoted gets one more ">", an empty line just ">".
std::string quotedBlock(const std::string& quotedText) {
    std::string text;
    text.reserve(quotedText.size());
    for (std::size_t i = 0; i < quotedText.size(); ++i) {
        if (quotedText[i] == '\r' && i + 1 < quotedText.size() && quotedText[i + 1] == '\n') continue;
        text += quotedText[i];
    }
    std::string block;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (start > 0) block += '\n';
        if (line.empty()) {
            block += '>';
        } else {
            block += line.front() == '>' ? ">" : "> ";
            block += line;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return block;
}

constexpr std::string_view kOutgoingMailUnknownType = "application/octet-stream";

// RFC 2045 section 5.1: a token is printable ASCII without space and tspecials.
bool isToken(std::string_view text) {
    if (text.empty() || text.size() > 127) return false;  // RFC 6838 section 4.2 caps names at 127
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7F || std::string_view("()<>@,;:\\\"/[]?=").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// "type/subtype" of tokens, never a multipart or message type: an attachment is a leaf part
// with base64 content, which RFC 2046 sections 5.1.1 and 5.2 rule out for both.
bool isLeafMIMEType(std::string_view type) {
    const std::size_t slash = type.find('/');
    if (slash == std::string_view::npos || !isToken(type.substr(0, slash)) || !isToken(type.substr(slash + 1))) {
        return false;
    }
    const std::string topLevel = lowercased(type.substr(0, slash));
    return topLevel != "multipart" && topLevel != "message";
}

}  // namespace

std::string OutgoingAttachment::resolvedMIMEType() const {
    std::string type;
    if (mimeType && !mimeType->empty()) {
        type = *mimeType;
    } else {
        const std::size_t dot = filename.rfind('.');
        const std::string_view extension =
            dot == std::string::npos ? std::string_view() : std::string_view(filename).substr(dot + 1);
        type = FileTypeRegistry::system().mimeType(extension);
    }
    return isLeafMIMEType(type) ? type : std::string(kOutgoingMailUnknownType);
}

std::string OutgoingMail::plainText() const {
    if (!quote) return text;
    std::string body = text;
    while (!body.empty() && body.back() == '\n') body.pop_back();
    if (!body.empty()) body += "\n\n";
    body += quote->attribution;
    body += '\n';
    body += quotedBlock(quote->text);
    body += '\n';
    return body;
}

std::vector<MailAddress> OutgoingMail::recipients() const {
    std::vector<MailAddress> all = to;
    all.insert(all.end(), cc.begin(), cc.end());
    all.insert(all.end(), bcc.begin(), bcc.end());
    return all;
}

void to_json(nlohmann::json& json, const QuotedMail& quote) {
    json = {{"attribution", quote.attribution}, {"text", quote.text}};
}

void from_json(const nlohmann::json& json, QuotedMail& quote) {
    using namespace JSONFields;
    quote = QuotedMail{.attribution = string(member(json, "attribution")), .text = string(member(json, "text"))};
}

void to_json(nlohmann::json& json, const OutgoingAttachment& attachment) {
    json = {{"filename", attachment.filename}, {"path", attachment.path}};
    if (attachment.mimeType) json["mimeType"] = *attachment.mimeType;
}

void from_json(const nlohmann::json& json, OutgoingAttachment& attachment) {
    using namespace JSONFields;
    attachment = OutgoingAttachment{.filename = string(member(json, "filename")),
                                    .path = string(member(json, "path")),
                                    .mimeType = optionalValue(json, "mimeType", JSONFields::string)};
}

void to_json(nlohmann::json& json, const OutgoingMail& mail) {
    json = nlohmann::json::object();
    json["messageID"] = mail.messageID;
    json["date"] = mail.date.time_since_epoch().count();
    json["from"] = mail.from;
    json["to"] = mail.to;
    json["cc"] = mail.cc;
    json["bcc"] = mail.bcc;
    json["subject"] = mail.subject;
    json["text"] = mail.text;
    if (mail.quote) json["quote"] = *mail.quote;
    if (mail.inReplyTo) json["inReplyTo"] = *mail.inReplyTo;
    json["references"] = mail.references;
    json["attachments"] = mail.attachments;
    if (mail.replyTo) json["replyTo"] = *mail.replyTo;
    if (mail.requestsReadReceipt) json["requestsReadReceipt"] = *mail.requestsReadReceipt;
    if (mail.disposition) json["disposition"] = *mail.disposition;
}

void from_json(const nlohmann::json& json, OutgoingMail& mail) {
    using namespace JSONFields;
    OutgoingMail decoded{
        .messageID = string(member(json, "messageID")),
        .date = std::chrono::sys_time<std::chrono::milliseconds>(
            std::chrono::milliseconds(int64(member(json, "date")))),
        .from = value<MailAddress>(member(json, "from")),
        .to = value<std::vector<MailAddress>>(member(json, "to")),
        .cc = value<std::vector<MailAddress>>(member(json, "cc")),
        .bcc = value<std::vector<MailAddress>>(member(json, "bcc")),
        .subject = string(member(json, "subject")),
        .text = string(member(json, "text")),
        .quote = std::nullopt,
        .inReplyTo = optionalValue(json, "inReplyTo", JSONFields::string),
        .references = strings(member(json, "references")),
        .attachments = value<std::vector<OutgoingAttachment>>(member(json, "attachments")),
        .replyTo = std::nullopt,
        .requestsReadReceipt = std::nullopt,
        .disposition = std::nullopt,
    };
    if (const auto* quote = optionalMember(json, "quote")) decoded.quote = quote->get<QuotedMail>();
    if (const auto* replyTo = optionalMember(json, "replyTo")) decoded.replyTo = value<std::vector<MailAddress>>(*replyTo);
    if (const auto* receipt = optionalMember(json, "requestsReadReceipt")) {
        decoded.requestsReadReceipt = boolean(*receipt);
    }
    if (const auto* disposition = optionalMember(json, "disposition")) {
        decoded.disposition = disposition->get<DispositionNotification>();
    }
    mail = std::move(decoded);
}

}  // namespace velmo
