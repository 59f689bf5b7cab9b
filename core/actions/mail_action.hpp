#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/store/timestamp.hpp"

namespace velmo {

struct ActionLabels;

// What the user asks of one thread. Stored forms name the case (its `caseName`, and the row kind
// `LocalActionWrite::rowKind` gives each case), never its index in `value`.
struct MailAction {
    struct Archive {
        static constexpr std::string_view caseName = "archive";
        bool operator==(const Archive&) const = default;
    };
    struct MoveToInbox {
        static constexpr std::string_view caseName = "moveToInbox";
        bool operator==(const MoveToInbox&) const = default;
    };
    struct Trash {
        static constexpr std::string_view caseName = "trash";
        bool operator==(const Trash&) const = default;
    };
    struct RestoreFromTrash {
        static constexpr std::string_view caseName = "restoreFromTrash";
        bool toInbox = false;
        bool operator==(const RestoreFromTrash&) const = default;
    };
    struct MarkRead {
        static constexpr std::string_view caseName = "markRead";
        bool operator==(const MarkRead&) const = default;
    };
    struct MarkUnread {
        static constexpr std::string_view caseName = "markUnread";
        bool operator==(const MarkUnread&) const = default;
    };
    // Label IDs compare as exact strings.
    struct AddLabel {
        static constexpr std::string_view caseName = "addLabel";
        std::string labelID{};
        bool operator==(const AddLabel&) const = default;
    };
    struct RemoveLabel {
        static constexpr std::string_view caseName = "removeLabel";
        std::string labelID{};
        bool operator==(const RemoveLabel&) const = default;
    };
    struct Snooze {
        static constexpr std::string_view caseName = "snooze";
        Timestamp until{};
        bool operator==(const Snooze&) const = default;
    };
    struct Unsnooze {
        static constexpr std::string_view caseName = "unsnooze";
        bool operator==(const Unsnooze&) const = default;
    };
    // Unsubscribes from the sender's list and archives the thread.
    struct Unsubscribe {
        static constexpr std::string_view caseName = "unsubscribe";
        bool operator==(const Unsubscribe&) const = default;
    };

    std::variant<Archive, MoveToInbox, Trash, RestoreFromTrash, MarkRead, MarkUnread, AddLabel, RemoveLabel, Snooze,
                 Unsnooze, Unsubscribe>
        value;

    // The label IDs the action names, absent (not empty) for actions that name none; the payload
    // of a queued action records them.
    [[nodiscard]] std::optional<std::vector<std::string>> touchedLabelIDs(const ActionLabels& labels) const;

    bool operator==(const MailAction&) const = default;
};

// {"markRead":{}}, {"restoreFromTrash":{"toInbox":true}}, {"addLabel":{"_0":"Label_1"}},
// {"snooze":{"until":1700000000000}}. Reading ignores keys that name no case and, inside the case,
// keys that are no field; no case key or two fail, and so does a missing field.
void to_json(nlohmann::json& json, const MailAction& action);
void from_json(const nlohmann::json& json, MailAction& action);

}  // namespace velmo

template <>
struct std::hash<velmo::MailAction> {
    std::size_t operator()(const velmo::MailAction& action) const noexcept;
};
