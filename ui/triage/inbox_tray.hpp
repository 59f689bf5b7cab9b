/*
 * Holds the open tray as one variant, so two trays can't be open in the same value and a payload
 * exists only with its case. Equality is defaulted all the way down, and the hash at the end feeds
 * on the same position and payload, which keeps equal trays hashing alike.
 */
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The one tray the inbox may have open. Equal trays have the same case and equal payloads; the
// hash takes the case's position, then the payload.
struct InboxTray {
    // A case without fields still needs its own operator==, since comparing the variant compares
    // the alternatives; two such values are equal.
    struct From {
        bool operator==(const From&) const = default;
    };
    struct SpaceIcon {
        std::string spaceID;
        bool operator==(const SpaceIcon&) const = default;
    };
    struct Snooze {
        bool operator==(const Snooze&) const = default;
    };
    struct Space {
        bool operator==(const Space&) const = default;
    };
    struct Failure {
        bool operator==(const Failure&) const = default;
    };
    struct Accounts {
        bool operator==(const Accounts&) const = default;
    };
    struct RemoveSpace {
        std::string spaceID;
        bool operator==(const RemoveSpace&) const = default;
    };
    // Edits that space, or makes a new one without an id.
    struct SpaceEditor {
        std::optional<std::string> spaceID{};
        bool operator==(const SpaceEditor&) const = default;
    };
    struct Todo {
        bool operator==(const Todo&) const = default;
    };
    struct WhatsNew {
        bool operator==(const WhatsNew&) const = default;
    };

    // The position feeds the hash: SpaceIcon is 1 and RemoveSpace 6, so the same space id is
    // hashed with a different position in each. The first case is also what a default-made tray
    // holds.
    std::variant<From, SpaceIcon, Snooze, Space, Failure, Accounts, RemoveSpace, SpaceEditor, Todo, WhatsNew> value;

    bool operator==(const InboxTray&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::InboxTray> {
    std::size_t operator()(const velmo::InboxTray& tray) const noexcept {
        return std::visit(
            [&tray](const auto& open) {
                using Case = std::decay_t<decltype(open)>;
                // A new case with a payload belongs in this test. Left out, it would still compile
                // and hash by position alone, so all its values would collide.
                if constexpr (std::is_same_v<Case, velmo::InboxTray::SpaceIcon> ||
                              std::is_same_v<Case, velmo::InboxTray::RemoveSpace> ||
                              std::is_same_v<Case, velmo::InboxTray::SpaceEditor>) {
                    return velmo::hashFields(tray.value.index(), open.spaceID);
                } else {
                    return velmo::hashFields(tray.value.index());
                }
            },
            tray.value);
    }
};
