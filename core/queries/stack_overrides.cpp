/*
 * Reads and changes the stack chosen for a thread or for a sender. Both setters follow one order:
 * read the old override, write or delete the row, re-stack the threads concerned, return the old
 * value. The Connection forms hold the logic, and the Store forms wrap a whole call in a single
 * read or write. Senders are keyed by normalised address, so reading and writing must normalise
 * alike.
 */
#include "core/queries/stack_overrides.hpp"

#include "core/queries/restacking.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/record_decoding_error.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kThreadOverride = R"sql(
SELECT stack FROM thread_stack_override WHERE account_id = :accountID AND thread_id = :threadID
)sql";
constexpr std::string_view kSenderOverride = R"sql(
SELECT stack FROM sender_override WHERE email = :email
)sql";
constexpr std::string_view kDeleteThreadOverride = R"sql(
DELETE FROM thread_stack_override WHERE account_id = :accountID AND thread_id = :threadID
)sql";
constexpr std::string_view kSenderOverrides = R"sql(
SELECT * FROM sender_override ORDER BY email
)sql";

// Separates a missing row, which gives no stack, from a stored text that is no stack, which
// throws. Treating the second as missing would hide a damaged row as if the user had made no
// choice. The table name goes into the error to show where the text was found.
std::optional<Stack> storedStack(std::optional<std::string> text, std::string_view table) {
    if (!text) return std::nullopt;
    if (const auto stack = fromRaw<Stack>(*text)) return stack;
    throw RecordDecodingError(std::string(table), "stack", "holds a text that names no case");
}

}  // namespace

std::optional<Stack> threadStackOverride(Connection& db, std::string_view accountID, std::string_view threadID) {
    return storedStack(db.fetchText(kThreadOverride, {{":accountID", accountID}, {":threadID", threadID}}),
                       ThreadStackOverride::tableName);
}

std::optional<Stack> senderStackOverride(Connection& db, std::string_view email) {
    // The lookup compares exact text, so the address must have the form under which
    // setSenderStackOverride stored it.
    return storedStack(db.fetchText(kSenderOverride, {{":email", normalizedEmail(email)}}),
                       SenderOverride::tableName);
}

std::optional<Stack> setThreadStackOverride(Connection& db, std::string_view accountID, std::string_view threadID,
                                            std::optional<Stack> stack, Timestamp updatedAt,
                                            const SystemLabels& labels) {
    // Must come before the write, which replaces or removes the value to be returned. An
    // undecodable stored stack throws here, before anything is changed.
    const std::optional<Stack> previous = threadStackOverride(db, accountID, threadID);
    if (stack) {
        MailRecords::upsert(db, ThreadStackOverride{.accountID = std::string(accountID),
                                                    .threadID = std::string(threadID),
                                                    .stack = *stack,
                                                    .updatedAt = updatedAt});
    } else {
        // Clearing an override that does not exist deletes no row, and the thread is still
        // re-stacked below.
        db.execute(kDeleteThreadOverride, {{":accountID", accountID}, {":threadID", threadID}});
    }
    // Skips the thread when the account row is missing.
    restackThread(db, accountID, threadID, labels);
    return previous;
}

std::optional<Stack> setSenderStackOverride(Connection& db, std::string_view email, std::optional<Stack> stack,
                                            Timestamp updatedAt, const SystemLabels& labels) {
    // Normalised once up front, so that the empty check, the row's key and the re-stacking work on
    // the same address.
    const std::string address = normalizedEmail(email);
    // Leaves before any write. The result is the same as for a sender that had no override, so a
    // caller cannot tell the two apart.
    if (address.empty()) return std::nullopt;
    const std::optional<Stack> previous = senderStackOverride(db, address);
    if (stack) {
        MailRecords::upsert(db, SenderOverride(address, *stack, updatedAt));
    } else {
        MailRecords::deleteByKey<SenderOverride>(db, {address});
    }
    // Runs after the row is written or deleted, in the same transaction, so that the threads are
    // placed by the new choice and not by the old one.
    restackSender(db, address, labels);
    return previous;
}

std::vector<SenderOverride> senderOverrides(Connection& db) {
    return MailRecords::fetchAll<SenderOverride>(db, kSenderOverrides);
}

asio::awaitable<std::optional<Stack>> setThreadStackOverride(Store& store, std::string accountID, std::string threadID,
                                                             std::optional<Stack> stack, Timestamp updatedAt,
                                                             SystemLabels labels) {
    // The references point at the coroutine's own parameters, which stay in its frame until the
    // awaited write has finished. Passing a Connection selects the overload that does the work, so
    // this does not call itself.
    const auto write = [&](Connection& db) {
        return setThreadStackOverride(db, accountID, threadID, stack, updatedAt, labels);
    };
    co_return co_await store.write(write);
}

asio::awaitable<std::optional<Stack>> setSenderStackOverride(Store& store, std::string email,
                                                             std::optional<Stack> stack, Timestamp updatedAt,
                                                             SystemLabels labels) {
    // Both the override and the re-stacked threads belong to this one write; splitting it would
    // let a reader see one without the other.
    const auto write = [&](Connection& db) { return setSenderStackOverride(db, email, stack, updatedAt, labels); };
    co_return co_await store.write(write);
}

asio::awaitable<std::optional<Stack>> threadStackOverride(Store& store, std::string accountID, std::string threadID) {
    // Named and kept in the frame across the await, as are the ids it refers to.
    const auto read = [&](Connection& db) { return threadStackOverride(db, accountID, threadID); };
    co_return co_await store.read(read);
}

asio::awaitable<std::vector<SenderOverride>> senderOverrides(Store& store) {
    co_return co_await store.read([](Connection& db) { return senderOverrides(db); });
}

}  // namespace velmo
