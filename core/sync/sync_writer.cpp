/*
 * Writes what a sync pass fetched into the SQLite store: threads with their messages, label
 * changes, the label list and bodies. A complete thread replaces what is stored, while a partial
 * one is upserted message by message and rebuildThread derives the row from the stored messages;
 * both ways meet in assemble and saveThread, which keep protected local values. Full-text rows
 * wait in heldIndexRows_ and go out through db(), ahead of a deletion or a body, or last in the
 * destructor. Counts and findings gather in result_, so restackIfLearned has to run after the
 * writes it judges by.
 */
#include "core/sync/sync_writer.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/actions/label_action_planner.hpp"
#include "core/queries/restacking.hpp"
#include "core/rules/inbox_rule.hpp"
#include "core/rules/message_facts.hpp"
#include "core/rules/stack_facts.hpp"
#include "core/rules/stack_rules.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/json_column.hpp"
#include "core/store/label_role.hpp"
#include "core/store/label_type.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/search_index_row.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_rules.hpp"
#include "core/store/stack_override.hpp"
#include "core/store/thread_label.hpp"
#include "core/store/written_to_record.hpp"
#include "core/sync/remote_label.hpp"
#include "core/sync/remote_thread.hpp"
#include "core/sync/stored_body.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kExistingThread = R"sql(
SELECT subject, snippet, has_attachment, history_id, in_inbox, is_unread
FROM thread WHERE account_id = :accountID AND id = :threadID
)sql";
// The body state of a stored message is the body store's; a rewrite leaves it.
constexpr std::string_view kUpsertMessage = R"sql(
INSERT INTO message (account_id, id, thread_id, from_addr, to_addrs, cc_addrs, date, headers, label_ids, body_state)
VALUES (:accountID, :id, :threadID, :from, :to, :cc, :date, :headers, :labelIDs, 'none')
ON CONFLICT (account_id, id) DO UPDATE SET
    thread_id = excluded.thread_id, from_addr = excluded.from_addr, to_addrs = excluded.to_addrs,
    cc_addrs = excluded.cc_addrs, date = excluded.date, headers = excluded.headers, label_ids = excluded.label_ids
RETURNING rowid
)sql";
constexpr std::string_view kThreadMessageStates = R"sql(
SELECT id, body_state FROM message WHERE account_id = :accountID AND thread_id = :threadID
)sql";
constexpr std::string_view kSyncWriterDeleteThreadLabels = R"sql(
DELETE FROM thread_label WHERE account_id = :accountID AND thread_id = :threadID
)sql";
// Every label of a thread in one statement, from a JSON array: a statement a label cost its
// round trip three to five times a thread.
constexpr std::string_view kSyncWriterInsertThreadLabels = R"sql(
INSERT OR IGNORE INTO thread_label (account_id, thread_id, label_id)
SELECT :accountID, :threadID, value FROM json_each(:labelIDs)
)sql";
constexpr std::string_view kDeleteMessageBody = R"sql(
DELETE FROM message_body WHERE account_id = :accountID AND message_id = :id
)sql";
constexpr std::string_view kDeleteAttachments = R"sql(
DELETE FROM attachment WHERE account_id = :accountID AND message_id = :id
)sql";
constexpr std::string_view kDeleteMessage = R"sql(
DELETE FROM message WHERE account_id = :accountID AND id = :id
)sql";
constexpr std::string_view kThreadMessageIDs = R"sql(
SELECT id FROM message WHERE account_id = :accountID AND thread_id = :threadID
)sql";
constexpr std::string_view kSyncWriterMessageLabels = R"sql(
SELECT thread_id, label_ids FROM message WHERE account_id = :accountID AND id = :id
)sql";
constexpr std::string_view kUpdateMessageLabels = R"sql(
UPDATE message SET label_ids = :labelIDs WHERE account_id = :accountID AND id = :id
)sql";
constexpr std::string_view kBackfillDone = R"sql(
SELECT backfill_done_at IS NOT NULL FROM account WHERE id = :accountID
)sql";
constexpr std::string_view kThreadHistory = R"sql(
SELECT history_id FROM thread WHERE account_id = :accountID AND id = :threadID
)sql";
constexpr std::string_view kAccountHistory = R"sql(
SELECT history_id FROM account WHERE id = :accountID
)sql";
constexpr std::string_view kFinishDelta = R"sql(
UPDATE account SET history_id = :historyID, sync_state = 'idle', sync_error = NULL WHERE id = :accountID
)sql";

