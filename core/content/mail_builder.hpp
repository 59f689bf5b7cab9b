#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

struct DispositionNotification;
struct OutgoingAttachment;
struct OutgoingMail;
class TimeZone;

// Turns an outgoing mail into the bytes of one Internet message (RFC 5322 with MIME), with
// "\r\n" ending every line: a single text part, multipart/mixed with base64 attachments, or a
// read-receipt report (RFC 8098) when the mail carries disposition data.
class MailBuilder {
public:
    // An attachment's bytes; may throw any error, which ends the build unchanged.
    using AttachmentData = std::function<std::string(const OutgoingAttachment&)>;

    struct TextPart {
        std::vector<std::string> headers;  // Content-Type, then Content-Transfer-Encoding
        std::string body;                  // encoded, every line ending in "\r\n"

        bool operator==(const TextPart&) const = default;
    };

    // `boundary` is used unchanged when given; otherwise "velmo-" and a fresh random UUID.
    // MailBuildError::Case::invalidAddress (with the address) when an address of the mail, the
    // report's final recipient included, is not one addr-spec (MIMEEncoding::addrSpec); nothing
    // is read or written then.
    static std::string build(const OutgoingMail& mail, const TimeZone& timeZone,
                             const std::optional<std::string>& boundary = std::nullopt,
                             const AttachmentData& attachmentData = &MailBuilder::readAttachmentFile);

    // The whole file at the attachment's path; MailBuildError::Case::attachmentMissing (with the
    // attachment's file name) when it cannot be read.
    static std::string readAttachmentFile(const OutgoingAttachment& attachment);

    // The mail's plain text as format=flowed, 7bit when every line is short ASCII without NUL,
    // else quoted-printable.
    static TextPart textPart(const OutgoingMail& mail);

    // An upper estimate of the built size in bytes, without reading any file; saturates at the
    // largest 64-bit value instead of overflowing.
    static std::int64_t estimatedSize(std::int64_t textByteCount,
                                      const std::vector<std::int64_t>& attachmentSizes) noexcept;

    // The multipart/report form of a mail with disposition data. Attachments never go into a
    // report, so it reads no file and cannot fail.
    static std::string readReceiptReport(const std::vector<std::string>& headers, const TextPart& textPart,
                                         const DispositionNotification& disposition,
                                         const std::optional<std::string>& boundary);

private:
    static std::string boundaryOrFresh(const std::optional<std::string>& boundary);
};

}  // namespace velmo
