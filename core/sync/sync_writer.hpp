#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/inbox_labels.hpp"
#include "core/store/body_state.hpp"
#include "core/store/search_index_row.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/stack.hpp"
#include "core/store/thread_protection.hpp"
#include "core/sync/change_set.hpp"
#include "core/sync/mailbox_traits.hpp"

namespace velmo {

class Connection;
struct MailThread;
struct MessageFacts;
struct RemoteLabel;
struct RemoteMessage;
struct RemoteThread;
struct StackFacts;
struct StoredBody;

// What one sync batch wrote; the engine logs it.
struct SyncStats {
    std::int64_t threadsWritten = 0;
    std::int64_t threadsDeleted = 0;
    std::int64_t threadsStale = 0;  // fetched copies older than the stored thread, not written
    std::int64_t messagesWritten = 0;
    std::int64_t messagesDeleted = 0;
    std::int64_t labelChanges = 0;

    // Field by field, for the counts of several writes.
    SyncStats& operator+=(const SyncStats& more) noexcept {
        threadsWritten += more.threadsWritten;
        threadsDeleted += more.threadsDeleted;
        threadsStale += more.threadsStale;
        messagesWritten += more.messagesWritten;
        messagesDeleted += more.messagesDeleted;
        labelChanges += more.labelChanges;
        return *this;
    }

    bool operator==(const SyncStats&) const = default;
};

struct SyncWriteResult {
    SyncStats stats{};
    // Threads written with a locally changed value kept; the engine decides them again later.
    std::set<std::string> protectedThreadIDs{};
    // In deletion order; the engine deletes their downloaded attachment files after the commit.
    std::vector<std::string> deletedMessageIDs{};
    // An address was newly added to `written_to`.
    bool learnedCorrespondent = false;

    bool operator==(const SyncWriteResult&) const = default;
};

// Turns what the sync engine fetched into rows of the mail database: messages with their
// full-text rows, threads with their stack, labels and spaces, and the addresses the user wrote
// to. Made per batch inside the batch's write transaction and used by that batch alone; every
// statement runs on `db`, and any error thrown leaves the caller's transaction to roll the whole
// batch back.
//
// Two rules shape it. A thread with a local action still pending keeps its locally changed inbox
// flag, unread flag and label membership, and is reported so the engine decides it again later.
// A fetched copy older than the stored thread (by its change marker) never overwrites it. An
// action carried to Gmail after the batch's answers were asked for protects the same way, and its
// thread's history id is forgotten so that the next pass fetches the thread whole: those answers
// may still show the thread from before the action.
//
// The full-text rows of the messages a batch writes are held and written together, before any
// other statement of the writer that reads or deletes them, before `db()` is handed out, and at
// the latest when the writer goes: every statement that fires a trigger opens a statement
// savepoint, where each full-text table writes out what it holds, so rows written a thread at a
// time made a segment per thread and table, and merging those cost the writer most of its time.
class SyncWriter {
public:
    struct ExistingThread {
        std::optional<std::string> subject{};
        std::optional<std::string> snippet{};
        bool hasAttachment = false;
        std::optional<std::string> historyID{};
        bool inInbox = false;
        bool isUnread = false;

        bool operator==(const ExistingThread&) const = default;
    };

    enum class ThreadOutcome { written, stale, gone };

    SyncWriter(Connection& db, std::string accountID, std::string accountEmail, MailboxTraits traits,
               ThreadProtections protections, InboxLabels inboxLabels, ThreadProtections carried = {});
    SyncWriter(SyncWriter&& other) noexcept;
    SyncWriter& operator=(SyncWriter&&) = delete;
    // Writes the full-text rows still held, in the batch's transaction, which is still open: a
    // failure to write them throws, and rolls the batch back like any other of its statements.
    ~SyncWriter() noexcept(false);

    // The writer of one batch as the engine makes it: the account's pending-action protections and
    // inbox-label stacks are read now, inside the batch's transaction, and kept for the batch.
    // `askedSince`, when the batch's answers were first asked for: actions carried from then on
    // protect too.
    [[nodiscard]] static SyncWriter make(Connection& db, std::string accountID, std::string accountEmail,
                                         MailboxTraits traits, std::optional<Timestamp> askedSince = std::nullopt);

    [[nodiscard]] const SyncWriteResult& result() const noexcept { return result_; }
    // The pending local actions' protections, read when the writer was made.
    [[nodiscard]] const ThreadProtections& protections() const noexcept { return protections_; }
    // Counts a fetched copy the caller left unwritten because the stored thread is newer.
    void countStaleThread() noexcept { ++result_.stats.threadsStale; }
    // The batch's transaction, for the statements of the batch that are not the writer's own;
    // the full-text rows held so far are written first, so those statements see them.
    [[nodiscard]] Connection& db();
    // Writes the full-text rows held so far.
    void writeHeldIndexRows();

