#include "core/queries/inbox_query.hpp"

#include <string_view>

#include "core/store/mail_records.hpp"
#include "core/store/store.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The account condition with its arguments. Absent ids read the account table, so threads of an
// account that is gone are never included; given ids become one numbered parameter each, so no id
// text ever enters the SQL.
struct AccountFilter {
    std::string condition;
    SqlArguments arguments;
    std::vector<std::string> names;  // the arguments' parameter names live here
};

AccountFilter accountFilter(const std::optional<std::vector<std::string>>& accountIDs) {
    AccountFilter filter;
    if (!accountIDs) {
        filter.condition = "account_id IN (SELECT id FROM account)";
        return filter;
    }
    filter.names.reserve(accountIDs->size());
    for (std::size_t i = 0; i < accountIDs->size(); ++i) filter.names.push_back(":account" + std::to_string(i));
    filter.condition = "account_id IN (";
    for (std::size_t i = 0; i < accountIDs->size(); ++i) {
        if (i > 0) filter.condition += ", ";
        filter.condition += filter.names[i];
        filter.arguments.emplace_back(filter.names[i], (*accountIDs)[i]);
    }
    filter.condition += ")";
    return filter;
}

}  // namespace

std::vector<MailThread> InboxQuery::fetch(Connection& db) const {
    if (accountIDs && accountIDs->empty()) return {};
    AccountFilter filter = accountFilter(accountIDs);
    std::string sql = "SELECT * FROM thread\nWHERE " + filter.condition +
                      " AND in_inbox = 1 AND stack = :stack\nORDER BY last_date DESC";
    filter.arguments.emplace_back(":stack", rawValue(stack));
    if (limit) {
        sql += " LIMIT :limit";
        filter.arguments.emplace_back(":limit", *limit);
    }
    return MailRecords::fetchAll<MailThread>(db, sql, filter.arguments);
}

StackCounts InboxQuery::stackCounts(Connection& db, const std::optional<std::vector<std::string>>& accountIDs) {
    StackCounts counts{{Stack::mustSee, 0}, {Stack::fyi, 0}, {Stack::low, 0}};
    const AccountFilter filter = accountFilter(accountIDs);
    // The index is named because without statistics SQLite would rather look up each account's
    // rows in thread_inbox and sort them all for the grouping; this one holds only inbox rows, in
    // stack order. An empty id list matches nothing, and SQLite finds no plan that uses an index
    // for it, so that statement goes without.
    const bool matchesNothing = accountIDs && accountIDs->empty();
    const std::string sql = std::string("SELECT stack, COUNT(*) FROM thread") +
                            (matchesNothing ? "" : " INDEXED BY thread_inbox_stack_date") + "\nWHERE " +
                            filter.condition + " AND in_inbox = 1\nGROUP BY stack";
    db.forEachRow(sql, filter.arguments, [&counts](const Row& row) {
        if (const auto stack = fromRaw<Stack>(row.text(0))) counts[*stack] = row.int64(1);
    });
    return counts;
}

asio::awaitable<std::vector<MailThread>> inboxThreads(Store& store, InboxQuery query) {
    co_return co_await store.read([&query](Connection& db) { return query.fetch(db); });
}

asio::awaitable<StackCounts> inboxStackCounts(Store& store, std::optional<std::vector<std::string>> accountIDs) {
    co_return co_await store.read(
        [&accountIDs](Connection& db) { return InboxQuery::stackCounts(db, accountIDs); });
}

AsyncStream<std::vector<MailThread>> observeInboxThreads(const Store& store, InboxQuery query) {
    return store.observeReads<std::vector<MailThread>>(
        [query = std::move(query)](Connection& db) { return query.fetch(db); });
}

AsyncStream<StackCounts> observeInboxStackCounts(const Store& store,
                                                 std::optional<std::vector<std::string>> accountIDs) {
    return store.observeReads<StackCounts>(
        [accountIDs = std::move(accountIDs)](Connection& db) { return InboxQuery::stackCounts(db, accountIDs); });
}

}  // namespace velmo

std::size_t std::hash<velmo::InboxQuery>::operator()(const velmo::InboxQuery& query) const noexcept {
    return velmo::hashFields(query.stack, query.accountIDs, query.limit);
}
