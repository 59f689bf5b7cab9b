// Gmail's "full" message payloads to part trees and then to text, HTML and attachments.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/content/mime_part.hpp"
#include "core/content/parsed_body.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/sync/gmail_mime_part.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::fuzz::hasUpperCaseASCII;

using velmo::isValidUTF8;

void checkTree(const velmo::GmailMessagePart& gmail, const velmo::MIMEPart& part, std::size_t level) {
    VELMO_FUZZ_EXPECT(level <= velmo::MIMEPart::kMaximumDepth);
    VELMO_FUZZ_EXPECT(!hasUpperCaseASCII(part.mimeType));
    for (const auto& [name, value] : part.headers) VELMO_FUZZ_EXPECT(!hasUpperCaseASCII(name));
    VELMO_FUZZ_EXPECT(part.data == (gmail.body ? gmail.body->decodedData() : std::nullopt));
    const std::size_t children = gmail.parts ? gmail.parts->size() : 0;
    VELMO_FUZZ_EXPECT(part.parts.size() == (level < velmo::MIMEPart::kMaximumDepth ? children : 0));
    for (std::size_t i = 0; i < part.parts.size(); ++i) checkTree((*gmail.parts)[i], part.parts[i], level + 1);
}

void checkPayload(const velmo::GmailMessagePart& gmail) {
    const velmo::MIMEPart part = velmo::mimePartFromGmail(gmail);
    checkTree(gmail, part, 1);
    const velmo::ParsedBody body(part);
    VELMO_FUZZ_EXPECT(!body.text || isValidUTF8(*body.text));
    VELMO_FUZZ_EXPECT(!body.html || isValidUTF8(*body.html));
    for (const auto& attachment : body.attachments) {
        VELMO_FUZZ_EXPECT(!attachment.filename || (!attachment.filename->empty() && isValidUTF8(*attachment.filename)));
        VELMO_FUZZ_EXPECT(!attachment.mimeType.empty());
        VELMO_FUZZ_EXPECT(!attachment.contentID || !attachment.contentID->empty());
        VELMO_FUZZ_EXPECT(!attachment.isInline || (attachment.contentID && body.html));
    }
}

template <class Record, class Check>
void ifDecoded(const nlohmann::json& value, Check check) {
    try {
        check(velmo::decodeGmailValue<Record>(value));
    } catch (const velmo::GmailDecodingError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json value = nlohmann::json::parse(velmo::fuzz::text(data, size), nullptr, false);
    if (value.is_discarded()) return 0;
    ifDecoded<velmo::GmailMessagePart>(value, checkPayload);
    ifDecoded<velmo::GmailMessage>(value, [](const velmo::GmailMessage& message) {
        if (message.payload) checkPayload(*message.payload);
    });
    ifDecoded<velmo::GmailThread>(value, [](const velmo::GmailThread& thread) {
        for (const auto& message : thread.messages.value_or(std::vector<velmo::GmailMessage>{})) {
            if (message.payload) checkPayload(*message.payload);
        }
    });
    return 0;
}
