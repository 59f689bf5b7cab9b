/*
 * Holds two value types for sending mail: the state of the open draft's send button, and one line
 * of the outgoing list with its kind, wording and source status. Both keep their alternatives in a
 * variant with named factories, so a receipt or a time exists just in the states that use it.
 * Equality compares the alternative together with its data, so whole states can be compared
 * directly.
 */
#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "ui/mailbox/compose_values.hpp"

namespace velmo {

// The send button of the open draft.
struct ComposerSendState {
    using Date = std::chrono::system_clock::time_point;
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    // Queued and still inside its undo window.
    struct Undoable {
        ComposeSendReceipt receipt;
        // Part of the equality: the same receipt with another start is another state.
        Date startedAt{};
        bool operator==(const Undoable&) const = default;
    };
    struct Sending {
        bool operator==(const Sending&) const = default;
    };
    struct Sent {
        bool operator==(const Sent&) const = default;
    };

    std::variant<Idle, Undoable, Sending, Sent> value{Idle{}};

    [[nodiscard]] static ComposerSendState idle() { return {Idle{}}; }
    [[nodiscard]] static ComposerSendState undoable(ComposeSendReceipt receipt, Date startedAt) {
        return {Undoable{std::move(receipt), startedAt}};
    }
    [[nodiscard]] static ComposerSendState sending() { return {Sending{}}; }
    [[nodiscard]] static ComposerSendState sent() { return {Sent{}}; }

    bool operator==(const ComposerSendState&) const = default;
};

// One line of the outgoing list, identified by `id`.
struct ComposerOutgoingLine {
    using Date = std::chrono::system_clock::time_point;
    struct Kind {
        struct Undoable {
            Date sendsAt{};
            Date startedAt{};
            bool operator==(const Undoable&) const = default;
        };
        struct Scheduled {
            // Says whether a mail waiting for a later time can still be taken back.
            bool canUndo = false;
            bool operator==(const Scheduled&) const = default;
        };
        enum class Plain { sending, waitingOffline, failed };

        // The first alternative is not the default here: a fresh Kind means Plain::sending.
        std::variant<Undoable, Scheduled, Plain> value{Plain::sending};

        [[nodiscard]] static Kind undoable(Date sendsAt, Date startedAt) { return {Undoable{sendsAt, startedAt}}; }
        [[nodiscard]] static Kind scheduled(bool canUndo) { return {Scheduled{canUndo}}; }
        [[nodiscard]] static Kind sending() { return {Plain::sending}; }
        [[nodiscard]] static Kind waitingOffline() { return {Plain::waitingOffline}; }
        [[nodiscard]] static Kind failed() { return {Plain::failed}; }

        bool operator==(const Kind&) const = default;
    };

    std::string id{};
    Kind kind{};
    std::string text{};
    ComposeSendStatus status{};
    bool operator==(const ComposerOutgoingLine&) const = default;
};

}  // namespace velmo

// Has to agree with operator==: equal states must give equal hashes, or unordered containers fail
// to find them.
template <>
struct std::hash<velmo::ComposerSendState> {
    std::size_t operator()(const velmo::ComposerSendState& state) const noexcept;
};
