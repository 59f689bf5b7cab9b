#include "core/practice/practice_change_token.hpp"

#include <string_view>

#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kPracticeActionsToken =
    "SELECT COUNT(*), SUM(attempts), SUM(state = 'queued'), SUM(state = 'running'),\n"
    "       SUM(state = 'failed'), MAX(rowid) FROM pending_action";
constexpr std::string_view kPracticeThreadsToken = "SELECT COUNT(*), SUM(in_inbox), SUM(is_unread) FROM thread";
constexpr std::string_view kPracticeLabelsToken = "SELECT COUNT(*) FROM thread_label";
constexpr std::string_view kPracticeWakesToken = "SELECT COUNT(*), SUM(wake_at) FROM snooze";
constexpr std::string_view kPracticeMessagesToken = "SELECT COUNT(*) FROM message";

// The first row of the statement, NULL read as 0; none for a statement without rows.
std::vector<std::int64_t> firstRowOfInt64s(Connection& db, std::string_view sql) {
    std::vector<std::int64_t> values;
    bool first = true;
    db.forEachRow(sql, {}, [&values, &first](const Row& row) {
        if (!first) return;
        first = false;
        for (int i = 0; i < row.columnCount(); ++i) values.push_back(row.isNull(i) ? 0 : row.int64(i));
    });
    return values;
}

}  // namespace

PracticeChangeToken PracticeChangeToken::read(Connection& db) {
    PracticeChangeToken token;
    token.actions = firstRowOfInt64s(db, kPracticeActionsToken);
    token.threads = firstRowOfInt64s(db, kPracticeThreadsToken);
    token.labels = db.fetchInt64(kPracticeLabelsToken).value_or(0);
    token.wakes = firstRowOfInt64s(db, kPracticeWakesToken);
    token.messages = db.fetchInt64(kPracticeMessagesToken).value_or(0);
    return token;
}

AsyncStream<PracticeChangeToken> observePracticeChangeTokens(const Store& store) {
    return store.observeReads<PracticeChangeToken>([](Connection& db) { return PracticeChangeToken::read(db); });
}

}  // namespace velmo
