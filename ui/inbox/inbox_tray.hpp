#pragma once
#include <optional>
#include <string>
#include <variant>

namespace velmo {

// The one tray the inbox may have open. Equal trays have the same case and equal payloads.
struct InboxTray {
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

    std::variant<From, SpaceIcon, Snooze, Space, Failure, Accounts, RemoveSpace, SpaceEditor, Todo, WhatsNew> value;

    bool operator==(const InboxTray&) const = default;
};

}  // namespace velmo
