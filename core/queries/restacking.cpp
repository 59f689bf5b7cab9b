/*
 * Decides again which stack a stored thread belongs in, from what the database holds at that
 * moment. Each pass first collects its candidate threads, then hands them one by one to
 * restackThread, which gathers facts from the messages, adds the answers of StoreStackLookups,
 * lets StackRules choose and stores the result. The passes work on the caller's connection, so
 * whatever a decision depends on has to be written there before the pass starts. The coroutines at
 * the end run the same functions inside a store read or write.
 */
#include "core/queries/restacking.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "core/queries/stack_overrides.hpp"
#include "core/queries/thread_summaries.hpp"
#include "core/rules/inbox_labels.hpp"
#include "core/rules/inbox_rule.hpp"
#include "core/rules/message_facts.hpp"
#include "core/rules/stack_rules.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/stack_override.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/thread_protection.hpp"
#include "core/store/written_to_record.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kAccountEmail = R"sql(
SELECT email FROM account WHERE id = :accountID
)sql";
// Threads of all accounts, since a sender pass is not tied to one. Those without an account row
// are left out here, and restackThread would skip them anyway.
constexpr std::string_view kInboxThreads = R"sql(
SELECT account_id, id, participants FROM thread WHERE account_id IN (SELECT id FROM account) AND in_inbox = 1
)sql";
// The label ids travel as one JSON text that json_each unfolds, so a set of any size fits a single
// parameter. DISTINCT keeps a thread with two of the labels from being decided twice.
constexpr std::string_view kLabelThreads = R"sql(
SELECT DISTINCT thread_id FROM thread_label
WHERE account_id = :accountID AND label_id IN (SELECT value FROM json_each(:labelIDs))
)sql";
constexpr std::string_view kThreadMessageLabels = R"sql(
SELECT label_ids FROM message WHERE account_id = :accountID AND thread_id = :threadID
)sql";
// Must-see threads are left out in the query itself, so this pass cannot move one down.
constexpr std::string_view kQuietInboxThreads = R"sql(
SELECT id, participants FROM thread
WHERE account_id = :accountID AND in_inbox = 1 AND stack IN ('fyi', 'low')
)sql";
// Both answers have to be 1; a summary that asks for action but is not from a person is not
// selected.
constexpr std::string_view kLiftingSummaries = R"sql(
SELECT account_id, thread_id FROM thread_summary WHERE asks_action = 1 AND from_person = 1
)sql";

using ThreadKey = std::pair<std::string, std::string>;

std::optional<std::string> accountEmail(Connection& db, std::string_view accountID) {
    return db.fetchText(kAccountEmail, {{":accountID", accountID}});
}

// The "email" members of a participants text: a JSON array of objects; anything else, and members
// of any other shape, name nobody.
std::vector<std::string> participantEmails(const std::optional<std::string>& participants) {
    // For [{"email":"a@x"},{"name":"b"},7] the result is just a@x: the second entry has no email
    // and the third is no object.
    std::vector<std::string> emails;
    if (!participants) return emails;
    // The false turns parse exceptions off: broken JSON gives a discarded value, which is_array()
    // rejects. With exceptions on, one malformed row would end the whole pass.
    const nlohmann::json list = nlohmann::json::parse(*participants, nullptr, false);
    if (!list.is_array()) return emails;
    for (const nlohmann::json& entry : list) {
        if (!entry.is_object()) continue;
        const auto email = entry.find("email");
        if (email != entry.end() && email->is_string()) emails.push_back(email->get<std::string>());
    }
    return emails;
}

// Counts the threads that moved, not those looked at. A pair listed twice adds at most one,
// because by the second time its stack is already in place.
int restackEach(Connection& db, const std::vector<ThreadKey>& threads, const SystemLabels& labels) {
    int changed = 0;
    for (const auto& [accountID, threadID] : threads) {
        if (restackThread(db, accountID, threadID, labels)) ++changed;
    }
    return changed;
}

