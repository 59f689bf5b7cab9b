#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/mailbox/space_rule_summary.hpp"

namespace velmo {

// A space as the sidebar lists it; identified by `id`.
struct SpaceSummary {
    std::string id{};
    std::string name{};
    Icon icon = Icon::label;
    SpaceTint tint = SpaceTint::none;
    std::int64_t unreadCount = 0;

    bool operator==(const SpaceSummary&) const = default;
};

// A space while it is created or edited, handed to the space-editing service; identified by `id`.
struct SpaceEdit {
    std::string id{};
    std::string name{};
    Icon icon = Icon::label;
    SpaceTint tint = SpaceTint::none;
    std::vector<SpaceRuleSummary> rules{};  // in the order the user gave them

    bool operator==(const SpaceEdit&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceSummary> {
    std::size_t operator()(const velmo::SpaceSummary& space) const noexcept {
        return velmo::hashFields(space.id, space.name, velmo::rawValue(space.icon), velmo::rawValue(space.tint),
                                 space.unreadCount);
    }
};

template <>
struct std::hash<velmo::SpaceEdit> {
    std::size_t operator()(const velmo::SpaceEdit& edit) const noexcept {
        return velmo::hashFields(edit.id, edit.name, velmo::rawValue(edit.icon), velmo::rawValue(edit.tint),
                                 edit.rules);
    }
};
