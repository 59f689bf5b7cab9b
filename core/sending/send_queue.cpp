#include "core/sending/send_queue.hpp"

#include <utility>

#include "core/content/mime_decoding.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/sending/draft_files.hpp"
#include "core/sending/read_receipts.hpp"
#include "core/sending/reply_rules.hpp"
#include "core/sending/send_as_rules.hpp"
#include "core/sending/send_as_store.hpp"
#include "core/sending/send_checks.hpp"
#include "core/sending/send_error.hpp"
#include "core/sending/send_limits.hpp"
#include "core/sending/send_payload.hpp"
#include "core/store/account.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/own_addresses.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/read_receipt_record.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kSendQueueFailedSends = R"sql(
SELECT * FROM pending_action WHERE kind = 'send' AND state = 'failed'
)sql";

constexpr std::string_view kSendQueueDeleteFailed = R"sql(
DELETE FROM pending_action WHERE id = :id AND kind = 'send' AND state = 'failed'
)sql";

constexpr std::string_view kSendQueueHeldSends = R"sql(
SELECT * FROM pending_action
WHERE account_id = :accountID AND kind = 'send' AND state = 'queued' AND attempts = 0 AND not_before > :now
)sql";

constexpr std::string_view kSendQueueUnsent = R"sql(
SELECT count(*) FROM pending_action WHERE account_id = :accountID AND kind = 'send' AND state <> 'done'
)sql";

constexpr std::string_view kSendQueueOutbox = R"sql(
SELECT * FROM pending_action WHERE kind = 'send' ORDER BY created_at, rowid
)sql";

Timestamp sendQueueLater(Timestamp now, std::chrono::milliseconds hold) {
    return Timestamp{now.milliseconds + hold.count()};
}

std::optional<PendingAction> sendQueueRow(Connection& db, std::string_view id) {
    return MailRecords::fetchByKey<PendingAction>(db, {std::string(id)});
}

void deleteSendQueueRow(Connection& db, const std::string& id) {
    MailRecords::deleteByKey<PendingAction>(db, {id});
}

// Every account address and send-as address, and the account's own in case no row lists it yet.
std::set<std::string> sendQueueOwnAddresses(Connection& db, const Account& account) {
    std::set<std::string> own = SendAsStore::ownAddresses(db);
    own.insert(lowercased(account.email));
    return own;
}

Account sendQueueAccount(Connection& db, std::string_view accountID) {
    std::optional<Account> account = MailRecords::fetchByKey<Account>(db, {std::string(accountID)});
    if (!account) throw SendError::accountMissing();
    return std::move(*account);
}

// The name after the last "/", as the receivers see an attached file; trailing slashes do not count.
std::string sendQueueFileName(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
    return std::string(path.substr(slash + 1));
}

// The size check measures the body as it will be sent: the draft's text with the quote the queue
// writes below it.
void throwSendQueueBlocker(const Draft& draft, const OutgoingMail& mail, const SendLimits& limits) {
    const auto sentTextBytes = static_cast<std::int64_t>(mail.plainText().size());
    std::vector<std::int64_t> sizes;
    sizes.reserve(draft.attachments.size());
    // A file that cannot be measured counts as empty here; the queue reports it when it builds the mail.
    for (const std::string& path : draft.attachments) sizes.push_back(DraftFiles::size(path).value_or(0));
    for (SendFriction& finding : SendChecks::friction(draft, sizes, limits, sentTextBytes)) {
        if (finding.blocksSending()) throw SendError::blocked(std::move(finding));
    }
}

// A send that failed before is replaced by the new one, so the outbox shows the draft once.
void clearSendQueueFailures(Connection& db, const std::string& draftID) {
    for (const PendingAction& row : MailRecords::fetchAll<PendingAction>(db, kSendQueueFailedSends)) {
        const std::optional<SendPayload> payload = sendPayload(row);
        if (payload && payload->draft.id == draftID) deleteSendQueueRow(db, row.id);
    }
}

QueuedMail::Phase sendQueuePhase(const PendingAction& row, const SendPayload& payload) {
    switch (row.state) {
        case ActionState::queued:
            if (row.attempts == 0) return {QueuedMail::Phase::Scheduled{row.notBefore.value_or(row.createdAt)}};
            return {QueuedMail::Phase::Retrying{static_cast<int>(row.attempts), row.notBefore}};
        case ActionState::running: return {QueuedMail::Phase::Sending{}};
        case ActionState::failed:
            return {QueuedMail::Phase::Failed{payload.failure.value_or(SendFailureReason::unreachable)}};
        case ActionState::done: return {QueuedMail::Phase::Sent{}};
    }
    return {QueuedMail::Phase::Sent{}};
}

