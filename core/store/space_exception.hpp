#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/record_row.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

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
