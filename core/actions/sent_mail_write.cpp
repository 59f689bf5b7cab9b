/*
 * Writes the local results of one accepted send through the caller's connection. recordSent loads
 * the queued row and stores it as done with the send time in its payload, then goes on to the
 * recipients, the follow-up, the clearing of old done rows and last the copy of the message. Early
 * returns set how far a call goes: nothing is written without a readable payload, and a read
 * receipt stops after its own row. The follow-up needs a thread id; the copy needs a message id as
 * well.
 */
#include "core/actions/sent_mail_write.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/sending/draft_files.hpp"
#include "core/sending/follow_up.hpp"
#include "core/sending/send_checks.hpp"
#include "core/sending/send_payload.hpp"
#include "core/sending/send_queue.hpp"
#include "core/store/attachment.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/search_index_row.hpp"
#include "core/store/written_to_record.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kSentWriteKeepDone = 3'600'000;  // a done send row lives an hour
constexpr std::size_t kSentWriteSnippetLength = 200;

constexpr std::string_view kSentWriteMessageRowID = R"sql(
SELECT rowid FROM message WHERE account_id = :accountID AND id = :id
)sql";

// The comparison is strict, so a row created exactly at the cutoff stays. No account is named: a
// send from one account clears the old done rows of the others too.
constexpr std::string_view kSentWriteClearDone = R"sql(
DELETE FROM pending_action WHERE kind = 'send' AND state = 'done' AND created_at < :cutoff
)sql";

// Case is ignored only for the comparison, so the user's own address is left out however it was
// typed; the others are passed on as they stand in the mail.
void rememberSentWriteRecipients(Connection& db, const OutgoingMail& mail, std::string_view accountID) {
    const std::string sender = lowercased(mail.from.email);
    std::vector<std::string> addresses;
    for (const MailAddress& address : mail.recipients()) {
        if (lowercased(address.email) != sender) addresses.push_back(address.email);
    }
    recordWrittenTo(db, addresses, accountID);
}

void writeSentFollowUp(Connection& db, const SendPayload& payload, const std::string& accountID,
                       const std::string& threadID, Timestamp now) {
    // Without a new reminder, a follow-up that has already fired is removed, while one still
    // waiting is left as it is.
    if (!payload.draft.followUpAt) {
        const std::optional<FollowUpRecord> existing = FollowUpRecord::find(db, accountID, threadID);
        if (existing && existing->firedAt) MailRecords::deleteByKey<FollowUpRecord>(db, {accountID, threadID});
        return;
    }
    // Replaces an earlier follow-up of the same thread, fired or waiting. messageID here is the
    // mail's Message-ID header, not the id that came back from the send.
    MailRecords::upsert(db, FollowUpRecord{
                                .accountID = accountID,
                                .threadID = threadID,
                                .messageID = payload.mail.messageID,
                                .sentAt = now,
                                .remindAt = FollowUp::remindAtFor(*payload.draft.followUpAt, payload.scheduledFor, now),
                            });
}