// Re-derives the in-inbox flag from the labels of the thread's messages; a list that is NULL or
// not an array of texts counts as empty, and a thread without messages keeps its flag.
void rederiveInInbox(Connection& db, std::string_view accountID, const std::string& threadID,
                     const InboxLabels& inboxLabels, const SystemLabels& labels) {
    // One entry per message, even when its labels cannot be read. That keeps a thread whose
    // messages have no labels, which is judged, apart from a thread without messages, which is
    // left alone.
    std::vector<std::vector<std::string>> labelLists;
    db.forEachRow(kThreadMessageLabels, {{":accountID", accountID}, {":threadID", threadID}}, [&](const Row& row) {
        labelLists.push_back(decodeStringListColumn(row.optionalText(0)).value_or(std::vector<std::string>{}));
    });
    if (labelLists.empty()) return;
    const bool inInbox = InboxRule::isInInbox(labelLists, labels.inbox, labels.trash, inboxLabels);
    MailThread::setInInbox(db, accountID, threadID, inInbox);
}

}  // namespace

std::optional<Stack> StoreStackLookups::threadStackOverride(std::string_view threadID) {
    // The velmo:: is needed here and in the members below: inside the class the bare name finds
    // the member, which hides the free function of the same name.
    return velmo::threadStackOverride(db_, accountID_, threadID);
}

std::optional<Stack> StoreStackLookups::senderStackOverride(std::string_view email) {
    return velmo::senderStackOverride(db_, email);
}

bool StoreStackLookups::hasWrittenTo(std::string_view email) { return velmo::hasWrittenTo(db_, email); }

std::optional<OnDeviceSignals> StoreStackLookups::onDeviceSignals(std::string_view threadID) {
    return velmo::onDeviceSignals(db_, accountID_, threadID);
}

bool StoreStackLookups::awaitsReply(std::string_view threadID) {
    return FollowUpRecord::awaitsReply(db_, accountID_, threadID);
}

// Merges the messages into one view of the thread: the label ids are the union over the messages,
// and one list message makes the whole thread list mail. Messages labelled {INBOX} and {INBOX,
// CATEGORY_PROMOTIONS} give both ids once each.
std::optional<StackFacts> stackFacts(Connection& db, std::string_view accountID, std::string_view threadID,
                                     std::string_view accountEmail, const SystemLabels& labels) {
    const std::vector<Message> messages = Message::fetchThreadMessages(db, accountID, threadID);
    if (messages.empty()) return std::nullopt;
    std::vector<MessageFacts> facts;
    facts.reserve(messages.size());
    std::set<std::string> labelIDs;
    bool isListMail = false;
    for (const Message& message : messages) {
        facts.push_back(MessageFacts::of(message));
        labelIDs.insert(message.labelIDs.begin(), message.labelIDs.end());
        // Reads the facts pushed just above, so it has to stay after the push_back.
        isListMail = isListMail || facts.back().isListMail;
    }
    // Read afresh for each thread, so a label's stack changed earlier in the same transaction
    // already counts.
    const InboxLabels inboxLabels{InboxLabelRecord::stacks(db, accountID)};
    return StackFacts::fromMessages(facts, accountEmail, labels, labelIDs, isListMail, inboxLabels);
}

bool hasWrittenTo(Connection& db, std::string_view email) { return isWrittenTo(db, normalizedEmail(email)); }

// False covers three cases the caller cannot tell apart: the account row is missing, nothing can
// place the thread, or it already is where it belongs.
bool restackThread(Connection& db, std::string_view accountID, std::string_view threadID,
                   const SystemLabels& labels) {
    const auto email = accountEmail(db, accountID);
    if (!email) return false;
    // Uses the same connection as the messages, so facts and lookups see the same state, including
    // writes not yet committed.
    StoreStackLookups lookups(db, std::string(accountID));
    std::optional<Stack> stack;
    if (const auto facts = stackFacts(db, accountID, threadID, *email, labels)) {
        stack = StackRules::stack(StackRules::gatherSignals(*facts, threadID, lookups));
    } else {
        // Without messages only the user's choice for the thread can place it.
        stack = lookups.threadStackOverride(threadID);
        // Leaves the stored stack as it is rather than putting a default in its place.
        if (!stack) return false;
    }
    return MailThread::setStack(db, accountID, threadID, *stack);
}

