/*
 * Finds out which messages still wait for a read receipt, and writes the subject and body of the
 * receipt. The search narrows in steps: messages with a usable request header, then those from
 * someone else, then those without a receipt on record. Each step returns early when nothing is
 * left, so the store is read only for messages that need it.
 */
#include "core/sending/read_receipts.hpp"

#include "core/content/mime_decoding.hpp"
#include "core/store/message.hpp"
#include "core/store/own_addresses.hpp"
#include "core/store/read_receipt_record.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::ReadReceipts {

std::optional<MailAddress> requester(const std::map<std::string, std::string>& headers) {
    // RFC 8098 section 2.1: the header names the address the receipt goes to.
    const std::optional<std::string> value = Message::header(headers, header);
    if (!value) return std::nullopt;
    std::vector<MailAddress> addresses = MIMEDecoding::parseAddressList(*value);
    // A header that is present but holds no address, such as one of only spaces, counts as no
    // request.
    if (addresses.empty()) return std::nullopt;
    return std::move(addresses.front());
}

std::set<std::string> awaitingReceipt(Connection& db, std::string_view accountID, const std::vector<Message>& messages,
                                      const std::optional<std::set<std::string>>& ownAddresses) {
    // The pointers refer into the caller's vector, which stays unchanged for the whole call.
    std::vector<const Message*> asking;
    for (const Message& message : messages) {
        if (requester(message.headers)) asking.push_back(&message);
    }
    if (asking.empty()) return {};

    const std::set<std::string> own = ownAddresses ? *ownAddresses : SendAsStore::ownAddresses(db);
    // A request in the user's own mail is not for the user to answer.
    std::vector<std::string> kept;
    for (const Message* message : asking) {
        if (message->from && !own.contains(lowercased(message->from->email))) kept.push_back(message->id);
    }
    if (kept.empty()) return {};

    const std::set<std::string> answered = ReadReceiptRecord::answered(db, accountID, kept);
    std::set<std::string> open;
    for (std::string& id : kept) {
        // The id is moved only after the check has read it, and kept is not used again after this
        // loop.
        if (!answered.contains(id)) open.insert(std::move(id));
    }
    return open;
}

std::string subject(std::string_view askingSubject) {
    const std::string_view trimmed = trimSpacesAndTabs(askingSubject);
    if (trimmed.empty()) return "Read receipt";
    return "Read: " + std::string(trimmed);
}

std::string text(std::string_view askingSubject, std::string_view sender) {
    std::string out = "This is a read receipt for ";
    // The trimmed subject only decides whether there is one to quote; the quotation below uses it
    // untrimmed, so "  Lunch" keeps its spaces here while subject() drops them.
    if (trimSpacesAndTabs(askingSubject).empty()) {
        out += "your mail";
    } else {
        out += "your mail \u201C";
        out += askingSubject;
        out += "\u201D";
    }
    out += ", sent by ";
    out += sender;
    out += ".\n\nIt says the mail was shown on screen. It does not say that it was read or understood.\n";
    return out;
}

}  // namespace velmo::ReadReceipts
