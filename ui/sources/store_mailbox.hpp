#pragma once
// The small facts every snapshot of the store-backed inbox starts from: the spaces in sidebar
// order with their icon, tint and labels, the snooze labels, and each account's own address.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hash/hash_fields.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"

namespace velmo {

class Connection;

// One Gmail label of one account.
struct StoreLabelKey {
    std::string accountID{};
    std::string labelID{};

    auto operator<=>(const StoreLabelKey&) const = default;
};

struct StoreMailbox {
    struct Space {
        std::string id{};
        std::string name{};
        std::optional<Icon> icon{};
        SpaceTint tint = SpaceTint::none;
        std::vector<StoreLabelKey> labels{};  // the space's label in each account that has one

        bool operator==(const Space&) const = default;
    };

    std::vector<Space> spaces{};                     // the sidebar's order
    std::vector<StoreLabelKey> snoozeLabels{};       // by name ignoring case, then account id
    std::map<std::string, std::string> addresses{};  // account id -> its address in lower case
    std::map<StoreLabelKey, std::string> spaceByLabel{};
    std::set<StoreLabelKey> snoozeLabelSet{};

    // Four reads in the caller's read access: addresses, spaces, space labels, snooze labels.
    // Unknown icon and tint texts give no icon and `none`. Throws the first database error.
    [[nodiscard]] static StoreMailbox load(Connection& db);

    // The first space with this id, if any.
    [[nodiscard]] const Space* space(std::string_view id) const noexcept;

    bool operator==(const StoreMailbox&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::StoreLabelKey> {
    std::size_t operator()(const velmo::StoreLabelKey& key) const noexcept {
        return velmo::hashFields(key.accountID, key.labelID);
    }
};
