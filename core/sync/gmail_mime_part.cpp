#include "core/sync/gmail_mime_part.hpp"

#include <cstddef>
#include <string>

#include "core/gmail/gmail_wire.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

MIMEPart convert(const GmailMessagePart& gmail, std::size_t level) {
    MIMEPart part;
    part.partID = gmail.partId;
    part.mimeType = asciiLowercased(gmail.mimeType.value_or(std::string()));
    part.filename = gmail.filename;
    if (gmail.headers) {
        // try_emplace keeps the first value of a repeated name.
        for (const GmailHeader& header : *gmail.headers) {
            part.headers.try_emplace(asciiLowercased(header.name), header.value);
        }
    }
    if (gmail.body) {
        // Gmail's base64url comes with or without its "=" filling; text that is not base64url
        // even then leaves the data absent.
        part.data = gmail.body->decodedData();
        part.remoteID = gmail.body->attachmentId;
        part.size = gmail.body->size;
    }
    if (gmail.parts && level < MIMEPart::kMaximumDepth) {
        part.parts.reserve(gmail.parts->size());
        for (const GmailMessagePart& child : *gmail.parts) part.parts.push_back(convert(child, level + 1));
    }
    return part;
}

}  // namespace

MIMEPart mimePartFromGmail(const GmailMessagePart& gmail) noexcept { return convert(gmail, 1); }

}  // namespace velmo