// `wait` is the undo time when the row waits for it rather than for a time of day.
PendingAction newSendQueueRow(const std::string& accountID, const std::optional<std::string>& threadID,
                         const SendPayload& payload, Timestamp now, Timestamp notBefore,
                         std::optional<std::chrono::milliseconds> wait) {
    return PendingAction{.id = randomUpperCaseUUID(),
                         .accountID = accountID,
                         .kind = ActionKind::send,
                         .threadID = threadID,
                         .payload = encodeSendPayloadColumn(payload),
                         .createdAt = now,
                         .notBefore = notBefore,
                         .attempts = 0,
                         .state = ActionState::queued,
                         .waitMs = wait ? std::optional<std::int64_t>(wait->count()) : std::nullopt};
}

}  // namespace

SendReceipt queueSend(Connection& db, std::string_view draftID, Timestamp now, std::chrono::milliseconds hold,
                      const SendLimits& limits, const TimeZone& timeZone, const std::optional<std::string>& messageID,
                      std::optional<Timestamp> sendAt) {
    std::optional<Draft> stored = MailRecords::fetchByKey<Draft>(db, {std::string(draftID)});
    if (!stored) throw SendError::draftMissing();
    Draft draft = std::move(*stored);
    draft.sendAt = sendAt;

    const Account account = sendQueueAccount(db, draft.accountID);

    const std::optional<SendAsAddress> identity = SendAsStore::fromAddress(draft, db);
    const MailAddress sender = identity ? identity->mailAddress() : MailAddress{std::nullopt, account.email};

    OutgoingMail mail{.messageID = messageID ? *messageID : makeMessageID(sender.email),
                      .date = now.date(),
                      .from = sender,
                      .to = draft.to,
                      .cc = draft.cc,
                      .bcc = draft.bcc,
                      .subject = draft.subject.value_or(std::string()),
                      .text = draft.bodyText.value_or(std::string())};
    for (const std::string& path : draft.attachments) {
        mail.attachments.push_back(OutgoingAttachment{.filename = sendQueueFileName(path), .path = path});
    }
    if (draft.requestsReadReceipt) mail.requestsReadReceipt = true;
    if (identity && identity->replyTo && !trimWhitespaceAndNewlines(*identity->replyTo).empty()) {
        mail.replyTo = MIMEDecoding::parseAddressList(trimWhitespaceAndNewlines(*identity->replyTo));
    }

    if (draft.kind != DraftKind::new_ && draft.threadID) {
        const std::optional<ParentMail> parent = loadParentMail(db, draft.accountID, *draft.threadID, draft.inReplyTo,
                                                                sendQueueOwnAddresses(db, account));
        if (parent) {
            ReplyRules::Threading threading = ReplyRules::threading(*parent);
            mail.inReplyTo = std::move(threading.inReplyTo);
            mail.references = std::move(threading.references);
            if (draft.kind == DraftKind::reply) mail.quote = ReplyRules::quote(*parent, timeZone);
        }
    }
    throwSendQueueBlocker(draft, mail, limits);

    clearSendQueueFailures(db, draft.id);

    Timestamp notBefore = sendQueueLater(now, hold);
    std::optional<std::chrono::milliseconds> wait = hold;
    // Undo-send keeps its whole window even for a time chosen in the past.
    if (sendAt && *sendAt > notBefore) {
        notBefore = *sendAt;
        wait.reset();
    }

    const SendPayload payload{.mail = std::move(mail), .draft = draft, .scheduledFor = sendAt};
    const PendingAction row = newSendQueueRow(draft.accountID, draft.threadID, payload, now, notBefore, wait);
    MailRecords::insert(db, row);
    MailRecords::deleteByKey<Draft>(db, {draft.id});
    return SendReceipt{.id = row.id,
                       .draftID = draft.id,
                       .accountID = draft.accountID,
                       .threadID = draft.threadID,
                       .sendsAt = notBefore,
                       .scheduledFor = sendAt};
}

Draft cancelQueuedSend(Connection& db, std::string_view actionID, Timestamp now) {
    const std::optional<PendingAction> row = sendQueueRow(db, actionID);
    if (!row) throw SendError::alreadySent();
    std::optional<SendPayload> payload = sendPayload(*row);
    if (!payload || payload->readReceiptFor) throw SendError::alreadySent();

    if (row->state == ActionState::queued && row->attempts == 0) {
        deleteSendQueueRow(db, row->id);
        return restoreDraft(db, std::move(payload->draft), now);
    }
    if (row->state == ActionState::failed) {
        deleteSendQueueRow(db, row->id);
        // The failure already gave the draft back; the user may have edited it since.
        if (std::optional<Draft> existing = MailRecords::fetchByKey<Draft>(db, {payload->draft.id})) return *existing;
        return restoreDraft(db, std::move(payload->draft), now);
    }
    // The queue may already have handed the mail to Gmail.
    throw SendError::alreadySent();
}