constexpr std::string_view kStoredLabels = R"sql(
SELECT id, role, name FROM label WHERE account_id = :accountID
)sql";
constexpr std::string_view kUpsertLabel = R"sql(
INSERT INTO label (account_id, id, name, type, role) VALUES (:accountID, :id, :name, :type, :role)
ON CONFLICT (account_id, id) DO UPDATE SET name = excluded.name, type = excluded.type, role = excluded.role
)sql";
constexpr std::string_view kDeleteLabel = R"sql(
DELETE FROM label WHERE account_id = :accountID AND id = :id
)sql";
constexpr std::string_view kBodyMessage = R"sql(
SELECT rowid, thread_id, from_addr FROM message WHERE account_id = :accountID AND id = :id
)sql";
constexpr std::string_view kUpsertMessageBody = R"sql(
INSERT INTO message_body (account_id, message_id, html, text) VALUES (:accountID, :id, :html, :text)
ON CONFLICT (account_id, message_id) DO UPDATE SET html = excluded.html, text = excluded.text
)sql";
constexpr std::string_view kSyncWriterInsertAttachment = R"sql(
INSERT OR REPLACE INTO attachment (account_id, message_id, attachment_id, filename, mime_type, size, content_id,
                                   local_path)
VALUES (:accountID, :id, :attachmentID, :filename, :mimeType, :size, :contentID, :localPath)
)sql";
constexpr std::string_view kMarkLoaded = R"sql(
UPDATE message SET body_state = 'loaded' WHERE account_id = :accountID AND id = :id
)sql";
constexpr std::string_view kThreadSubject = R"sql(
SELECT subject FROM thread WHERE account_id = :accountID AND id = :threadID
)sql";
// A loaded message keeps its state whatever is asked, and a message already in the asked state is
// left out, so repeating the call changes no row.
constexpr std::string_view kMarkBody = R"sql(
UPDATE message SET body_state = :state
WHERE account_id = :accountID AND id = :id AND body_state <> 'loaded' AND body_state <> :state
)sql";
// sum() over no rows is NULL, so coalesce turns a thread without messages into the pair 0, 0.
constexpr std::string_view kThreadLoadCounts = R"sql(
SELECT count(*), coalesce(sum(body_state = 'loaded'), 0) FROM message
WHERE account_id = :accountID AND thread_id = :threadID
)sql";
// An inline part with a content id belongs to the HTML; every other part is a real attachment.
constexpr std::string_view kThreadHasRealAttachment = R"sql(
SELECT EXISTS (
    SELECT 1 FROM message
    JOIN attachment ON attachment.account_id = message.account_id AND attachment.message_id = message.id
    WHERE message.account_id = :accountID AND message.thread_id = :threadID AND attachment.content_id IS NULL)
)sql";

constexpr std::string_view kLoaded = "loaded";
constexpr std::string_view kSnoozedLabelName = "Snoozed";

// The sender column of a full-text row: "name address", or the address alone.
bool syncWriterContains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// The thread row's values that the two ways of writing a thread work out differently.
struct SyncWriter::Assembly {
    std::optional<std::string> subject;
    std::optional<std::string> snippet;
    bool hasAttachment = false;
    // Stays empty when a rebuild finds no stored marker, so a partial fetch is not taken for a
    // complete one.
    std::optional<std::string> historyID;
};

// Counts the exceptions already in flight at construction, so the destructor can tell a new one
// from them: 1 here and 1 there still writes the held rows, 1 here and 2 there does not.
SyncWriter::SyncWriter(Connection& db, std::string accountID, std::string accountEmail, MailboxTraits traits,
                       ThreadProtections protections, InboxLabels inboxLabels, ThreadProtections carried)
    : db_(db),
      uncaughtExceptions_(std::uncaught_exceptions()),
      accountID_(std::move(accountID)),
      accountEmail_(std::move(accountEmail)),
      traits_(std::move(traits)),
      protections_(std::move(protections)),
      inboxLabels_(std::move(inboxLabels)),
      carried_(std::move(carried)) {}

// Moving a vector leaves the source empty, so the moved-from writer's destructor finds no held
// rows and each row is written by one writer only.
SyncWriter::SyncWriter(SyncWriter&& other) noexcept = default;

// Writing the held rows can throw, and noexcept(false) lets that failure reach the caller and fail
// the batch; a destructor is otherwise noexcept and the program would terminate.
SyncWriter::~SyncWriter() noexcept(false) {
    // Going with an exception, the writer's batch rolls back, and the message rows these rows
    // belong to with it.
    if (std::uncaught_exceptions() > uncaughtExceptions_) return;
    writeHeldIndexRows();
}

