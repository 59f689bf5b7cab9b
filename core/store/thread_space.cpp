#include "core/store/thread_space.hpp"

#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using ThreadSpaceKey = ThreadSpace::CodingKeys;

constexpr std::string_view kSpacesOfThread = R"sql(
SELECT space.id FROM thread_space JOIN space ON space.id = thread_space.space_id
WHERE thread_space.account_id = :accountID AND thread_space.thread_id = :threadID
ORDER BY space.sort_order, space.name, space.id
)sql";

}  // namespace

RecordRow ThreadSpace::toRow() const {
    using detail::columnValue;
    return detail::rowOf<ThreadSpaceKey>(std::array<SqlValue, 7>{columnValue(accountID), columnValue(threadID), columnValue(spaceID),
                                                    columnValue(inInbox), columnValue(stack), columnValue(lastDate),
                                                    columnValue(isUnread)});
}

std::vector<std::string> ThreadSpace::spaceIDs(Connection& db, std::string_view accountID, std::string_view threadID) {
    return db.fetchAll(kSpacesOfThread, {{":accountID", accountID}, {":threadID", threadID}},
                       [](const Row& row) { return row.text(0); });
}

ThreadSpace ThreadSpace::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return ThreadSpace{.accountID = read.text(rawValue(ThreadSpaceKey::accountID)),
                       .threadID = read.text(rawValue(ThreadSpaceKey::threadID)),
                       .spaceID = read.text(rawValue(ThreadSpaceKey::spaceID)),
                       .inInbox = read.boolean(rawValue(ThreadSpaceKey::inInbox)),
                       .stack = read.enumeration<Stack>(rawValue(ThreadSpaceKey::stack)),
                       .lastDate = read.timestamp(rawValue(ThreadSpaceKey::lastDate)),
                       .isUnread = read.boolean(rawValue(ThreadSpaceKey::isUnread))};
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadSpace>::operator()(const velmo::ThreadSpace& t) const noexcept {
    return velmo::detail::hashFields(t.accountID, t.threadID, t.spaceID, t.inInbox, t.stack, t.lastDate, t.isUnread);
}