Draft restoreDraft(Connection& db, Draft draft, Timestamp now) {
    draft.updatedAt = now;
    MailRecords::upsert(db, draft);
    return draft;
}

void recordSendFailure(Connection& db, std::string_view actionID, SendFailureReason reason, Timestamp now) {
    std::optional<PendingAction> row = sendQueueRow(db, actionID);
    if (!row) return;
    std::optional<SendPayload> payload = sendPayload(*row);
    if (!payload) return;

    if (payload->readReceiptFor) {
        deleteSendQueueRow(db, row->id);
        ReadReceiptRecord::deleteForAction(db, row->id);
        return;
    }
    restoreDraft(db, payload->draft, now);
    payload->failure = reason;
    row->payload = encodeSendPayloadColumn(*payload);
    row->state = ActionState::failed;
    row->notBefore = std::nullopt;
    MailRecords::update(db, *row);
}

SendReceipt queueReadReceipt(Connection& db, std::string_view accountID, std::string_view messageID, Timestamp now,
                             std::chrono::milliseconds hold) {
    const Account account = sendQueueAccount(db, accountID);
    const std::optional<Message> message = Message::fetchOne(db, accountID, messageID);
    if (!message) throw SendError::receiptNotRequested();
    const std::optional<MailAddress> requester = ReadReceipts::requester(message->headers);
    if (!requester) throw SendError::receiptNotRequested();

    if (const std::optional<ReadReceiptRecord> earlier = ReadReceiptRecord::find(db, accountID, messageID)) {
        const std::optional<PendingAction> row =
            earlier->actionID ? sendQueueRow(db, *earlier->actionID) : std::nullopt;
        if (!row) throw SendError::alreadySent();
        const std::optional<SendPayload> payload = sendPayload(*row);
        return SendReceipt{.id = row->id,
                           .draftID = payload ? payload->draft.id : std::string(),
                           .accountID = account.id,
                           .threadID = message->threadID,
                           .sendsAt = row->notBefore.value_or(now)};
    }

    const std::optional<ParentMail> parent = loadParentMail(db, accountID, message->threadID, std::string(messageID),
                                                            sendQueueOwnAddresses(db, account));
    const std::vector<SendAsAddress> verified = SendAsStore::addresses(db, account.id);
    std::optional<SendAsAddress> identity;
    if (parent) {
        std::vector<std::string> candidates;
        for (const SendAsAddress& address : verified) candidates.push_back(address.email);
        if (const std::optional<std::string> pick = SendAsRules::replyAddress(*parent, candidates)) {
            const std::string wanted = lowercased(*pick);
            for (const SendAsAddress& address : verified) {
                if (lowercased(address.email) == wanted) {
                    identity = address;
                    break;
                }
            }
        }
    }
    if (!identity) identity = SendAsRules::defaultAddress(verified);
    const MailAddress sender = identity ? identity->mailAddress() : MailAddress{std::nullopt, account.email};

    const std::string askingSubject = parent ? parent->subject : std::string();
    OutgoingMail mail{.messageID = makeMessageID(sender.email),
                      .date = now.date(),
                      .from = sender,
                      .to = {*requester},
                      .subject = ReadReceipts::subject(askingSubject),
                      .text = ReadReceipts::text(askingSubject, sender.email)};
    if (parent) {
        ReplyRules::Threading threading = ReplyRules::threading(*parent);
        mail.inReplyTo = std::move(threading.inReplyTo);
        mail.references = std::move(threading.references);
    }
    mail.disposition = DispositionNotification{.finalRecipient = sender.email,
                                               .originalMessageID = parent ? parent->messageID : std::nullopt};

    Draft draft{.id = "receipt-" + randomUpperCaseUUID(),
                .accountID = account.id,
                .threadID = message->threadID,
                .updatedAt = now,
                .kind = DraftKind::new_};
    const SendPayload payload{.mail = std::move(mail), .draft = draft, .readReceiptFor = std::string(messageID)};
    const Timestamp notBefore = sendQueueLater(now, hold);
    const PendingAction row = newSendQueueRow(account.id, message->threadID, payload, now, notBefore, hold);
    MailRecords::insert(db, row);
    MailRecords::insert(db, ReadReceiptRecord{.accountID = account.id,
                                              .messageID = std::string(messageID),
                                              .actionID = row.id,
                                              .sentAt = now});
    return SendReceipt{.id = row.id,
                       .draftID = draft.id,
                       .accountID = account.id,
                       .threadID = message->threadID,
                       .sendsAt = notBefore};
}

bool withdrawReadReceipt(Connection& db, std::string_view actionID) {
    const std::optional<PendingAction> row = sendQueueRow(db, actionID);
    if (!row || row->state != ActionState::queued || row->attempts != 0) return false;
    const std::optional<SendPayload> payload = sendPayload(*row);
    if (!payload || !payload->readReceiptFor) return false;
    deleteSendQueueRow(db, row->id);
    ReadReceiptRecord::deleteForAction(db, row->id);
    return true;
}