// Hands out the connection with the index up to date, so statements run through it find the rows
// of messages written so far. The writer's own methods use db_ instead, which keeps the rows held.
Connection& SyncWriter::db() {
    writeHeldIndexRows();
    return db_;
}

void SyncWriter::writeHeldIndexRows() {
    // Taken out first: a row that fails to write fails the batch, never written twice.
    const std::vector<SearchIndexRow> rows = std::exchange(heldIndexRows_, {});
    for (const SearchIndexRow& row : rows) SearchIndexRow::add(db_, row);
}

// Reads the protections and inbox labels once, so the writer works from their state at this
// moment. The loads need accountID and traits.labels and therefore come before both are moved
// away; without askedSince no carried protections are loaded, and that step of saveThread finds
// nothing.
SyncWriter SyncWriter::make(Connection& db, std::string accountID, std::string accountEmail, MailboxTraits traits,
                            std::optional<Timestamp> askedSince) {
    ThreadProtections protections = ThreadProtection::load(db, accountID, traits.labels);
    InboxLabels inboxLabels{InboxLabelRecord::stacks(db, accountID)};
    ThreadProtections carried;
    if (askedSince) carried = ThreadProtection::loadCarried(db, accountID, traits.labels, *askedSince);
    return SyncWriter(db, std::move(accountID), std::move(accountEmail), std::move(traits), std::move(protections),
                      std::move(inboxLabels), std::move(carried));
}

std::optional<SyncWriter::ExistingThread> SyncWriter::existingThread(std::string_view threadID) {
    return db_.fetchOne(kExistingThread, {{":accountID", accountID_}, {":threadID", threadID}}, [](const Row& row) {
        return ExistingThread{.subject = row.optionalText(0),
                              .snippet = row.optionalText(1),
                              .hasAttachment = row.int64(2) != 0,
                              .historyID = row.optionalText(3),
                              .inInbox = row.int64(4) != 0,
                              .isUnread = row.int64(5) != 0};
    });
}

void SyncWriter::writeMessage(const RemoteMessage& message) {
    if (const auto rowid = writeMessageRow(message)) indexMessage(*rowid, message);
}

std::optional<std::int64_t> SyncWriter::writeMessageRow(const RemoteMessage& message) {
    const std::optional<std::string> from =
        message.from ? std::optional(encodeAddressColumn(*message.from)) : std::nullopt;
    // The statement's RETURNING clause gives the rowid for an insert and an update alike, which
    // last_insert_rowid() would not do for an updated row.
    const std::optional<std::int64_t> rowid =
        db_.fetchInt64(kUpsertMessage, {{":accountID", accountID_},
                                        {":id", message.id},
                                        {":threadID", message.threadID},
                                        {":from", from},
                                        {":to", encodeAddressListColumn(message.to)},
                                        {":cc", encodeAddressListColumn(message.cc)},
                                        {":date", message.date.milliseconds},
                                        {":headers", encodeHeadersColumn(message.headers)},
                                        {":labelIDs", encodeStringListColumn(message.labelIDs)}});
    ++result_.stats.messagesWritten;

    // Only mail the provider filed as sent teaches correspondents: anyone can write the user's
    // address into a From header.
    if (!syncWriterContains(message.labelIDs, traits_.labels.sent)) return rowid;
    // Both sides are lowercased, so the user's own address is left out however it is capitalised;
    // the other recipients are passed on as written.
    const std::string account = lowercased(accountEmail_);
    std::vector<std::string> recipients;
    for (const auto* list : {&message.to, &message.cc}) {
        for (const MailAddress& address : *list) {
            if (lowercased(address.email) != account) recipients.push_back(address.email);
        }
    }
    if (recordWrittenTo(db_, recipients, accountID_)) result_.learnedCorrespondent = true;
    return rowid;
}

// A known message's row keeps its full-text row, which may already hold the body. A row left by
// another message whose rowid this one now reuses is replaced, or search would find the wrong mail.
// Held until the batch's other rows are written (see the class).
void SyncWriter::indexMessage(std::int64_t rowid, const RemoteMessage& message) {
    heldIndexRows_.push_back(SearchIndexRow{.rowid = rowid,
                                            .subject = message.subject,
                                            .sender = SearchIndexRow::senderText(message.from),
                                            .accountID = accountID_,
                                            .threadID = message.threadID,
                                            .messageID = message.id,
                                            .recipients = SearchIndexRow::recipientText(message.to, message.cc)});
}

