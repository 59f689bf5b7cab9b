#pragma once
#include <cstdint>
#include <optional>

#include "ui/commands/key_stroke.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// What a key pressed over the thread list asks of the inbox model, which performs it on its
// selection, trays and reading pane. A key means here what the shortcut table says it means;
// only the keys the table has no line for (left and right, the shifted selection keys) are fixed
// here. Equality covers the case and its data.
class InboxCommand {
public:
    enum class Case : std::uint8_t {
        showStack,
        extendSelection,
        selectNext,
        selectPrevious,
        open,
        close,
        toggleExpandedReading,  // the open thread to the full window, or back
        collapse,               // left arrow
        expand,                 // right arrow
        chooseAccount,
        previousAccount,
        nextAccount,
        archive,
        trash,
        snooze,
        addToSpace,
        toggleRead,
    };

    static const InboxCommand selectNext;
    static const InboxCommand selectPrevious;
    static const InboxCommand open;
    static const InboxCommand close;
    static const InboxCommand toggleExpandedReading;
    static const InboxCommand collapse;
    static const InboxCommand expand;
    static const InboxCommand chooseAccount;
    static const InboxCommand previousAccount;
    static const InboxCommand nextAccount;
    static const InboxCommand archive;
    static const InboxCommand trash;
    static const InboxCommand snooze;
    static const InboxCommand addToSpace;
    static const InboxCommand toggleRead;

    [[nodiscard]] static constexpr InboxCommand showStack(StackKind stack) noexcept {
        return {Case::showStack, static_cast<int>(stack)};
    }
    // By one row, downwards when `forward`.
    [[nodiscard]] static constexpr InboxCommand extendSelection(bool forward) noexcept {
        return {Case::extendSelection, forward ? 1 : 0};
    }

    // The command of a key pressed without modifiers, from the table's list navigation alone.
    [[nodiscard]] static std::optional<InboxCommand> from(const InboxKey& key);
    // The command of a key pressed with at most shift, the triage keys included; the keyboard
    // handling asks this one.
    [[nodiscard]] static std::optional<InboxCommand> from(const InboxKey& key, bool shift);

    [[nodiscard]] constexpr Case which() const noexcept { return case_; }
    // The data of each case that has some; none for every other case.
    [[nodiscard]] std::optional<StackKind> stack() const noexcept;      // showStack
    [[nodiscard]] std::optional<bool> extendsForward() const noexcept;  // extendSelection

    bool operator==(const InboxCommand&) const = default;

private:
    constexpr InboxCommand(Case which, int data) noexcept : case_(which), data_(data) {}

    Case case_;
    int data_;  // 0 for the cases without data, so equal cases compare equal
};

inline constexpr InboxCommand InboxCommand::selectNext{Case::selectNext, 0};
inline constexpr InboxCommand InboxCommand::selectPrevious{Case::selectPrevious, 0};
inline constexpr InboxCommand InboxCommand::open{Case::open, 0};
inline constexpr InboxCommand InboxCommand::close{Case::close, 0};
inline constexpr InboxCommand InboxCommand::toggleExpandedReading{Case::toggleExpandedReading, 0};
inline constexpr InboxCommand InboxCommand::collapse{Case::collapse, 0};
inline constexpr InboxCommand InboxCommand::expand{Case::expand, 0};
inline constexpr InboxCommand InboxCommand::chooseAccount{Case::chooseAccount, 0};
inline constexpr InboxCommand InboxCommand::previousAccount{Case::previousAccount, 0};
inline constexpr InboxCommand InboxCommand::nextAccount{Case::nextAccount, 0};
inline constexpr InboxCommand InboxCommand::archive{Case::archive, 0};
inline constexpr InboxCommand InboxCommand::trash{Case::trash, 0};
inline constexpr InboxCommand InboxCommand::snooze{Case::snooze, 0};
inline constexpr InboxCommand InboxCommand::addToSpace{Case::addToSpace, 0};
inline constexpr InboxCommand InboxCommand::toggleRead{Case::toggleRead, 0};

}  // namespace velmo
