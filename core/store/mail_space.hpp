#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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

    // `base` when no space has that id, else the first of `base`-2, `base`-3, ... that none has.
    [[nodiscard]] static std::string unusedID(Connection& db, std::string_view base);
    // One past the greatest `sort_order`, 0 without spaces: the place after every space.
    [[nodiscard]] static std::int64_t nextSortOrder(Connection& db);

    // Every space in sidebar order: `sort_order`, then `name`, then `id`, all ascending.
    [[nodiscard]] static std::vector<MailSpace> fetchOrdered(Connection& db);

    // Numbers the spaces from 0: the given ids first, in the given order, then every space left
    // out, in its sidebar order. An id that names no space takes its place and changes nothing.
    static void reorder(Connection& db, const std::vector<std::string>& ids);
    // The space with its rules, exceptions and memberships; an unknown id changes nothing.
    static void deleteSpace(Connection& db, std::string_view id);
    // Both write only when the value differs, so a write that would change nothing touches no row.
    static void setIcon(Connection& db, std::string_view icon, std::string_view spaceID);
    static void setIconColor(Connection& db, const std::optional<std::string>& color, std::string_view spaceID);
    // Space id to colour, for the spaces that have one.
    [[nodiscard]] static std::map<std::string, std::string> iconColors(Connection& db);

    // A space and a Gmail label of an account are linked when the label is named "Spaces/" and
    // the space's exact name (letter case counts). When several spaces share a name, which one is
    // found is not defined.
    [[nodiscard]] static std::optional<std::string> spaceID(Connection& db, std::string_view labelID,
                                                            std::string_view accountID);
    [[nodiscard]] static std::optional<std::string> labelID(Connection& db, std::string_view spaceID,
                                                            std::string_view accountID);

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