// Chooses by the kind of fetch. A marker older than the stored one writes nothing. A complete
// thread is the whole truth, so stored messages absent from it are deleted, and an empty one
// deletes the thread. A partial thread proves nothing about absent messages and deletes none of
// them.
SyncWriter::ThreadOutcome SyncWriter::writeThread(const RemoteThread& thread) {
    const std::optional<ExistingThread> existing = existingThread(thread.id);
    // With a stored marker of 120 and a fetched one of 100, where the markers count 100 as older,
    // the thread is skipped before any row changes, or late data would undo newer labels.
    if (existing && traits_.markers.isOlder(thread.historyID, existing->historyID)) {
        ++result_.stats.threadsStale;
        return ThreadOutcome::stale;
    }
    if (!thread.isComplete) {
        for (const RemoteMessage& message : thread.messages) writeMessage(message);
        rebuildThread(thread.id, thread.messages, thread.historyID);
        return ThreadOutcome::written;
    }
    // Returning here on an empty list keeps front() and back() below valid and gives assemble at
    // least one message.
    if (thread.messages.empty()) {
        if (existing) deleteThread(thread.id);
        return ThreadOutcome::gone;
    }

    std::set<std::string> loaded;
    if (existing) {
        std::set<std::string> fetched;
        for (const RemoteMessage& message : thread.messages) fetched.insert(message.id);
        std::vector<std::string> dropped;
        // With a, b and c stored and b and d fetched, a and c are dropped, b is noted if its body
        // is loaded, and d is new. Deletion waits until the rows are read, so the table does not
        // change under the open query.
        db_.forEachRow(kThreadMessageStates, {{":accountID", accountID_}, {":threadID", thread.id}},
                       [&](const Row& row) {
                           std::string id = row.text(0);
                           if (!fetched.contains(id)) {
                               dropped.push_back(std::move(id));
                           } else if (row.text(1) == kLoaded) {
                               loaded.insert(std::move(id));
                           }
                       });
        deleteMessages(dropped);
    }
    std::vector<MessageFacts> facts;
    facts.reserve(thread.messages.size());
    for (const RemoteMessage& message : thread.messages) {
        writeMessage(message);
        facts.push_back(MessageFacts::of(message));
    }

    // Fetched values win and stored ones fill the gaps, so a message fetched without a subject
    // does not blank a stored one. hasAttachment only rises here; refreshAttachmentFlag can lower
    // it.
    Assembly values;
    values.subject = thread.messages.front().subject;
    if (!values.subject && existing) values.subject = existing->subject;
    values.snippet = thread.messages.back().snippet;
    if (!values.snippet && existing) values.snippet = existing->snippet;
    // A loaded body's real attachments are tracked by the body store; Gmail's hint only guesses.
    values.hasAttachment =
        (existing && existing->hasAttachment) ||
        std::any_of(thread.messages.begin(), thread.messages.end(),
                    [&](const RemoteMessage& message) { return message.attachmentHint && !loaded.contains(message.id); });
    values.historyID = thread.historyID;
    if (!values.historyID && existing) values.historyID = existing->historyID;
    assemble(thread.id, facts, std::move(values), existing);
    return ThreadOutcome::written;
}

// Derives the thread row from the messages stored for it, for use after single messages were
// written, relabelled or deleted. If none is left, the thread goes too, with its labels.
void SyncWriter::rebuildThread(std::string_view threadID, const std::vector<RemoteMessage>& messages,
                               const std::optional<std::string>& marker) {
    const std::optional<ExistingThread> existing = existingThread(threadID);
    const std::vector<Message> stored = Message::fetchThreadMessages(db_, accountID_, threadID);
    if (stored.empty()) {
        if (existing) deleteThread(threadID);
        return;
    }
    // Looks for the last stored message among the fetched ones, so that a partial fetch of older
    // mail does not change the snippet. With a, b and c stored and only b fetched, the stored
    // snippet stays, and b's text is used only if there is none.
    const auto latest = std::find_if(messages.rbegin(), messages.rend(),
                                     [&](const RemoteMessage& message) { return message.id == stored.back().id; });

    Assembly values;
    // Only a complete fetch gives a thread a history id; a rebuild at most moves it forward.
    if (existing && existing->historyID) {
        // Where the markers count 100 as older than 120, 100 stored and 120 given makes 120, and
        // 120 stored and 100 given stays 120.
        values.historyID =
            traits_.markers.isOlder(existing->historyID, marker) ? marker : existing->historyID;
    }
    // The stored subject wins here, unlike in writeThread, since a partial fetch may start in the
    // middle of the thread.
    if (existing) values.subject = existing->subject;
    if (!values.subject && !messages.empty()) values.subject = messages.front().subject;
    if (latest != messages.rend()) values.snippet = latest->snippet;
    if (!values.snippet && existing) values.snippet = existing->snippet;
    if (!values.snippet && !messages.empty()) values.snippet = messages.back().snippet;
    values.hasAttachment =
        (existing && existing->hasAttachment) ||
        std::any_of(messages.begin(), messages.end(), [](const RemoteMessage& message) { return message.attachmentHint; });

    std::vector<MessageFacts> facts;
    facts.reserve(stored.size());
    for (const Message& message : stored) facts.push_back(MessageFacts::of(message));
    assemble(threadID, facts, std::move(values), existing);
}