std::optional<SendPayload> sendPayload(const PendingAction& action) {
    if (action.kind != ActionKind::send) return std::nullopt;
    return decodeSendPayloadColumn(action.payload);
}

std::optional<SendPayload> failedSendPayload(Connection& db, std::string_view actionID) {
    const std::optional<PendingAction> row = sendQueueRow(db, actionID);
    if (!row || row->state != ActionState::failed) return std::nullopt;
    return sendPayload(*row);
}

std::int64_t deleteFailedSend(Connection& db, std::string_view actionID) {
    db.execute(kSendQueueDeleteFailed, {{":id", std::string(actionID)}});
    return db.changes();
}

int releaseUndoHolds(Connection& db, std::string_view accountID, Timestamp now) {
    int released = 0;
    const SqlArguments arguments{{":accountID", std::string(accountID)}, {":now", now.milliseconds}};
    for (PendingAction row : MailRecords::fetchAll<PendingAction>(db, kSendQueueHeldSends, arguments)) {
        const std::optional<SendPayload> payload = sendPayload(row);
        if (!payload || (payload->scheduledFor && *payload->scheduledFor > now)) continue;
        row.notBefore = now;
        MailRecords::update(db, row);
        ++released;
    }
    return released;
}

std::int64_t unsentSendCount(Connection& db, std::string_view accountID) {
    return db.fetchInt64(kSendQueueUnsent, {{":accountID", std::string(accountID)}}).value_or(0);
}

std::vector<QueuedMail> listOutbox(Connection& db) {
    std::vector<QueuedMail> outbox;
    for (const PendingAction& row : MailRecords::fetchAll<PendingAction>(db, kSendQueueOutbox)) {
        std::optional<SendPayload> payload = sendPayload(row);
        if (!payload) continue;
        QueuedMail::Phase phase = sendQueuePhase(row, *payload);
        outbox.push_back(QueuedMail{.id = row.id,
                                    .draftID = payload->draft.id,
                                    .accountID = row.accountID,
                                    .threadID = row.threadID,
                                    .subject = std::move(payload->mail.subject),
                                    .to = std::move(payload->mail.to),
                                    .phase = std::move(phase),
                                    .scheduledFor = payload->scheduledFor,
                                    .sentAt = payload->sentAt,
                                    .followUpAt = payload->draft.followUpAt,
                                    .isReadReceipt = payload->readReceiptFor.has_value()});
    }
    return outbox;
}

std::optional<ParentMail> loadParentMail(Connection& db, std::string_view accountID, std::string_view threadID,
                                         const std::optional<std::string>& messageID,
                                         const std::set<std::string>& ownAddresses) {
    const std::vector<Message> messages = Message::fetchThreadMessages(db, accountID, threadID);
    if (messages.empty()) return std::nullopt;

    const Message* parent = nullptr;
    if (messageID) {
        for (const Message& message : messages) {
            if (message.id == *messageID) parent = &message;
        }
    }
    for (auto it = messages.rbegin(); !parent && it != messages.rend(); ++it) {
        if (it->from && !ownAddresses.contains(lowercased(it->from->email))) parent = &*it;
    }
    // A thread of the user's own mail answers its newest message.
    if (!parent) parent = &messages.back();

    const std::optional<MailThread> thread = MailThread::fetchOne(db, accountID, threadID);
    return ParentMail{.from = parent->from,
                      .replyTo = MIMEDecoding::parseAddressList(parent->header("Reply-To")),
                      .to = parent->to,
                      .cc = parent->cc,
                      .date = parent->date,
                      .subject = thread && thread->subject ? *thread->subject : std::string(),
                      .text = storedBodyText(MessageBody::fetchOne(db, accountID, parent->id)),
                      .messageID = parent->header("Message-ID"),
                      .references = parent->header("References"),
                      .inReplyTo = parent->header("In-Reply-To"),
                      .deliveredTo = MIMEDecoding::parseAddressList(parent->header("Delivered-To"))};
}

std::string makeMessageID(std::string_view address) { return makeMessageID(address, randomUUID()); }

std::string makeMessageID(std::string_view address, std::string_view uniquePart) {
    // RFC 5322 section 3.6.4: a unique left part and the sender's domain on the right.
    std::string_view domain = "localhost";
    std::size_t start = 0;
    while (start <= address.size()) {
        const std::size_t at = address.find('@', start);
        const std::size_t end = at == std::string_view::npos ? address.size() : at;
        if (end > start) domain = address.substr(start, end - start);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return "<" + std::string(uniquePart) + "@" + std::string(domain) + ">";
}

}  // namespace velmo
