/*
 * Defines the value that stands for what a key stroke asks for: a case plus one integer of data.
 * Actions come from the named constants or from the four functions that take data, since the
 * constructor is private. Readers look at which or at the accessor that fits the case, and the
 * accessors turn the integer back into its own type. The shortcut table uses actions as map keys,
 * so equality and the hash declared at the end must agree.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// What a key stroke asks for; the shortcut table names these and performs none. The cases
// without data are constants (`ShortcutAction::archive`), the four with data are made by their
// functions. Equality and hashing cover the case and its data.
class ShortcutAction {
public:
    // In declaration order, which the hash takes as the case's number.
    enum class Case : std::uint8_t {
        nextThread,
        previousThread,
        openThread,
        closeThread,
        expandThread,
        archive,
        trash,
        snooze,
        reply,
        replyAll,
        forward,
        newMail,
        send,
        sendLater,
        remindMe,
        rewrite,
        dictate,
        addToSpace,
        toggleRead,
        search,
        searchProvider,
        commandPalette,
        undo,
        redo,
        settings,
        toggleSidebar,
        // This case, showSpace, quickSwitchAccount and moveTodoStep have no constant below,
        // because each needs data that its function supplies.
        showStack,
        showSpace,
        chooseAccount,
        previousAccount,
        nextAccount,
        quickSwitchAccount,
        addTodo,
        toggleTodoDone,
        todoWhen,
        showToday,
        addTodoStep,
        moveTodoStep,
    };

    // Only declared here, as the class is still incomplete at this point and cannot hold a
    // constexpr object of its own type. The definitions follow the class, and a new case without
    // data needs an enumerator, a declaration and a definition.
    static const ShortcutAction nextThread;
    static const ShortcutAction previousThread;
    static const ShortcutAction openThread;
    static const ShortcutAction closeThread;
    static const ShortcutAction expandThread;
    static const ShortcutAction archive;
    static const ShortcutAction trash;
    static const ShortcutAction snooze;
    static const ShortcutAction reply;
    static const ShortcutAction replyAll;
    static const ShortcutAction forward;
    static const ShortcutAction newMail;
    static const ShortcutAction send;
    static const ShortcutAction sendLater;
    static const ShortcutAction remindMe;
    static const ShortcutAction rewrite;
    static const ShortcutAction dictate;
    static const ShortcutAction addToSpace;
    static const ShortcutAction toggleRead;
    static const ShortcutAction search;
    static const ShortcutAction searchProvider;
    static const ShortcutAction commandPalette;
    static const ShortcutAction undo;
    static const ShortcutAction redo;
    static const ShortcutAction settings;
    static const ShortcutAction toggleSidebar;
    static const ShortcutAction chooseAccount;
    static const ShortcutAction previousAccount;
    static const ShortcutAction nextAccount;
    static const ShortcutAction addTodo;
    static const ShortcutAction toggleTodoDone;
    static const ShortcutAction todoWhen;
    static const ShortcutAction showToday;
    static const ShortcutAction addTodoStep;

    // The stack is kept as its enumerator's number, which stack() casts back.
    [[nodiscard]] static constexpr ShortcutAction showStack(StackKind stack) noexcept {
        return {Case::showStack, static_cast<int>(stack)};
    }
    // 0 asks for the All place, 1 to 9 for that space in the sidebar's order.
    [[nodiscard]] static constexpr ShortcutAction showSpace(int number) noexcept { return {Case::showSpace, number}; }
    // Stored as 1 or 0. quickSwitchAccount(true) and moveTodoStep(true) both hold 1 and still
    // differ, because the case is compared too.
    [[nodiscard]] static constexpr ShortcutAction quickSwitchAccount(bool forward) noexcept {
        return {Case::quickSwitchAccount, forward ? 1 : 0};
    }
    // True means up, towards the start of the list, so this flag runs opposite to a "forward" one.
    // The table binds Shift+Up to true and Shift+Down to false.
    [[nodiscard]] static constexpr ShortcutAction moveTodoStep(bool up) noexcept {
        return {Case::moveTodoStep, up ? 1 : 0};
    }

    [[nodiscard]] constexpr Case which() const noexcept { return case_; }
    // The data of each case that has some; none for every other case.
    [[nodiscard]] std::optional<StackKind> stack() const noexcept;   // showStack
    // 0 is a real answer here, the All place, so test the optional for a value and not the number
    // for zero.
    [[nodiscard]] std::optional<int> spaceNumber() const noexcept;   // showSpace
    // Testing the optional itself tells whether the action is an account switch, not its
    // direction: quickSwitchAccount(false) gives an optional that holds false and counts as true
    // in a condition. Dereference it to get the direction. The same goes for movesUp.
    [[nodiscard]] std::optional<bool> switchesForward() const noexcept;  // quickSwitchAccount
    [[nodiscard]] std::optional<bool> movesUp() const noexcept;          // moveTodoStep

    // Compares the case and the integer. showSpace(3) and showSpace(4) are therefore separate keys
    // in a map, each with a stroke of its own.
    bool operator==(const ShortcutAction&) const = default;

private:
    // Private so that a case cannot be paired with stray data. An archive action holding 1 would
    // not equal the archive constant, and a lookup of its stroke would find nothing.
    constexpr ShortcutAction(Case which, int data) noexcept : case_(which), data_(data) {}

    Case case_;
    // Holds the stack's number, the space's number or a flag as 1 or 0; case_ decides which
    // reading applies.
    int data_;  // 0 for the cases without data, so equal cases compare equal
};

// The class is complete from here on, so the constants can be built. Inline lets many source files
// include the header and share one object; constexpr fixes the values at compile time, so code
// that runs during static initialization can already use them.
inline constexpr ShortcutAction ShortcutAction::nextThread{Case::nextThread, 0};
inline constexpr ShortcutAction ShortcutAction::previousThread{Case::previousThread, 0};
inline constexpr ShortcutAction ShortcutAction::openThread{Case::openThread, 0};
inline constexpr ShortcutAction ShortcutAction::closeThread{Case::closeThread, 0};
inline constexpr ShortcutAction ShortcutAction::expandThread{Case::expandThread, 0};
inline constexpr ShortcutAction ShortcutAction::archive{Case::archive, 0};
inline constexpr ShortcutAction ShortcutAction::trash{Case::trash, 0};
inline constexpr ShortcutAction ShortcutAction::snooze{Case::snooze, 0};
inline constexpr ShortcutAction ShortcutAction::reply{Case::reply, 0};
inline constexpr ShortcutAction ShortcutAction::replyAll{Case::replyAll, 0};
inline constexpr ShortcutAction ShortcutAction::forward{Case::forward, 0};
inline constexpr ShortcutAction ShortcutAction::newMail{Case::newMail, 0};
inline constexpr ShortcutAction ShortcutAction::send{Case::send, 0};
inline constexpr ShortcutAction ShortcutAction::sendLater{Case::sendLater, 0};
inline constexpr ShortcutAction ShortcutAction::remindMe{Case::remindMe, 0};
inline constexpr ShortcutAction ShortcutAction::rewrite{Case::rewrite, 0};
inline constexpr ShortcutAction ShortcutAction::dictate{Case::dictate, 0};
inline constexpr ShortcutAction ShortcutAction::addToSpace{Case::addToSpace, 0};
inline constexpr ShortcutAction ShortcutAction::toggleRead{Case::toggleRead, 0};
inline constexpr ShortcutAction ShortcutAction::search{Case::search, 0};
inline constexpr ShortcutAction ShortcutAction::searchProvider{Case::searchProvider, 0};
inline constexpr ShortcutAction ShortcutAction::commandPalette{Case::commandPalette, 0};
inline constexpr ShortcutAction ShortcutAction::undo{Case::undo, 0};
inline constexpr ShortcutAction ShortcutAction::redo{Case::redo, 0};
inline constexpr ShortcutAction ShortcutAction::settings{Case::settings, 0};
inline constexpr ShortcutAction ShortcutAction::toggleSidebar{Case::toggleSidebar, 0};
inline constexpr ShortcutAction ShortcutAction::chooseAccount{Case::chooseAccount, 0};
inline constexpr ShortcutAction ShortcutAction::previousAccount{Case::previousAccount, 0};
inline constexpr ShortcutAction ShortcutAction::nextAccount{Case::nextAccount, 0};
inline constexpr ShortcutAction ShortcutAction::addTodo{Case::addTodo, 0};
inline constexpr ShortcutAction ShortcutAction::toggleTodoDone{Case::toggleTodoDone, 0};
inline constexpr ShortcutAction ShortcutAction::todoWhen{Case::todoWhen, 0};
inline constexpr ShortcutAction ShortcutAction::showToday{Case::showToday, 0};
inline constexpr ShortcutAction ShortcutAction::addTodoStep{Case::addTodoStep, 0};

}  // namespace velmo

// Stands outside velmo because it specializes a template of std. It has to be seen before an
// unordered_map keyed by ShortcutAction is used, which including this header ensures.
template <>
struct std::hash<velmo::ShortcutAction> {
    std::size_t operator()(const velmo::ShortcutAction& action) const noexcept;
};