// Both ways of writing a thread end here, with at least one fact. The thread's labels are the
// union of its messages' labels, while labelLists keeps them apart by message for InboxRule.
void SyncWriter::assemble(std::string_view threadID, const std::vector<MessageFacts>& facts, Assembly values,
                          const std::optional<ExistingThread>& existing) {
    std::set<std::string> labelIDs;
    std::vector<std::vector<std::string>> labelLists;
    labelLists.reserve(facts.size());
    bool isListMail = false;
    Timestamp lastDate{0};
    for (const MessageFacts& fact : facts) {
        labelIDs.insert(fact.labelIDs.begin(), fact.labelIDs.end());
        labelLists.push_back(fact.labelIDs);
        isListMail = isListMail || fact.isListMail;
        lastDate = std::max(lastDate, fact.date);
    }
    const StackFacts stackFacts =
        StackFacts::fromMessages(facts, accountEmail_, traits_.labels, labelIDs, isListMail, inboxLabels_);
    MailThread row{.accountID = accountID_,
                   .id = std::string(threadID),
                   .subject = std::move(values.subject),
                   .snippet = std::move(values.snippet),
                   .lastDate = lastDate,
                   .messageCount = static_cast<std::int64_t>(facts.size()),
                   .isUnread = labelIDs.contains(traits_.labels.unread),
                   .inInbox = InboxRule::isInInbox(labelLists, traits_.labels.inbox, traits_.labels.trash, inboxLabels_),
                   .stack = decideStack(stackFacts, threadID),
                   .hasAttachment = values.hasAttachment,
                   .historyID = std::move(values.historyID)};
    row.setParticipants(MessageFacts::participants(facts, accountEmail_));
    saveThread(row, std::move(labelIDs), existing);
}

Stack SyncWriter::decideStack(const StackFacts& facts, std::string_view threadID) {
    StoreStackLookups lookups(db_, accountID_);
    return StackRules::stack(StackRules::gatherSignals(facts, threadID, lookups));
}

// A protected label follows the store, any other follows the fetch. With inbox protected, inbox
// and A stored, and only unread fetched, inbox stays, A goes and unread comes in. It works both
// ways: a protected label that the store lacks is not brought back by the fetch.
std::set<std::string> SyncWriter::protectedLabels(std::string_view threadID, const ThreadProtection& protection,
                                                  const std::set<std::string>& labelIDs) const {
    // Read before saveThread deletes the thread's label rows; after that a protected label would
    // look absent and be lost.
    const std::vector<std::string> storedList = ThreadLabel::labelIDs(db_, accountID_, threadID);
    const std::set<std::string> stored(storedList.begin(), storedList.end());
    const auto isProtected = [&](const std::string& labelID) {
        return protection.allLabels || protection.labelIDs.contains(labelID) ||
               (protection.inbox && labelID == traits_.labels.inbox) ||
               (protection.unread && labelID == traits_.labels.unread);
    };
    std::set<std::string> kept;
    std::set<std::string> all = stored;
    all.insert(labelIDs.begin(), labelIDs.end());
    for (const std::string& labelID : all) {
        if (isProtected(labelID) ? stored.contains(labelID) : labelIDs.contains(labelID)) kept.insert(labelID);
    }
    return kept;
}

