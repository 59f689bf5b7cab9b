#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/record_row.hpp"
#include "core/store/stack.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// One thread's membership of one space, with copies of four columns of the thread row so that a
// space's list is read from one index. The schema's triggers keep the copies in step.
struct ThreadSpace {
    std::string accountID{};
    std::string threadID{};
    std::string spaceID{};
    bool inInbox = false;
    Stack stack = Stack::mustSee;
    Timestamp lastDate{};
    bool isUnread = false;

    static constexpr std::string_view tableName = "thread_space";
    enum class CodingKeys { accountID, threadID, spaceID, inInbox, stack, lastDate, isUnread };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::threadID, CodingKeys::spaceID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static ThreadSpace fromRow(const Row& row);

    // The spaces the thread is in, in sidebar order, whether or not it is in the inbox.
    [[nodiscard]] static std::vector<std::string> spaceIDs(Connection& db, std::string_view accountID,
                                                           std::string_view threadID);

    bool operator==(const ThreadSpace&) const = default;
};

template <>
struct RawNames<ThreadSpace::CodingKeys> {
    using K = ThreadSpace::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"}, {K::threadID, "thread_id"}, {K::spaceID, "space_id"},   {K::inInbox, "in_inbox"},
        {K::stack, "stack"},          {K::lastDate, "last_date"}, {K::isUnread, "is_unread"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadSpace> {
    std::size_t operator()(const velmo::ThreadSpace& membership) const noexcept;
};
