#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/record_row.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// A thread the user took out of a space: it stays out whatever the space's rules and label say.
struct SpaceException {
    std::string accountID{};
    std::string threadID{};
    std::string spaceID{};

    static constexpr std::string_view tableName = "space_exception";
    enum class CodingKeys { accountID, threadID, spaceID };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::threadID, CodingKeys::spaceID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static SpaceException fromRow(const Row& row);

    // Both bring the thread's memberships up to date, also when nothing was inserted or deleted.
    // Adding keeps an existing identical exception as it is.
    void add(Connection& db) const;
    void remove(Connection& db) const;
    // The exceptions of one space, in no particular order.
    [[nodiscard]] static std::vector<SpaceException> fetchAll(Connection& db, std::string_view spaceID);

    bool operator==(const SpaceException&) const = default;
};

template <>
struct RawNames<SpaceException::CodingKeys> {
    using K = SpaceException::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"}, {K::threadID, "thread_id"}, {K::spaceID, "space_id"}};
};

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceException> {
    std::size_t operator()(const velmo::SpaceException& exception) const noexcept;
};