void SyncWriter::saveThread(const MailThread& thread, std::set<std::string> labelIDs,
                            const std::optional<ExistingThread>& existing) {
    MailThread row = thread;
    // Dereferences existing, so both uses test it first; a thread not stored yet has no local
    // values to keep and is written as fetched.
    const auto keep = [&](const ThreadProtection& protection) {
        if (protection.inbox) row.inInbox = existing->inInbox;
        if (protection.unread) row.isUnread = existing->isUnread;
        labelIDs = protectedLabels(row.id, protection, labelIDs);
    };
    if (const auto protection = protections_.find(row.id); protection != protections_.end() && existing) {
        keep(protection->second);
        result_.protectedThreadIDs.insert(row.id);
    }
    // A carried thread keeps its local values as well but is stored without a marker, so
    // forgetHistory lists it whatever marker it is asked about, and rebuildThread will not give it
    // one. It enters protectedThreadIDs only if it is in protections_ too.
    if (const auto carried = carried_.find(row.id); carried != carried_.end() && existing) {
        keep(carried->second);
        row.historyID = std::nullopt;
    }
    MailThread::writeSynced(db_, row);
    if (existing) db_.execute(kSyncWriterDeleteThreadLabels, {{":accountID", accountID_}, {":threadID", row.id}});
    if (!labelIDs.empty()) {
        const std::vector<std::string> list(labelIDs.begin(), labelIDs.end());
        db_.execute(kSyncWriterInsertThreadLabels,
                    {{":accountID", accountID_}, {":threadID", row.id}, {":labelIDs", encodeStringListColumn(list)}});
    }
    ++result_.stats.threadsWritten;
    // Runs after the thread and its labels are written, because the refresh is given only the ids
    // and the catalog, not the new values.
    if (!spaces().definitions.empty()) SpaceMembership::refreshThread(db_, accountID_, row.id, spaces());
}

// Loaded on first use and kept for the writer's life, so definitions changed later are not seen by
// this writer.
const SpaceMembership::Catalog& SyncWriter::spaces() {
    if (!spaces_) spaces_ = SpaceMembership::Catalog{SpaceDefinition::fetchAll(db_)};
    return *spaces_;
}

// Takes out each message with its full-text row, body and attachments; the thread row is left to
// the caller. Unknown ids delete nothing and are not counted.
void SyncWriter::deleteMessages(const std::vector<std::string>& messageIDs) {
    // A held row may be one of these messages', or sit at a rowid a later message takes again.
    if (!messageIDs.empty()) writeHeldIndexRows();
    for (const std::string& id : messageIDs) {
        const SqlArguments arguments{{":accountID", accountID_}, {":id", id}};
        SearchIndexRow::deleteMessage(db_, accountID_, id);
        db_.execute(kDeleteMessageBody, arguments);
        db_.execute(kDeleteAttachments, arguments);
        db_.execute(kDeleteMessage, arguments);
        // changes() tells of the latest statement, so the message row's own delete has to be the
        // last one before it.
        if (db_.changes() > 0) {
            ++result_.stats.messagesDeleted;
            result_.deletedMessageIDs.push_back(id);
        }
    }
}

// Messages go first and by id, so that the body, attachments and index row of each go with it and
// it is reported in deletedMessageIDs. The ids are fetched into a list before the first delete.
void SyncWriter::deleteThread(std::string_view threadID) {
    const SqlArguments arguments{{":accountID", accountID_}, {":threadID", threadID}};
    deleteMessages(db_.fetchAll(kThreadMessageIDs, arguments, [](const Row& row) { return row.text(0); }));
    db_.execute(kSyncWriterDeleteThreadLabels, arguments);
    if (MailThread::deleteOne(db_, accountID_, threadID)) ++result_.stats.threadsDeleted;
}

// Empty when the message is not stored, otherwise its thread's id. The thread row is not touched,
// so its labels and flags stay as they were until rebuildThread runs for that id.
std::optional<std::string> SyncWriter::applyLabelChanges(std::string_view messageID,
                                                         const std::vector<ChangeSet::LabelChange>& changes) {
    const SqlArguments arguments{{":accountID", accountID_}, {":id", messageID}};
    auto stored = db_.fetchOne(kSyncWriterMessageLabels, arguments, [](const Row& row) {
        return std::pair(row.text(0), decodeStringListColumn(row.optionalText(1)).value_or(std::vector<std::string>{}));
    });
    if (!stored) return std::nullopt;
    auto& [threadID, storedLabelIDs] = *stored;
    const std::vector<std::string> labelIDs = ChangeSet::labelsAfter(std::move(storedLabelIDs), changes);
    if (traits_.labels.storesMessage(labelIDs)) {
        db_.execute(kUpdateMessageLabels,
                    {{":labelIDs", encodeStringListColumn(labelIDs)}, {":accountID", accountID_}, {":id", messageID}});
        ++result_.stats.labelChanges;
    } else {
        deleteMessages({std::string(messageID)});
    }
    return std::move(threadID);
}

