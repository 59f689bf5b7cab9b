#pragma once
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "ui/mailbox/thread_action.hpp"
#include "ui/listlayout/thread_list_layout.hpp"

namespace velmo {

// The offer to undo a triage action, on screen until its receipt's deadline.
struct UndoNotice {
    ThreadActionReceipt receipt{};
    std::string title{};
    std::chrono::system_clock::time_point startedAt{};
    // Rows that left the list for the action, numbered in the layout before they left.
    ThreadListLayout::RowSet departedRows{};

    // The last moment the back end accepts the undo; the countdown runs from `startedAt` to it.
    [[nodiscard]] ThreadAction::Date undoableUntil() const noexcept { return receipt.undoableUntil; }
    [[nodiscard]] bool isUnsubscribe() const noexcept {
        return std::holds_alternative<ThreadAction::Unsubscribe>(receipt.action.value);
    }

    bool operator==(const UndoNotice&) const = default;
};

// The action that can be done again after an undo.
struct RedoableAction {
    ThreadAction action{};
    std::vector<ThreadID> threads{};  // in the receipt's order

    // "Redo Archive": the menu item that offers it.
    [[nodiscard]] std::string title() const { return "Redo " + std::string(action.menuTitle()); }

    bool operator==(const RedoableAction&) const = default;
};

}  // namespace velmo
