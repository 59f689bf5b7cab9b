#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/store/label_role.hpp"
#include "core/store/label_type.hpp"
#include "core/store/record_row.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// One Gmail label of an account.
struct MailLabel {
    std::string accountID{};
    std::string id{};
    std::string name{};
    LabelType type = LabelType::user;
    std::optional<LabelRole> role{};

    static constexpr std::string_view tableName = "label";
    enum class CodingKeys { accountID, id, name, type, role };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::id};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static MailLabel fromRow(const Row& row);

    // By name, ascending.
    [[nodiscard]] static std::vector<MailLabel> fetchAll(Connection& db, std::string_view accountID);
    // The labels with the role in every account, by name, ascending.
    [[nodiscard]] static std::vector<MailLabel> fetchAll(Connection& db, LabelRole role);
    // The ids of the account's labels with the role, in the table's row order.
    [[nodiscard]] static std::vector<std::string> idsWithRole(Connection& db, std::string_view accountID, LabelRole role);
    [[nodiscard]] static std::optional<MailLabel> fetchOne(Connection& db, std::string_view accountID,
                                                           std::string_view id);

    bool operator==(const MailLabel&) const = default;
};

template <>
struct RawNames<MailLabel::CodingKeys> {
    using K = MailLabel::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"}, {K::id, "id"}, {K::name, "name"}, {K::type, "type"}, {K::role, "role"},
    };
};

// The embedded form kept inside label-action payloads: an object keyed by the column names,
// "role" only when present. Reading needs the first four members and reads a missing or null
// "role" as absent.
void to_json(nlohmann::json& json, const MailLabel& label);
void from_json(const nlohmann::json& json, MailLabel& label);

}  // namespace velmo

template <>
struct std::hash<velmo::MailLabel> {
    std::size_t operator()(const velmo::MailLabel& label) const noexcept;
};
