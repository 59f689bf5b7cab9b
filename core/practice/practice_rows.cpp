#include "core/practice/practice_rows.hpp"

#include <stdexcept>
#include <string_view>

#include "core/store/mail_records.hpp"
#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kPracticeThreadLabels = "SELECT account_id, thread_id, label_id FROM thread_label";
constexpr std::string_view kPracticeWakeTimes = "SELECT account_id, thread_id, wake_at FROM snooze";
constexpr std::string_view kPracticeSentMessages =
    "SELECT * FROM message WHERE id LIKE 'sent-%' ORDER BY date ASC, rowid ASC";
constexpr std::string_view kPracticeThreads = "SELECT * FROM thread ORDER BY rowid";

// Earlier practice rows of a handed-in store, by table; accounts, labels and bodies stay.
constexpr std::string_view kClearPracticeRows[] = {
    "DELETE FROM thread WHERE id LIKE 'thread-%'",
    "DELETE FROM thread_label WHERE thread_id LIKE 'thread-%'",
    "DELETE FROM snooze WHERE thread_id LIKE 'thread-%'",
    "DELETE FROM pending_action WHERE thread_id LIKE 'thread-%'",
    "DELETE FROM message WHERE thread_id LIKE 'thread-%'",
};

}  // namespace

PracticeRows PracticeRows::read(Connection& db) {
    PracticeRows rows;
    db.forEachRow(kPracticeThreadLabels, {}, [&rows](const Row& row) {
        rows.threadLabels[ThreadRef{row.text(0), row.text(1)}].insert(row.text(2));
    });
    db.forEachRow(kPracticeWakeTimes, {}, [&rows](const Row& row) {
        rows.wakes[ThreadRef{row.text(0), row.text(1)}] = Timestamp{row.int64(2)};
    });
    rows.sent = MailRecords::fetchAll<Message>(db, kPracticeSentMessages);
    rows.threads = MailRecords::fetchAll<MailThread>(db, kPracticeThreads);
    return rows;
}

asio::awaitable<void> PracticeRows::clearEarlier(Store& store) {
    const bool isPrivate = co_await store.read([](Connection& db) { return db.path() == ":memory:"; });
    if (!isPrivate) throw std::invalid_argument("the practice mailbox works only on a private in-memory store");
    co_await store.write([](Connection& db) {
        for (const std::string_view statement : kClearPracticeRows) db.execute(statement);
    });
}

}  // namespace velmo