int restackSender(Connection& db, std::string_view email, const SystemLabels& labels) {
    const std::string address = normalizedEmail(email);
    // An empty text is found in every string, so going on would select each inbox thread that has
    // participants.
    if (address.empty()) return 0;
    // SQLite's lower() folds A to Z only, so the participants are lowercased here, in full
    // Unicode, as the address was.
    std::vector<ThreadKey> threads;
    db.forEachRow(kInboxThreads, {}, [&](const Row& row) {
        const auto participants = row.optionalText(2);
        if (participants && lowercased(*participants).find(address) != std::string::npos) {
            threads.emplace_back(row.text(0), row.text(1));
        }
    });
    return restackEach(db, threads, labels);
}

int restackWrittenTo(Connection& db, std::string_view accountID, const SystemLabels& labels) {
    // The rows are copied out first, so the lookups and writes below do not run while the query on
    // the thread table is still being stepped.
    std::vector<std::pair<std::string, std::optional<std::string>>> candidates;
    db.forEachRow(kQuietInboxThreads, {{":accountID", accountID}},
                  [&](const Row& row) { candidates.emplace_back(row.text(0), row.optionalText(1)); });
    std::vector<ThreadKey> threads;
    for (const auto& [threadID, participants] : candidates) {
        for (const std::string& participant : participantEmails(participants)) {
            if (isWrittenTo(db, lowercased(participant))) {
                threads.emplace_back(std::string(accountID), threadID);
                // One matching participant is enough; without the break a thread with two would be
                // listed twice.
                break;
            }
        }
    }
    return restackEach(db, threads, labels);
}

void restackInboxLabels(Connection& db, std::string_view accountID, const std::set<std::string>& labelIDs,
                        const SystemLabels& labels) {
    // No labels select no threads, so the reads below are spared.
    if (labelIDs.empty()) return;
    const InboxLabels inboxLabels{InboxLabelRecord::stacks(db, accountID)};
    // Loaded once for the account and then looked up per thread.
    const ThreadProtections protections = ThreadProtection::load(db, accountID, labels);
    const std::string labelList = encodeStringListColumn(std::vector<std::string>(labelIDs.begin(), labelIDs.end()));
    std::vector<std::string> threadIDs;
    // The ids are gathered before the loop starts changing thread rows.
    db.forEachRow(kLabelThreads, {{":accountID", accountID}, {":labelIDs", labelList}},
                  [&threadIDs](const Row& row) { threadIDs.push_back(row.text(0)); });
    for (const std::string& threadID : threadIDs) {
        // A pending action owns the in-inbox state until it reaches the server; the stack is still
        // decided again.
        const auto protection = protections.find(threadID);
        // Only the inbox part of a protection holds the flag back; a thread protected for another
        // reason still has it derived again.
        if (protection == protections.end() || !protection->second.inbox) {
            rederiveInInbox(db, accountID, threadID, inboxLabels, labels);
        }
        // Runs for protected threads too, and the result is dropped because this pass reports no
        // count.
        restackThread(db, accountID, threadID, labels);
    }
}

void setInboxLabelStacks(Connection& db, std::string_view accountID,
                         const std::map<std::string, std::optional<Stack>>& changes, const SystemLabels& labels) {
    if (changes.empty()) return;
    std::set<std::string> labelIDs;
    for (const auto& [labelID, stack] : changes) {
        // The records are written before any thread is decided, because restackInboxLabels and
        // stackFacts read the label stacks back from the database.
        InboxLabelRecord::setStack(db, accountID, labelID, stack);
        // Labels that lose their stack are collected as well, since their threads may have to move
        // out again.
        labelIDs.insert(labelID);
    }
    restackInboxLabels(db, accountID, labelIDs, labels);
}