    // None when the thread has no row.
    [[nodiscard]] std::optional<ExistingThread> existingThread(std::string_view threadID);

    // Upserts the message (a stored body state stays), adds its full-text row when it has none,
    // and learns the recipients of the user's sent mail.
    void writeMessage(const RemoteMessage& message);

    // A fetched thread: skipped when older than the stored one; a partial fetch adds its messages
    // to what is stored; a complete fetch replaces the stored messages, or deletes the thread when
    // it has none left.
    ThreadOutcome writeThread(const RemoteThread& thread);

    // The thread row from its stored messages; `messages` are fetched copies already written, and
    // `marker` the newest change marker known for the thread. A thread without stored messages is
    // deleted.
    void rebuildThread(std::string_view threadID, const std::vector<RemoteMessage>& messages,
                       const std::optional<std::string>& marker);

    // Writes the thread row, its label rows and its spaces, keeping what a pending local action
    // protects.
    void saveThread(const MailThread& thread, std::set<std::string> labelIDs,
                    const std::optional<ExistingThread>& existing);

    // The one stack decision: a fired reminder, overrides, inbox labels, on-device answers, then
    // the rule table, with lookups inside this batch's transaction.
    [[nodiscard]] Stack decideStack(const StackFacts& facts, std::string_view threadID);

    // Each stored message with its full-text row, body and attachment rows; unknown ids count
    // nothing.
    void deleteMessages(const std::vector<std::string>& messageIDs);
    void deleteThread(std::string_view threadID);

    // Applies the changes in order to the message's label ids; a message moved into a label whose
    // mail is never stored is deleted instead. Returns the message's thread id for the caller to
    // rebuild, none when the message is not stored.
    std::optional<std::string> applyLabelChanges(std::string_view messageID,
                                                 const std::vector<ChangeSet::LabelChange>& changes);

    // Mirrors the account's whole label list, in the provider's order, into its `label` rows; a
    // stored label the list lacks loses its row and its inbox-label row. Labels the user is renaming
    // or deleting locally keep that change while the action waits. A user label named "Spaces/..."
    // has the space role, one named exactly "Snoozed" the snoozed role. When the names changed,
    // space membership is recomputed, since label rules match names.
    void writeLabels(const std::vector<RemoteLabel>& labels);

    // Stores a loaded body: its text and HTML, its attachment rows (replacing the old ones), the
    // loaded state and the message's full-text row with the body's plain text. Returns the
    // message's thread id; none, and nothing written, when the account has no such message.
    std::optional<std::string> storeBody(const StoredBody& stored);

    // Sets the body state of each listed message that is not loaded; a loaded body stays loaded.
    void markBodies(const std::vector<std::string>& messageIDs, BodyState state);

    // Once every message of the thread is loaded its stored attachments decide the flag; before
    // that they can only set it, as unloaded messages may hold attachments only the hint knows of.
    void refreshAttachmentFlag(std::string_view threadID);

    // After the batch: when it taught a new correspondent and the account's backfill is done,
    // the quiet inbox threads with a known correspondent are decided again.
    void restackIfLearned();

    // Threads whose change could not be applied from the history (thread id to the change's
    // marker): a stored thread whose history id is absent or older loses it, so that only a
    // complete fetch gives it one again. Returns those threads' ids, in key order.
    std::vector<std::string> forgetHistory(const std::map<std::string, std::string>& markers);
    // Threads passed over after failing again and again: whatever copy is stored loses its
    // history id, so that the next change pass fetches it whole.
    void forgetHistoryOf(const std::vector<std::string>& threadIDs);

    // Ends a delta batch on the account row: the history id moves to the batch's only when that
    // is newer (or none is stored), and the account is idle without error.
    void finishDelta(const std::optional<std::string>& historyID);

private:
    struct Assembly;
    void assemble(std::string_view threadID, const std::vector<MessageFacts>& facts, Assembly values,
                  const std::optional<ExistingThread>& existing);
    // The message's row and the correspondents it teaches, without its full-text row; its rowid.
    std::optional<std::int64_t> writeMessageRow(const RemoteMessage& message);
    void indexMessage(std::int64_t rowid, const RemoteMessage& message);
    std::set<std::string> protectedLabels(std::string_view threadID, const ThreadProtection& protection,
                                          const std::set<std::string>& labelIDs) const;
    const SpaceMembership::Catalog& spaces();

    Connection& db_;
    // The exceptions in flight when the writer was made: more when it goes means it goes with
    // one, whose transaction rolls back.
    int uncaughtExceptions_;
    std::string accountID_;
    std::string accountEmail_;
    MailboxTraits traits_;
    ThreadProtections protections_;
    InboxLabels inboxLabels_;
    ThreadProtections carried_;
    SyncWriteResult result_{};
    std::optional<SpaceMembership::Catalog> spaces_{};
    // The full-text rows not yet written, in the order they were asked for.
    std::vector<SearchIndexRow> heldIndexRows_{};
};

}  // namespace velmo
