#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/actions/action_failure_reason.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// What the user asked to do to one or more threads. Snooze times compare as exact instants; the
// case number (the index in `value`) leads the hash, then the payload.
struct ThreadAction {
    using Date = std::chrono::system_clock::time_point;

    struct Archive {
        bool operator==(const Archive&) const = default;
    };
    struct Trash {
        bool operator==(const Trash&) const = default;
    };
    struct MarkRead {
        bool operator==(const MarkRead&) const = default;
    };
    struct MarkUnread {
        bool operator==(const MarkUnread&) const = default;
    };
    struct Snooze {
        Date until{};  // when the thread comes back
        bool operator==(const Snooze&) const = default;
    };
    // Back into the inbox from wherever the thread went. It reaches the core as `unsnooze`, which
    // also brings back an archived thread; a failed core `moveToInbox` (an archive's undo),
    // `unsnooze` or `restoreFromTrash` comes back as this.
    struct ReturnToInbox {
        bool operator==(const ReturnToInbox&) const = default;
    };
    struct AddToSpace {
        std::string spaceID;
        bool operator==(const AddToSpace&) const = default;
    };
    struct RemoveFromSpace {
        std::string spaceID;
        bool operator==(const RemoveFromSpace&) const = default;
    };
    struct Unsubscribe {
        bool operator==(const Unsubscribe&) const = default;
    };

    std::variant<Archive, Trash, MarkRead, MarkUnread, Snooze, ReturnToInbox, AddToSpace, RemoveFromSpace, Unsubscribe>
        value;

    [[nodiscard]] static ThreadAction archive() { return {Archive{}}; }
    [[nodiscard]] static ThreadAction trash() { return {Trash{}}; }
    [[nodiscard]] static ThreadAction markRead() { return {MarkRead{}}; }
    [[nodiscard]] static ThreadAction markUnread() { return {MarkUnread{}}; }
    [[nodiscard]] static ThreadAction snooze(Date until) { return {Snooze{until}}; }
    [[nodiscard]] static ThreadAction returnToInbox() { return {ReturnToInbox{}}; }
    [[nodiscard]] static ThreadAction addToSpace(std::string spaceID) { return {AddToSpace{std::move(spaceID)}}; }
    [[nodiscard]] static ThreadAction removeFromSpace(std::string spaceID) {
        return {RemoveFromSpace{std::move(spaceID)}};
    }
    [[nodiscard]] static ThreadAction unsubscribe() { return {Unsubscribe{}}; }

    // The menu, command and notice title; never names the payload (a space or a time).
    [[nodiscard]] std::string_view menuTitle() const noexcept;

    bool operator==(const ThreadAction&) const = default;
};

// Proof that a request was applied locally and queued; identified by `id`.
struct ThreadActionReceipt {
    std::string id{};  // made by the back end, unique per performed request
    ThreadAction action{};
    std::vector<ThreadID> threads{};  // only the threads the request changed, in the back end's order
    ThreadAction::Date undoableUntil{};

    bool operator==(const ThreadActionReceipt&) const = default;
};

// The immediate answer to a request.
struct ThreadActionOutcome {
    // Applied locally and queued for the server.
    struct Done {
        ThreadActionReceipt receipt;
        bool operator==(const Done&) const = default;
    };
    // Nothing needed doing; nothing to undo.
    struct Unchanged {
        bool operator==(const Unchanged&) const = default;
    };
    // Not carried out; `sentence` says why, in one complete sentence shown unchanged.
    struct Unavailable {
        std::string sentence;
        bool operator==(const Unavailable&) const = default;
    };

    std::variant<Done, Unchanged, Unavailable> value;

    [[nodiscard]] static ThreadActionOutcome done(ThreadActionReceipt receipt) { return {Done{std::move(receipt)}}; }
    [[nodiscard]] static ThreadActionOutcome unchanged() { return {Unchanged{}}; }
    [[nodiscard]] static ThreadActionOutcome unavailable(std::string sentence) {
        return {Unavailable{std::move(sentence)}};
    }

    bool operator==(const ThreadActionOutcome&) const = default;
};

// A queued action that later failed on the server's side; its local effect is already reversed.
// Identified by `id`, which retry and dismiss take back.
struct ThreadActionFailure {
    // Refused by the server, server unreachable, or the sender's unsubscribe address did not answer.
    using Reason = ActionFailureReason;

    std::string id{};
    ThreadID thread{};  // each failure concerns exactly one thread
    ThreadAction action{};
    Reason reason = Reason::refused;

    bool operator==(const ThreadActionFailure&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadAction> {
    std::size_t operator()(const velmo::ThreadAction& action) const noexcept;
};

template <>
struct std::hash<velmo::ThreadActionReceipt> {
    std::size_t operator()(const velmo::ThreadActionReceipt& receipt) const noexcept;
};

template <>
struct std::hash<velmo::ThreadActionOutcome> {
    std::size_t operator()(const velmo::ThreadActionOutcome& outcome) const noexcept;
};

template <>
struct std::hash<velmo::ThreadActionFailure> {
    std::size_t operator()(const velmo::ThreadActionFailure& failure) const noexcept;
};
