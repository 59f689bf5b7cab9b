#include "core/store/thread_space.hpp"

#include "core/store/detail/record_columns.hpp"

namespace velmo {

namespace {
using K = ThreadSpace::CodingKeys;
}

RecordRow ThreadSpace::toRow() const {
    using detail::columnValue;
    return detail::rowOf<K>(std::array<SqlValue, 7>{columnValue(accountID), columnValue(threadID), columnValue(spaceID),
                                                    columnValue(inInbox), columnValue(stack), columnValue(lastDate),
                                                    columnValue(isUnread)});
}

ThreadSpace ThreadSpace::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return ThreadSpace{.accountID = read.text(rawValue(K::accountID)),
                       .threadID = read.text(rawValue(K::threadID)),
                       .spaceID = read.text(rawValue(K::spaceID)),
                       .inInbox = read.boolean(rawValue(K::inInbox)),
                       .stack = read.enumeration<Stack>(rawValue(K::stack)),
                       .lastDate = read.timestamp(rawValue(K::lastDate)),
                       .isUnread = read.boolean(rawValue(K::isUnread))};
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadSpace>::operator()(const velmo::ThreadSpace& t) const noexcept {
    return velmo::detail::hashFields(t.accountID, t.threadID, t.spaceID, t.inInbox, t.stack, t.lastDate, t.isUnread);
}
