/*
 * Decides whether a stored summary still applies by comparing its message id with the thread's
 * newest message at read time. No flag marks a row as stale, so a new message outdates the summary
 * without any write to it. The connection form of onDeviceSignals selects just the answer columns,
 * while the store form goes through currentSummary and the whole record; both must keep the same
 * conditions.
 */
#include "core/queries/thread_summaries.hpp"

#include "core/store/mail_records.hpp"
#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The id breaks ties between equal dates, so the newest message is the same on each call.
constexpr std::string_view kNewestMessage = R"sql(
SELECT id FROM message WHERE account_id = :accountID AND thread_id = :threadID ORDER BY date DESC, id DESC LIMIT 1
)sql";
constexpr std::string_view kAnswers = R"sql(
SELECT message_id, asks_action, is_receipt, from_person FROM thread_summary
WHERE account_id = :accountID AND thread_id = :threadID
)sql";

// The answers stay optional because a NULL column means not answered, which differs from a stored
// 0 meaning no.
struct StoredAnswers {
    std::string messageID;
    std::optional<std::int64_t> asksForAction, isReceipt, isFromPerson;
};

}  // namespace

std::optional<std::string> newestMessageID(Connection& db, std::string_view accountID, std::string_view threadID) {
    return db.fetchText(kNewestMessage, {{":accountID", accountID}, {":threadID", threadID}});
}

std::optional<ThreadSummaryRecord> currentSummary(Connection& db, std::string_view accountID,
                                                  std::string_view threadID) {
    auto record = MailRecords::fetchByKey<ThreadSummaryRecord>(db, {std::string(accountID), std::string(threadID)});
    // A thread without messages gives an empty optional, which is unequal to any id, so it needs
    // no check of its own.
    if (!record || newestMessageID(db, accountID, threadID) != record->messageID) return std::nullopt;
    return record;
}

std::optional<OnDeviceSignals> onDeviceSignals(Connection& db, std::string_view accountID, std::string_view threadID) {
    const auto stored = db.fetchOne(kAnswers, {{":accountID", accountID}, {":threadID", threadID}}, [](const Row& row) {
        return StoredAnswers{row.text(0), row.optionalInt64(1), row.optionalInt64(2), row.optionalInt64(3)};
    });
    // Tested before the lookup of the newest message, which saves that query when an answer is
    // missing.
    if (!stored || !stored->asksForAction || !stored->isReceipt || !stored->isFromPerson) return std::nullopt;
    if (newestMessageID(db, accountID, threadID) != stored->messageID) return std::nullopt;
    return OnDeviceSignals{.asksForAction = *stored->asksForAction != 0,
                           .isReceipt = *stored->isReceipt != 0,
                           .isFromPerson = *stored->isFromPerson != 0};
}

asio::awaitable<std::optional<OnDeviceSignals>> onDeviceSignals(Store& store, std::string accountID,
                                                                std::string threadID) {
    // Capturing by reference works because the parameters are taken by value and live in the
    // coroutine frame until the awaited read is done.
    const auto read = [&accountID, &threadID](Connection& db) -> std::optional<OnDeviceSignals> {
        const auto summary = currentSummary(db, accountID, threadID);
        if (!summary) return std::nullopt;
        return summary->signals();
    };
    co_return co_await store.read(read);
}

}  // namespace velmo