void SyncWriter::restackIfLearned() {
    if (!result_.learnedCorrespondent) return;
    if (db_.fetchInt64(kBackfillDone, {{":accountID", accountID_}}).value_or(0) == 0) return;
    restackWrittenTo(db_, accountID_, traits_.labels);
}

// Clears the marker of each thread whose marker is empty or older than the one given, and returns
// those ids. With 120 given, a thread at 100 is forgotten and one at 130 is kept; a thread that is
// not stored is skipped.
std::vector<std::string> SyncWriter::forgetHistory(const std::map<std::string, std::string>& markers) {
    std::vector<std::string> forgotten;
    for (const auto& [threadID, marker] : markers) {
        const SqlArguments arguments{{":accountID", accountID_}, {":threadID", threadID}};
        // Two layers of optional: the outer is empty without a thread row, the inner when the row
        // has no marker.
        const auto stored = db_.fetchOne(kThreadHistory, arguments, [](const Row& row) { return row.optionalText(0); });
        if (!stored) continue;
        if (*stored && !traits_.markers.isOlder(*stored, marker)) continue;
        MailThread::forgetHistoryIDs(db_, accountID_, {threadID});
        forgotten.push_back(threadID);
    }
    return forgotten;
}

void SyncWriter::forgetHistoryOf(const std::vector<std::string>& threadIDs) {
    MailThread::forgetHistoryIDs(db_, accountID_, threadIDs);
}

// Moves the account's marker forward only: with 900 stored, a pass ending at 850 leaves 900.
// Without a stored marker the pass's own is taken, even if empty. The state goes idle and the
// error is cleared either way.
void SyncWriter::finishDelta(const std::optional<std::string>& historyID) {
    const std::optional<std::string> stored = db_.fetchText(kAccountHistory, {{":accountID", accountID_}});
    const std::optional<std::string> newer = !stored || traits_.markers.isOlder(stored, historyID) ? historyID : stored;
    db_.execute(kFinishDelta, {{":historyID", newer}, {":accountID", accountID_}});
}

// Brings the stored labels in line with the provider's list: a stored label that is not listed is
// deleted. A partial list would therefore delete labels, so callers have to pass all of them.
void SyncWriter::writeLabels(const std::vector<RemoteLabel>& labels) {
    std::map<std::string, std::optional<std::string>> storedRoles;
    std::map<std::string, std::string> storedNames;
    db_.forEachRow(kStoredLabels, {{":accountID", accountID_}}, [&](const Row& row) {
        std::string id = row.text(0);
        storedRoles.emplace(id, row.optionalText(1));
        storedNames.emplace(std::move(id), row.text(2));
    });
    // Gmail still lists a label the user renamed or deleted here until the queue carries the
    // action there; taking its word now would flip the label back.
    const LabelActionPlanner::PendingOverrides pending = LabelActionPlanner::pendingLabelOverrides(db_, accountID_);

    const std::string spaceRole(rawValue(LabelRole::space));
    std::set<std::string> listed;
    std::map<std::string, std::string> names;
    for (const RemoteLabel& label : labels) {
        // Entered before the pending check, so a label whose deletion is still queued counts as
        // listed: its row is not rewritten, and the removals below leave it and its inbox stack
        // alone.
        listed.insert(label.id);
        if (pending.deletions.contains(label.id)) continue;
        const auto renamed = pending.renames.find(label.id);
        const std::string& name = renamed != pending.renames.end() ? renamed->second : label.name;

        const auto stored = storedRoles.find(label.id);
        // Begins from the stored role, which the name may then overrule. A label stored as a space
        // and renamed without the prefix loses that role; a system label gets none from its name.
        std::optional<std::string> role = stored != storedRoles.end() ? stored->second : std::nullopt;
        const bool spaceLabel = !label.isSystem && name.starts_with(SpaceRules::labelPrefix);
        if (!label.isSystem && name == kSnoozedLabelName) role = std::string(rawValue(LabelRole::snoozed));
        if (spaceLabel) {
            role = spaceRole;
        } else if (role == spaceRole) {
            role.reset();
        }
        // A role this build does not know is kept as stored.
        db_.execute(kUpsertLabel, {{":accountID", accountID_},
                                   {":id", label.id},
                                   {":name", name},
                                   {":type", std::string(rawValue(label.isSystem ? LabelType::system : LabelType::user))},
                                   {":role", role}});
        names.insert_or_assign(label.id, name);
    }

    for (const auto& [id, name] : storedNames) {
        if (!listed.contains(id)) db_.execute(kDeleteLabel, {{":accountID", accountID_}, {":id", id}});
    }
    for (const auto& [labelID, stack] : inboxLabels_.stacks) {
        if (!listed.contains(labelID)) {
            InboxLabelRecord::setStack(db_, accountID_, labelID, std::nullopt);
        }
    }

    // An added, dropped or renamed label makes the maps differ; a change of type or role alone
    // does not and costs no recompute.
    if (names != storedNames && !spaces().definitions.empty()) recomputeSpaceMembership(db_, std::nullopt);
}

