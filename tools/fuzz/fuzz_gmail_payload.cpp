// Gmail's "full" messages and threads to part trees, to text, HTML and attachments, and to the
// messages and threads the sync engine writes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/content/mime_part.hpp"
#include "core/content/parsed_body.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/sync/gmail_mime_part.hpp"
#include "core/sync/gmail_remote_message.hpp"
#include "core/sync/gmail_remote_thread.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::fuzz::hasUpperCaseASCII;

using velmo::isValidUTF8;

// Walks Gmail's tree and the converted one in step, comparing each pair of nodes. The level is 1
// at the root and grows by one a generation.
void checkTree(const velmo::GmailMessagePart& gmail, const velmo::MIMEPart& part, std::size_t level) {
    VELMO_FUZZ_EXPECT(level <= velmo::MIMEPart::kMaximumDepth);
    VELMO_FUZZ_EXPECT(!hasUpperCaseASCII(part.mimeType));
    for (const auto& [name, value] : part.headers) VELMO_FUZZ_EXPECT(!hasUpperCaseASCII(name));
    // A part without a body, or with one that gives no bytes, must have no data at all, which is
    // not the same as empty data.
    VELMO_FUZZ_EXPECT(part.data == (gmail.body ? gmail.body->decodedData() : std::nullopt));
    const std::size_t children = gmail.parts ? gmail.parts->size() : 0;
    // A node at the maximum depth is kept but its children are dropped; above it none may be lost.
    // A node with three children has three one level above the limit and none at it.
    VELMO_FUZZ_EXPECT(part.parts.size() == (level < velmo::MIMEPart::kMaximumDepth ? children : 0));
    // The sizes compared above let one index serve both lists. Where Gmail's list is absent the
    // count is 0, so the optional is not dereferenced.
    for (std::size_t i = 0; i < part.parts.size(); ++i) checkTree((*gmail.parts)[i], part.parts[i], level + 1);
}

void checkBody(const velmo::ParsedBody& body) {
    VELMO_FUZZ_EXPECT(!body.text || isValidUTF8(*body.text));
    VELMO_FUZZ_EXPECT(!body.html || isValidUTF8(*body.html));
    for (const auto& attachment : body.attachments) {
        // A missing filename is allowed, an empty one is not: absence has one form only. The
        // content ID below follows the same rule.
        VELMO_FUZZ_EXPECT(!attachment.filename || (!attachment.filename->empty() && isValidUTF8(*attachment.filename)));
        VELMO_FUZZ_EXPECT(!attachment.mimeType.empty());
        VELMO_FUZZ_EXPECT(!attachment.contentID || !attachment.contentID->empty());
        // An inline attachment needs an ID to be referred to by and an HTML body that could refer
        // to it.
        VELMO_FUZZ_EXPECT(!attachment.isInline || (attachment.contentID && body.html));
    }
}

// The tree is checked before the body, since the body is read from that same converted tree.
void checkPayload(const velmo::GmailMessagePart& gmail) {
    const velmo::MIMEPart part = velmo::mimePartFromGmail(gmail);
    checkTree(gmail, part, 1);
    checkBody(velmo::ParsedBody(part));
}

void checkAddress(const velmo::MailAddress& address) {
    VELMO_FUZZ_EXPECT(isValidUTF8(address.email) && (!address.name || isValidUTF8(*address.name)));
}

// The message as the sync engine writes it.
void checkMessage(const velmo::GmailMessage& gmail) {
    if (gmail.payload) checkPayload(*gmail.payload);
    // The second argument is the thread ID to fall back on. It must appear only where the message
    // has none of its own, and a decoded message must always give a result.
    const auto message = velmo::remoteMessageFromGmail(gmail, std::string("thread"));
    VELMO_FUZZ_EXPECT(message && message->threadID == gmail.threadId.value_or("thread"));
    VELMO_FUZZ_EXPECT(!message->subject || isValidUTF8(*message->subject));
    if (message->from) checkAddress(*message->from);
    for (const auto& address : message->to) checkAddress(address);
    for (const auto& address : message->cc) checkAddress(address);
    if (message->body) checkBody(*message->body);
    // A snippet may shrink on the way, counted in bytes, but must not grow or vanish.
    if (gmail.snippet) VELMO_FUZZ_EXPECT(message->snippet && message->snippet->size() <= gmail.snippet->size());
}

void checkThread(const velmo::GmailThread& gmail) {
    // An absent list of messages counts as an empty one. Each message is checked alone first, then
    // the thread as a whole.
    for (const auto& message : gmail.messages.value_or(std::vector<velmo::GmailMessage>{})) checkMessage(message);
    const auto thread = velmo::remoteThreadFromGmail(gmail);
    // Messages are in order of date, and the ID settles equal dates: "a" comes before "b" within
    // the same millisecond. Empty and single-message threads pass as sorted.
    VELMO_FUZZ_EXPECT(std::is_sorted(thread.messages.begin(), thread.messages.end(), [](const auto& a, const auto& b) {
        return std::tie(a.date.milliseconds, a.id) < std::tie(b.date.milliseconds, b.id);
    }));
}

// Record has to be named by the caller, while Check is deduced. A value that does not decode as
// Record is a normal outcome and skips the check.
template <class Record, class Check>
void ifDecoded(const nlohmann::json& value, Check check) {
    try {
        check(velmo::decodeGmailValue<Record>(value));
    } catch (const velmo::GmailDecodingError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested on
    // the next line.
    const nlohmann::json value = nlohmann::json::parse(velmo::fuzz::text(data, size), nullptr, false);
    if (value.is_discarded()) return 0;
    // The same value is tried as each of the three records in turn, so a refusal by one does not
    // keep it from the others.
    ifDecoded<velmo::GmailMessagePart>(value, checkPayload);
    ifDecoded<velmo::GmailMessage>(value, checkMessage);
    ifDecoded<velmo::GmailThread>(value, checkThread);
    return 0;
}
