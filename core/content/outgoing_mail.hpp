#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/content/disposition_notification.hpp"
#include "core/store/mail_address.hpp"

namespace velmo {

// An earlier mail quoted below the text of a reply or forward.
struct QuotedMail {
    std::string attribution{};  // the line above the quote, composed by the caller
    std::string text{};         // plain text without quote marks; plainText adds them

    bool operator==(const QuotedMail&) const = default;
};

// One file to attach; its bytes are read only when the message is built.
struct OutgoingAttachment {
    std::string filename{};  // the name the receivers see
    std::string path{};
    std::optional<std::string> mimeType{};  // absent or empty: derived from the file name

    // The given type, else the type registered for the file name's extension, else
    // "application/octet-stream"; never empty. A type that is not "type/subtype" of RFC 2045
    // tokens, or is multipart or message, gives "application/octet-stream" too.
    std::string resolvedMIMEType() const;

    bool operator==(const OutgoingAttachment&) const = default;
};

// One mail to send, as the composer leaves it and the send queue stores it.
struct OutgoingMail {
    std::string messageID{};  // the whole Message-ID value, angle brackets included
    // Milliseconds since 1970, the resolution the mail is stored at, so it survives JSON exactly.
    std::chrono::sys_time<std::chrono::milliseconds> date{};
    MailAddress from{};
    std::vector<MailAddress> to{};
    std::vector<MailAddress> cc{};
    std::vector<MailAddress> bcc{};  // written into a Bcc header like To and Cc
    std::string subject{};
    std::string text{};  // "\n" line breaks
    std::optional<QuotedMail> quote{};
    std::optional<std::string> inReplyTo{};
    std::vector<std::string> references{};
    std::vector<OutgoingAttachment> attachments{};
    std::optional<std::vector<MailAddress>> replyTo{};  // absent and empty both mean no Reply-To
    std::optional<bool> requestsReadReceipt{};          // absent and false both mean no request
    // Present only for a read-receipt report; then no receipt is requested.
    std::optional<DispositionNotification> disposition{};

    // The body as sent: the text with the quote, if any, appended below it.
    std::string plainText() const;
    // To, then Cc, then Bcc; duplicates are kept.
    std::vector<MailAddress> recipients() const;

    bool operator==(const OutgoingMail&) const = default;
};

// Objects keyed by field name. Absent optionals are left out; missing or null optional keys
// decode as absent; a missing required key or a value of the wrong type fails the whole value.
void to_json(nlohmann::json& json, const QuotedMail& quote);
void from_json(const nlohmann::json& json, QuotedMail& quote);
void to_json(nlohmann::json& json, const OutgoingAttachment& attachment);
void from_json(const nlohmann::json& json, OutgoingAttachment& attachment);
void to_json(nlohmann::json& json, const OutgoingMail& mail);
void from_json(const nlohmann::json& json, OutgoingMail& mail);

}  // namespace velmo