// Stores a parsed body with its attachments and search text, and returns the thread's id, or
// nothing if the message is not stored. The thread's attachment flag is left to
// refreshAttachmentFlag.
std::optional<std::string> SyncWriter::storeBody(const StoredBody& stored) {
    struct Target {
        std::int64_t rowid;
        std::string threadID;
        std::optional<std::string> from;
    };
    const SqlArguments message{{":accountID", accountID_}, {":id", stored.messageID}};
    std::optional<Target> target = db_.fetchOne(kBodyMessage, message, [](const Row& row) {
        return Target{row.int64(0), row.text(1), row.optionalText(2)};
    });
    if (!target) return std::nullopt;
    writeHeldIndexRows();  // the message's own row may be held: it is replaced below

    const ParsedBody& body = stored.body;
    db_.execute(kUpsertMessageBody,
                {{":accountID", accountID_}, {":id", stored.messageID}, {":html", body.html}, {":text", body.text}});
    db_.execute(kDeleteAttachments, message);
    // The position in the list is the key into stored.paths and goes into storedAttachmentID, so
    // the list has to keep the order it had when the paths were recorded.
    for (std::size_t position = 0; position < body.attachments.size(); ++position) {
        const ParsedAttachment& attachment = body.attachments[position];
        std::string attachmentID = storedAttachmentID(attachment, position);
        const auto path = stored.paths.find(position);
        // Only an inline part keeps its content id. An ordinary attachment is stored with none,
        // even if the mail gave it one, or kThreadHasRealAttachment would take it for part of the
        // HTML. A part without an entry in the paths gets a null local path.
        db_.execute(kSyncWriterInsertAttachment,
                    {{":accountID", accountID_},
                     {":id", stored.messageID},
                     {":attachmentID", std::move(attachmentID)},
                     {":filename", attachment.filename},
                     {":mimeType", attachment.mimeType},
                     {":size", attachment.size},
                     {":contentID", attachment.isInline ? attachment.contentID : std::nullopt},
                     {":localPath", path != stored.paths.end() ? std::optional(path->second) : std::nullopt}});
    }
    db_.execute(kMarkLoaded, message);

    // A body that brings no subject takes the thread's, so replacing the index row does not lose
    // it.
    std::optional<std::string> subject = stored.subject;
    if (!subject) subject = db_.fetchText(kThreadSubject, {{":accountID", accountID_}, {":threadID", target->threadID}});
    SearchIndexRow::replace(db_, SearchIndexRow{.rowid = target->rowid,
                                                .subject = std::move(subject),
                                                .sender = SearchIndexRow::senderText(decodeAddressColumn(target->from)),
                                                .body = body.text,
                                                .accountID = accountID_,
                                                .threadID = target->threadID,
                                                .messageID = stored.messageID});
    return std::move(target->threadID);
}

void SyncWriter::markBodies(const std::vector<std::string>& messageIDs, BodyState state) {
    const std::string text(rawValue(state));
    for (const std::string& id : messageIDs) {
        db_.execute(kMarkBody, {{":state", text}, {":accountID", accountID_}, {":id", id}});
    }
}

// Settles the flag from the attachment rows once they prove something. One real attachment is
// enough for true; false needs every body loaded. With 2 of 3 messages loaded and no real
// attachment, the flag stays as it was; with 3 of 3 it becomes false.
void SyncWriter::refreshAttachmentFlag(std::string_view threadID) {
    const SqlArguments thread{{":accountID", accountID_}, {":threadID", threadID}};
    const auto counts = db_.fetchOne(kThreadLoadCounts, thread, [](const Row& row) {
        return std::pair(row.int64(0), row.int64(1));
    });
    // A thread without messages counts as not loaded, as 0 equals 0 would otherwise pass and clear
    // the flag.
    const bool allLoaded = counts && counts->first > 0 && counts->second == counts->first;
    const bool hasAttachment = db_.fetchInt64(kThreadHasRealAttachment, thread).value_or(0) != 0;
    if (!allLoaded && !hasAttachment) return;
    MailThread::setHasAttachment(db_, accountID_, threadID, hasAttachment);
}

}  // namespace velmo
