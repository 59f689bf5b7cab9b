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

class Connection;
struct ActionLabels;
struct MailAction;

// The local change a thread action makes to a stored thread, or the change that undoes it.
struct ThreadPatch {
    // Whether the thread is snoozed afterwards: until a time, or not at all.
    struct Wake {
        struct At {
            static constexpr std::string_view caseName = "at";
            // No member initialiser: g++ would then take the variant as not default-constructible
            // while ThreadPatch is still incomplete.
            Timestamp time;
            bool operator==(const At&) const = default;
        };
        struct Never {
            static constexpr std::string_view caseName = "never";
            bool operator==(const Never&) const = default;
        };

        std::variant<At, Never> value;

        [[nodiscard]] static Wake at(Timestamp time) { return {At{time}}; }
        [[nodiscard]] static Wake never() { return {Never{}}; }

        bool operator==(const Wake&) const = default;
    };

    std::optional<bool> inInbox{};        // absent: leave the flag
    std::optional<bool> isUnread{};       // absent: leave the flag
    std::vector<std::string> addLabelIDs{};
    std::vector<std::string> removeLabelIDs{};
    std::optional<Wake> wake{};           // absent: leave the snooze
    // Whether turning `inInbox` on also adds the system inbox label; absent counts as true.
    std::optional<bool> setsInboxLabel{};

    // The change `action` makes locally. `snoozeLabelID` is the account's snooze label;
    // `inboxLabelIDs` the labels that put this thread in the inbox, absent when only the system
    // inbox label does.
    [[nodiscard]] static ThreadPatch forward(const MailAction& action, const ActionLabels& labels,
                                             const std::optional<std::string>& snoozeLabelID,
                                             const std::optional<std::vector<std::string>>& inboxLabelIDs);

    // Gives back exactly these labels on entering the inbox (the system inbox label only when
    // listed); nothing for an absent or empty list.
    void restoreInboxLabels(const std::optional<std::vector<std::string>>& labelIDs);

    // The labels applying the patch moves, whatever the thread holds: the system inbox and unread
    // labels for the flags it sets, then its lists, each label once and in that order.
    struct LabelMoves {
        std::vector<std::string> add{};
        std::vector<std::string> remove{};
        bool operator==(const LabelMoves&) const = default;
    };
    [[nodiscard]] LabelMoves labelMoves(const ActionLabels& labels) const;

    // True when applying the patch could change nothing; `setsInboxLabel` alone changes nothing.
    [[nodiscard]] bool changesNothing() const noexcept;

    // Applies the patch to the thread's row, labels and snooze in the caller's write transaction
    // and returns the patch that undoes exactly what changed; absent, with nothing written, when
    // the thread has no row. Store errors are thrown and leave the transaction to the caller.
    [[nodiscard]] std::optional<ThreadPatch> apply(Connection& db, std::string_view accountID,
                                                   std::string_view threadID, const ActionLabels& labels) const;

    // What of this patch `other` leaves alone: so rolling back an older action never overwrites
    // what a newer one of the same thread changed.
    [[nodiscard]] ThreadPatch masked(const ThreadPatch& other) const;

    bool operator==(const ThreadPatch&) const = default;
};

// A wake is {"at":{"_0":ms}} or {"never":{}}; keys that name no case are ignored, and no case key
// or two fail with "Invalid number of keys found, expected one.".
// A patch always writes both lists and leaves out absent optionals; reading needs both lists.
void to_json(nlohmann::json& json, const ThreadPatch::Wake& wake);
void from_json(const nlohmann::json& json, ThreadPatch::Wake& wake);
void to_json(nlohmann::json& json, const ThreadPatch& patch);
void from_json(const nlohmann::json& json, ThreadPatch& patch);

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadPatch::Wake> {
    std::size_t operator()(const velmo::ThreadPatch::Wake& wake) const noexcept;
};

template <>
struct std::hash<velmo::ThreadPatch> {
    std::size_t operator()(const velmo::ThreadPatch& patch) const noexcept;
};
