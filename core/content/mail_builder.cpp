#include "core/content/mail_builder.hpp"

#include "platform/random/random_uuid.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>
#include <utility>

#include <openssl/rand.h>

#include "core/content/detail/joined.hpp"
#include "core/content/disposition_notification.hpp"
#include "core/content/flowed_lines.hpp"
#include "core/content/mail_build_error.hpp"
#include "core/content/mime_encoding.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/content/time_zone.hpp"

namespace velmo {
namespace {

constexpr int kFlowedWidth = 72;
constexpr std::size_t kLongestSevenBitLine = 78;  // RFC 5322 section 2.1.1

// Every address must come out as exactly one mailbox; one that would not is refused before
// anything is written, rather than sent to someone the user never named.
void requireValidAddresses(const OutgoingMail& mail) {
    const auto check = [](const std::string& email) {
        if (!MIMEEncoding::addrSpec(email)) throw MailBuildError(MailBuildError::Case::invalidAddress, email);
    };
    check(mail.from.email);
    for (const auto* list : {&mail.to, &mail.cc, &mail.bcc}) {
        for (const MailAddress& address : *list) check(address.email);
    }
    if (mail.replyTo) {
        for (const MailAddress& address : *mail.replyTo) check(address.email);
    }
    if (mail.disposition) check(mail.disposition->finalRecipient);
}

std::vector<std::string> headerBlock(const OutgoingMail& mail, const TimeZone& timeZone) {
    std::vector<std::string> entries{MIMEEncoding::addressHeader("From", {mail.from})};
    if (mail.replyTo && !mail.replyTo->empty()) {
        entries.push_back(MIMEEncoding::addressHeader("Reply-To", *mail.replyTo));
    }
    if (!mail.to.empty()) entries.push_back(MIMEEncoding::addressHeader("To", mail.to));
    if (!mail.cc.empty()) entries.push_back(MIMEEncoding::addressHeader("Cc", mail.cc));
    if (!mail.bcc.empty()) entries.push_back(MIMEEncoding::addressHeader("Bcc", mail.bcc));
    entries.push_back(MIMEEncoding::textHeader("Subject", mail.subject));
    entries.push_back("Date: " + MIMEEncoding::dateHeaderValue(mail.date, timeZone));
    entries.push_back("Message-ID: " + MIMEEncoding::sanitizeHeaderValue(mail.messageID));
    if (mail.inReplyTo && !mail.inReplyTo->empty()) {
        // An id too long for any line cannot be written; no reader could thread on it either.
        std::string field = "In-Reply-To: " + MIMEEncoding::sanitizeHeaderValue(*mail.inReplyTo);
        if (MIMEEncoding::fitsOneLine(field)) entries.push_back(std::move(field));
    }
    if (!mail.references.empty()) entries.push_back(MIMEEncoding::tokenListHeader("References", mail.references));
    // A report answers a request; asking for a receipt of the receipt would invite a loop.
    if (mail.requestsReadReceipt.value_or(false) && !mail.disposition) {
        entries.push_back(MIMEEncoding::addressHeader("Disposition-Notification-To", {mail.from}));
    }
    entries.emplace_back("MIME-Version: 1.0");
    return entries;
}

// The header block with the multipart Content-Type, then the first part: the text. The
// Content-Type folds like any parameter field, as a fresh boundary makes it pass 78 bytes.
std::string headersAndTextPart(std::vector<std::string> headers, std::string_view contentType,
                               std::vector<std::string> parameters, const MailBuilder::TextPart& text,
                               std::string_view boundary) {
    parameters.push_back("boundary=\"" + std::string(boundary) + "\"");
    headers.push_back(MIMEEncoding::parameterHeader("Content-Type", contentType, parameters));
    std::string message = detail::joined(headers, "\r\n");
    message += "\r\n\r\n--";
    message += boundary;
    message += "\r\n";
    message += detail::joined(text.headers, "\r\n");
    message += "\r\n\r\n";
    message += text.body;
    return message;
}

std::string attachmentPart(const OutgoingAttachment& attachment, std::string_view bytes, std::string_view boundary) {
    const std::vector<std::string> headers{
        MIMEEncoding::parameterHeader("Content-Type",
                                      MIMEEncoding::sanitizeHeaderValue(attachment.resolvedMIMEType()),
                                      MIMEEncoding::filenameParameters("name", attachment.filename)),
        MIMEEncoding::parameterHeader("Content-Disposition", "attachment",
                                      MIMEEncoding::filenameParameters("filename", attachment.filename)),
        "Content-Transfer-Encoding: base64",
    };
    std::string part = "--";
    part += boundary;
    part += "\r\n";
    part += detail::joined(headers, "\r\n");
    part += "\r\n\r\n";
    part += MIMEEncoding::base64Lines(bytes);
    return part;
}


std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) noexcept {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Saturating, so a size beyond any real file still reads as "too large" rather than wrapping.
std::int64_t mailBuilderSaturated(bool overflowed, std::int64_t result, bool towardsMax) noexcept {
    if (!overflowed) return result;
    return towardsMax ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t add(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t sum = 0;
    const bool overflowed = __builtin_add_overflow(a, b, &sum);
    return mailBuilderSaturated(overflowed, sum, b > 0);
}

std::int64_t multiply(std::int64_t factor, std::int64_t value) noexcept {
    std::int64_t product = 0;
    const bool overflowed = __builtin_mul_overflow(factor, value, &product);
    return mailBuilderSaturated(overflowed, product, value > 0);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string MailBuilder::build(const OutgoingMail& mail, const TimeZone& timeZone,
                               const std::optional<std::string>& boundary, const AttachmentData& attachmentData) {
    requireValidAddresses(mail);
    std::vector<std::string> headers = headerBlock(mail, timeZone);
    const TextPart text = textPart(mail);
    if (mail.disposition) return readReceiptReport(headers, text, *mail.disposition, boundary);

    if (mail.attachments.empty()) {
        headers.insert(headers.end(), text.headers.begin(), text.headers.end());
        return detail::joined(headers, "\r\n") + "\r\n\r\n" + text.body;
    }

    const std::string chosen = boundaryOrFresh(boundary);
    std::string message = headersAndTextPart(std::move(headers), "multipart/mixed", {}, text, chosen);
    for (const OutgoingAttachment& attachment : mail.attachments) {
        message += attachmentPart(attachment, attachmentData(attachment), chosen);
    }
    message += "--" + chosen + "--\r\n";
    return message;
}

std::string MailBuilder::readAttachmentFile(const OutgoingAttachment& attachment) {
    const auto missing = [&] { return MailBuildError(MailBuildError::Case::attachmentMissing, attachment.filename); };
    const FileDescriptor file(::open(attachment.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // Only a regular file: a pipe or device at that path would stall the send or never end.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) throw missing();

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            throw missing();
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

MailBuilder::TextPart MailBuilder::textPart(const OutgoingMail& mail) {
    std::vector<std::string> lines = flowedLines(mail.plainText(), kFlowedWidth);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();

    bool needsQuotedPrintable = false;
    for (const std::string& line : lines) {
        // RFC 2045 section 2.7: 7bit data holds no NUL.
        if (line.size() > kLongestSevenBitLine || MIMEEncoding::containsNonASCII(line) ||
            line.find('\0') != std::string::npos) {
            needsQuotedPrintable = true;
        }
    }

    TextPart part{.headers = {"Content-Type: text/plain; charset=utf-8; format=flowed"}, .body = {}};
    if (needsQuotedPrintable) {
        part.headers.emplace_back("Content-Transfer-Encoding: quoted-printable");
        part.body = MIMEEncoding::quotedPrintable(lines);
    } else {
        part.headers.emplace_back("Content-Transfer-Encoding: 7bit");
        for (const std::string& line : lines) {
            part.body += line;
            part.body += "\r\n";
        }
    }
    return part;
}

std::int64_t MailBuilder::estimatedSize(std::int64_t textByteCount,
                                        const std::vector<std::int64_t>& attachmentSizes) noexcept {
    // Every wrapped piece of a quoted line repeats the line's quote marks. Wrapping keeps two
    // pieces in a row longer than the piece limit together, so at 72 levels (marks of 73 bytes, a
    // limit of 20) a piece averages 10.5 bytes of text; quoted-printable then writes each of
    // those bytes as "=XX" and adds a soft break to each piece's line. That is 10.43 bytes of mail
    // a byte of text, the most at any depth (deeper quotes get longer pieces), so 11 holds for
    // every depth; unquoted text needs 3.12.
    std::int64_t total = add(2048, multiply(11, textByteCount));
    for (const std::int64_t size : attachmentSizes) {
        const std::int64_t base64Length = multiply(4, floorDivide(add(size, 2), 3));
        const std::int64_t lineBreaks = multiply(2, floorDivide(base64Length, 76));
        total = add(total, add(add(base64Length, lineBreaks), 512));
    }
    return total;
}

std::string MailBuilder::readReceiptReport(const std::vector<std::string>& headers, const TextPart& text,
                                           const DispositionNotification& disposition,
                                           const std::optional<std::string>& boundary) {
    // RFC 8098 section 3: the human-readable text first, then the machine-readable fields.
    const std::string chosen = boundaryOrFresh(boundary);
    std::string report =
        headersAndTextPart(headers, "multipart/report", {"report-type=disposition-notification"}, text, chosen);
    report += "--" + chosen + "\r\nContent-Type: message/disposition-notification\r\n\r\n";
    for (const std::string& field : disposition.reportFields()) report += field + "\r\n";
    report += "--" + chosen + "--\r\n";
    return report;
}

std::string MailBuilder::boundaryOrFresh(const std::optional<std::string>& boundary) {
    return boundary ? *boundary : "velmo-" + randomUUID();
}

}  // namespace velmo