// The user's own lines joined by spaces, every run of white space one space, at most 200 characters.
std::string sentWriteSnippet(std::string_view text) {
    std::string joined;
    for (const std::string& line : SendChecks::ownLines(text)) {
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    const std::vector<std::size_t> bounds = graphemeBoundaries(joined);
    std::string snippet;
    std::size_t characters = 0;
    bool inSpace = false;
    // The bounds are the edges of grapheme clusters, so the limit counts characters rather than
    // bytes and never cuts one in half. Testing i + 1 < size also keeps an empty list from
    // wrapping below zero.
    for (std::size_t i = 0; i + 1 < bounds.size() && characters < kSentWriteSnippetLength; ++i) {
        const std::string_view character = std::string_view(joined).substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (isWhitespaceCharacter(character)) {
            // A skipped space is not counted, as continue passes over the increment: "a", two
            // spaces and "b" give "a b" and count as 3.
            if (inSpace) continue;
            inSpace = true;
            snippet += ' ';
        } else {
            inSpace = false;
            snippet += character;
        }
        ++characters;
    }
    return snippet;
}

void writeSentCopy(Connection& db, const SendPayload& payload, const std::string& accountID,
                   const std::string& threadID, const std::string& messageID, const ActionLabels& labels,
                   Timestamp now) {
    // Both checks come before the first write, so a copy that is not wanted leaves nothing behind.
    // Without the second, recording the same message again would raise the thread's messageCount
    // twice.
    std::optional<MailThread> thread = MailThread::fetchOne(db, accountID, threadID);
    if (!thread) return;
    if (Message::fetchOne(db, accountID, messageID)) return;

    const OutgoingMail& mail = payload.mail;
    // Bcc goes neither into this row nor into the index row below.
    Message message{.accountID = accountID,
                    .id = messageID,
                    .threadID = threadID,
                    .from = mail.from,
                    .to = mail.to,
                    .cc = mail.cc,
                    .date = now,
                    .labelIDs = {labels.sent},
                    .bodyState = BodyState::loaded};
    message.headers["Message-ID"] = mail.messageID;
    if (mail.inReplyTo) message.headers["In-Reply-To"] = *mail.inReplyTo;
    if (!mail.references.empty()) {
        std::string references;
        for (const std::string& reference : mail.references) {
            if (!references.empty()) references += ' ';
            references += reference;
        }
        message.headers["References"] = std::move(references);
    }
    MailRecords::insert(db, message);

    const std::string body = mail.plainText();
    MailRecords::insert(db, MessageBody{.accountID = accountID, .messageID = messageID, .text = body});
    // The copy is stored loaded, so no fetch from Gmail lists its attachments: it lists them as
    // they went. Gmail's own ids are not known here; a download finds the part again by its name,
    // type and size (AttachmentDownload::match), as for any id Gmail no longer knows.
    for (std::size_t position = 0; position < mail.attachments.size(); ++position) {
        // The position keeps the ids apart even when two files share a name; the first is
        // "part-0".
        const OutgoingAttachment& attachment = mail.attachments[position];
        MailRecords::insert(db, Attachment{.accountID = accountID,
                                           .messageID = messageID,
                                           .attachmentID = "part-" + std::to_string(position),
                                           .filename = attachment.filename,
                                           .mimeType = attachment.resolvedMIMEType(),
                                           .size = DraftFiles::size(attachment.path)});
    }

    // The index row reuses the rowid of the message row, so the message has to be inserted first.
    // The subject indexed is the thread's, not the mail's.
    if (const std::optional<std::int64_t> rowid = messageRowID(db, accountID, messageID)) {
        SearchIndexRow::replace(db, SearchIndexRow{.rowid = *rowid,
                                                   .subject = thread->subject,
                                                   .sender = SearchIndexRow::senderText(mail.from),
                                                   .body = body,
                                                   .accountID = accountID,
                                                   .threadID = threadID,
                                                   .messageID = messageID,
                                                   .recipients = SearchIndexRow::recipientText(mail.to, mail.cc)});
    }

    thread->messageCount += 1;
    // The date only moves forward: a thread that already holds a later message keeps its date,
    // while the count and the snippet change either way.
    if (now.milliseconds > thread->lastDate.milliseconds) thread->lastDate = now;
    thread->snippet = sentWriteSnippet(mail.text);
    if (!mail.attachments.empty()) thread->hasAttachment = true;
    MailRecords::update(db, *thread);
}

}  // namespace

std::optional<std::int64_t> messageRowID(Connection& db, std::string_view accountID, std::string_view messageID) {
    return db.fetchInt64(kSentWriteMessageRowID, {{":accountID", std::string(accountID)}, {":id", std::string(messageID)}});
}

std::optional<SendPayload> recordSent(Connection& db, std::string_view actionID, const SentMail& sent,
                                      const ActionLabels& labels, Timestamp now) {
    std::optional<PendingAction> row = MailRecords::fetchByKey<PendingAction>(db, {std::string(actionID)});
    if (!row) return std::nullopt;
    // Leaving here, before the first write, keeps an unreadable row in the state it had.
    std::optional<SendPayload> payload = sendPayload(*row);
    if (!payload) return std::nullopt;

    // Set before encoding, so the stored payload and the returned one carry the same send time.
    payload->sentAt = now;
    row->payload = encodeSendPayloadColumn(*payload);
    row->notBefore = std::nullopt;
    row->state = ActionState::done;
    // The clearing below judges age by createdAt. A send scheduled yesterday for today would
    // already be a day old and be deleted within this call, so its hour starts when it goes out.
    if (payload->scheduledFor) row->createdAt = now;
    MailRecords::update(db, *row);

    if (payload->readReceiptFor) return payload;

    rememberSentWriteRecipients(db, payload->mail, row->accountID);

    // The thread named by the send result wins over the one in the row, which serves when the
    // result names none.
    const std::optional<std::string> threadID = sent.threadID ? sent.threadID : row->threadID;
    if (threadID) writeSentFollowUp(db, *payload, row->accountID, *threadID, now);

    // With now at 1'767'000'000'000 the cutoff is 1'766'996'400'000.
    db.execute(kSentWriteClearDone, {{":cutoff", now.milliseconds - kSentWriteKeepDone}});

    if (threadID && sent.id) writeSentCopy(db, *payload, row->accountID, *threadID, *sent.id, labels, now);
    return payload;
}

}  // namespace velmo
