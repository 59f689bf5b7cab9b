/*
 * Turns the stored rows of one thread into the ThreadDetail that readThreadDetail returns. The
 * messages are fetched first, since an empty list ends the read and the receipt lookup needs them.
 * Bodies and attachments are then read with the same account and thread arguments, and each
 * message becomes a summary measured against the user's own addresses. Only when all summaries
 * exist are the user's nameless senders named, because the name may stand in any message of the
 * thread.
 */
#include "ui/sources/store_thread_detail.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/actions/unsubscribe.hpp"
#include "core/content/list_mail.hpp"
#include "core/sending/read_receipts.hpp"
#include "core/store/attachment.hpp"
#include "core/store/message.hpp"
#include "core/store/own_addresses.hpp"
#include "core/store/read_receipt_record.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

// The inner join gives no row for a message without a stored body, so such a message has no entry
// in the detail's bodies. No order is asked for, as the rows are filed by message id.
constexpr std::string_view kThreadDetailBodies =
    "SELECT b.message_id, b.html, b.text FROM message m\n"
    "JOIN message_body b ON b.account_id = m.account_id AND b.message_id = m.id\n"
    "WHERE m.account_id = :accountID AND m.thread_id = :threadID";

// Messages of one date are not kept apart: their attachments mix by attachment id alone.
constexpr std::string_view kThreadDetailAttachments =
    "SELECT a.* FROM message m\n"
    "JOIN attachment a ON a.account_id = m.account_id AND a.message_id = m.id\n"
    "WHERE m.account_id = :accountID AND m.thread_id = :threadID\n"
    "ORDER BY m.date, a.attachment_id";

// Keeps the order of the header's addresses; an address without a name gets an empty one, which
// nameOwnSenders later tests for.
std::vector<Participant> threadDetailParticipants(const std::vector<MailAddress>& addresses) {
    std::vector<Participant> participants;
    participants.reserve(addresses.size());
    for (const auto& address : addresses) participants.push_back(Participant::from(address));
    return participants;
}

// A message without a From keeps an empty sender and counts neither as the user's nor as signed;
// the tests of message.from also guard the reads of its address.
MessageSummary threadDetailMessage(const Message& message, const OwnAddresses& own, std::string_view unreadLabelID,
                                   const std::set<std::string>& askingReceipt) {
    MessageSummary summary;
    summary.id = message.id;
    if (message.from) summary.from = Participant::from(*message.from);
    summary.to = threadDetailParticipants(message.to);
    summary.cc = threadDetailParticipants(message.cc);
    summary.date = std::chrono::system_clock::time_point(message.date.date());
    summary.isFromMe = message.from && own.contains(message.from->email);
    summary.isUnread = std::find(message.labelIDs.begin(), message.labelIDs.end(), unreadLabelID) !=
                       message.labelIDs.end();
    summary.hasListUnsubscribe = ListMail::isListMail(message.headers);
    // A Precedence header with an empty value stays distinct from a missing one.
    summary.precedence = message.header(ListMail::precedenceHeader);
    // The stored states are the detail's own cases with the same raw texts.
    summary.bodyState = message.bodyState;
    summary.asksForReadReceipt = askingReceipt.contains(message.id);
    summary.isSignedBySender =
        message.from && Unsubscribe::isSignedBySender(message.header(Unsubscribe::authenticationResultsHeader),
                                                      message.from->email);
    return summary;
}

// Mail the user sent from here carries a From without a name when Gmail lists the identity without
// one, and its card would name the user by address: it takes the name the thread's other headers
// give that address, a From before a To or Cc.
void nameOwnSenders(std::vector<MessageSummary>& messages) {
    std::map<std::string, std::string> names;
    const auto note = [&names](const Participant& party) {
        // try_emplace keeps the first name noted, so the order of the two passes below decides
        // which name wins.
        if (!party.name.empty()) names.try_emplace(lowercased(party.email), party.name);
    };
    for (const MessageSummary& message : messages) {
        if (message.from) note(*message.from);
    }
    // Runs only after every From is noted; one joined loop would let an early To beat a later
    // From.
    for (const MessageSummary& message : messages) {
        for (const auto* list : {&message.to, &message.cc}) std::ranges::for_each(*list, note);
    }
    for (MessageSummary& message : messages) {
        if (!message.isFromMe || !message.from || !message.from->name.empty()) continue;
        if (const auto known = names.find(lowercased(message.from->email)); known != names.end()) {
            // Only the name is filled in; the address keeps the spelling of its own header.
            message.from->name = known->second;
        }
    }
}

// Taken by value so its strings can be moved out. The local path is not passed on, only whether
// there is one, and a missing filename becomes an empty string.
AttachmentSummary threadDetailAttachment(Attachment attachment) {
    const bool isDownloaded = attachment.localPath.has_value();
    return AttachmentSummary{.messageID = std::move(attachment.messageID),
                             .attachmentID = std::move(attachment.attachmentID),
                             .filename = std::move(attachment.filename).value_or(""),
                             .mimeType = std::move(attachment.mimeType),
                             .size = attachment.size,
                             .contentID = std::move(attachment.contentID),
                             .isDownloaded = isDownloaded};
}

}  // namespace

std::optional<ThreadDetail> readThreadDetail(Connection& db, std::string_view accountID, std::string_view threadID,
                                             std::string_view unreadLabelID) {
    const auto messages = Message::fetchThreadMessages(db, accountID, threadID);
    if (messages.empty()) return std::nullopt;

    const SqlArguments arguments{{":accountID", accountID}, {":threadID", threadID}};
    ThreadDetail detail;
    detail.id = ThreadID{std::string(accountID), std::string(threadID)};
    db.forEachRow(kThreadDetailBodies, arguments, [&detail](const Row& row) {
        // A null html or text column stays absent rather than becoming an empty string.
        detail.bodies.insert_or_assign(row.text(0), MessageContent{row.optionalText(1), row.optionalText(2)});
    });
    auto attachments = db.fetchAll(kThreadDetailAttachments, arguments, Attachment::fromRow);
    const OwnAddresses own = OwnAddresses::read(db);
    const auto askingReceipt = ReadReceipts::awaitingReceipt(db, accountID, messages, own.lowerCased());

    detail.messages.reserve(messages.size());
    for (const auto& message : messages) {
        detail.messages.push_back(threadDetailMessage(message, own, unreadLabelID, askingReceipt));
    }
    nameOwnSenders(detail.messages);
    detail.attachments.reserve(attachments.size());
    for (auto& attachment : attachments) detail.attachments.push_back(threadDetailAttachment(std::move(attachment)));
    return detail;
}

const std::vector<std::string>& threadDetailTables() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> tables = {"message", "message_body", "attachment",
                                                    std::string(ReadReceiptRecord::tableName)};
    return tables;
}

}  // namespace velmo
