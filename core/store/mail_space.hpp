#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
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

// A group of threads the user defines; its members are kept in `thread_space`. The colour column
// of the `space` row is no field here: only the colour operations read and write it.
struct MailSpace {
    std::string id{};  // chosen by whoever creates the space; never changes, not even on rename
    std::string name{};
    std::string icon{};  // an icon name of the interface; empty for spaces adopted from labels
    std::int64_t sortOrder = 0;

    static constexpr std::string_view tableName = "space";
    enum class CodingKeys { id, name, icon, sortOrder };
    static constexpr std::array primaryKey{CodingKeys::id};

    // The Gmail label that backs the space: "Spaces/" followed by the name.
    [[nodiscard]] std::string labelName() const;

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static MailSpace fromRow(const Row& row);

    // Every space in sidebar order: `sort_order`, then `name`, then `id`, all ascending.
    [[nodiscard]] static std::vector<MailSpace> fetchOrdered(Connection& db);

    bool operator==(const MailSpace&) const = default;
};

template <>
struct RawNames<MailSpace::CodingKeys> {
    using K = MailSpace::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::id, "id"}, {K::name, "name"}, {K::icon, "icon"}, {K::sortOrder, "sort_order"}};
};

}  // namespace velmo

template <>
struct std::hash<velmo::MailSpace> {
    std::size_t operator()(const velmo::MailSpace& space) const noexcept;
};
