/*
 * Lists a space's inbox threads of one stack, newest first. The membership rows decide which
 * threads match and in what order, and the thread table supplies the full rows. The one-time read
 * and the observation both go through fetchThreads.
 */
#include "core/queries/space_inbox_query.hpp"

#include <string_view>

#include "core/store/mail_records.hpp"
#include "core/store/store.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// CROSS JOIN keeps SQLite from reordering the join: it walks thread_space_inbox, which matches
// the filter and the order, and looks each thread up by its primary key.
constexpr std::string_view kSpaceThreads = R"sql(
SELECT thread.* FROM thread_space
CROSS JOIN thread ON thread.account_id = thread_space.account_id
                 AND thread.id = thread_space.thread_id
WHERE thread_space.space_id = :spaceID AND thread_space.in_inbox = 1 AND thread_space.stack = :stack
ORDER BY thread_space.last_date DESC)sql";

// Starts with a space because it is appended directly to the statement above, which ends at DESC
// without a line break.
constexpr std::string_view kSpaceInboxQueryLimit = " LIMIT :limit";

}  // namespace

std::vector<MailThread> SpaceInboxQuery::fetchThreads(Connection& db) const {
    SqlArguments arguments{{":spaceID", spaceID}, {":stack", rawValue(stack)}};
    // Without a limit the statement has no :limit parameter, so the argument is added only after
    // this return. A limit of 0 is present and gives an empty list.
    if (!limit) return MailRecords::fetchAll<MailThread>(db, kSpaceThreads, arguments);
    arguments.emplace_back(":limit", *limit);
    return MailRecords::fetchAll<MailThread>(db, std::string(kSpaceThreads) + std::string(kSpaceInboxQueryLimit), arguments);
}

asio::awaitable<std::vector<MailThread>> spaceThreads(Store& store, SpaceInboxQuery query) {
    // Capturing by reference works because the query is a parameter held in the coroutine's frame,
    // which lasts until the awaited read is done.
    co_return co_await store.read([&query](Connection& db) { return query.fetchThreads(db); });
}

AsyncStream<std::vector<MailThread>> observeSpaceThreads(const Store& store, SpaceInboxQuery query) {
    // The closure must own the query: the stream runs it again after later commits, when this
    // function has long returned.
    return store.observeReads<std::vector<MailThread>>(
        [query = std::move(query)](Connection& db) { return query.fetchThreads(db); });
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceInboxQuery>::operator()(const velmo::SpaceInboxQuery& query) const noexcept {
    return velmo::hashFields(query.spaceID, velmo::rawValue(query.stack), query.limit);
}