// The order of the three steps matters. After the delete the query would find nothing to restack,
// and restacking before it would still see the old answers and leave the threads lifted.
void forgetOnDeviceAnswers(Connection& db, const SystemLabels& labels) {
    std::vector<ThreadKey> lifted;
    db.forEachRow(kLiftingSummaries, {}, [&](const Row& row) { lifted.emplace_back(row.text(0), row.text(1)); });
    ThreadSummaryRecord::deleteAll(db);
    restackEach(db, lifted, labels);
}

// Takes the same path as restackThread up to the signals and stops before StackRules::stack, so it
// needs no write.
std::optional<ThreadSignals> threadSignals(Connection& db, std::string_view accountID, std::string_view threadID,
                                           const SystemLabels& labels) {
    const auto email = accountEmail(db, accountID);
    if (!email) return std::nullopt;
    const auto facts = stackFacts(db, accountID, threadID, *email, labels);
    if (!facts) return std::nullopt;
    StoreStackLookups lookups(db, std::string(accountID));
    return StackRules::gatherSignals(*facts, threadID, lookups);
}

std::optional<std::string> threadSender(Connection& db, std::string_view accountID, std::string_view threadID,
                                        const SystemLabels& labels) {
    const auto email = accountEmail(db, accountID);
    if (!email) return std::nullopt;
    auto facts = stackFacts(db, accountID, threadID, *email, labels);
    if (!facts) return std::nullopt;
    // The facts are a local about to end, hence not const: the sender is moved out rather than
    // copied.
    return std::move(facts->sender);
}

// The parameters are taken by value because a coroutine can outlive the call that started it. The
// store is held by reference and has to live until the result is there.
asio::awaitable<int> restackThreads(Store& store, std::vector<std::pair<std::string, std::string>> threads,
                                    SystemLabels labels) {
    // Capturing by reference is sound because the parameters live in the coroutine's frame, which
    // stays suspended until the store has run the lambda.
    const auto write = [&](Connection& db) { return restackEach(db, threads, labels); };
    co_return co_await store.write(write);
}

asio::awaitable<std::optional<ThreadSignals>> threadSignals(Store& store, std::string accountID, std::string threadID,
                                                            SystemLabels labels) {
    // The call resolves to the overload taking a Connection, not to this coroutine, as db is the
    // first argument.
    const auto read = [&](Connection& db) { return threadSignals(db, accountID, threadID, labels); };
    co_return co_await store.read(read);
}

asio::awaitable<std::optional<std::string>> threadSender(Store& store, std::string accountID, std::string threadID,
                                                         SystemLabels labels) {
    const auto read = [&](Connection& db) { return threadSender(db, accountID, threadID, labels); };
    co_return co_await store.read(read);
}

// A map of one entry through setInboxStacks, so one label and many follow the same path.
asio::awaitable<void> setInboxStack(Store& store, std::optional<Stack> stack, std::string labelID,
                                    std::string accountID, SystemLabels labels) {
    std::map<std::string, std::optional<Stack>> changes;
    changes.emplace(std::move(labelID), stack);
    co_await setInboxStacks(store, std::move(changes), std::move(accountID), std::move(labels));
}

asio::awaitable<void> setInboxStacks(Store& store, std::map<std::string, std::optional<Stack>> changes,
                                     std::string accountID, SystemLabels labels) {
    // Label records and the threads they affect change in the same write, so a failure leaves
    // neither half done.
    const auto write = [&](Connection& db) { setInboxLabelStacks(db, accountID, changes, labels); };
    co_await store.write(write);
}

}  // namespace velmo
