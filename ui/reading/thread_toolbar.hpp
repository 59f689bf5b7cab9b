#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/commands/thread_pane_action.hpp"
#include "ui/design/symbol.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/commands/thread_pane_action.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// One button of the reading toolbar over the open thread. Identified by its action; equality and
// hashing cover every field.
struct ThreadToolbarItem {
    // The note of every action that cannot run yet; the reply bar, the attachment chips and the
    // message cards show it too.
    static constexpr std::string_view unavailableNote = "Not available yet";

    ThreadPaneAction action = ThreadPaneAction::archive;
    std::string label;
    std::string key;  // the key hint, as the shortcut list writes it ("Shift+R"); empty without a key
    Symbol symbol;
    bool isActive = false;  // the state the button stands for holds, e.g. the thread is snoozed
    bool isEnabled = true;

    [[nodiscard]] ThreadPaneAction id() const noexcept { return action; }
    // `unavailableNote` when the button is disabled, else none.
    [[nodiscard]] std::optional<std::string_view> note() const noexcept;
    // The label, followed by ", not available yet" when the button is disabled.
    [[nodiscard]] std::string accessibilityLabel() const;

    bool operator==(const ThreadToolbarItem&) const = default;
};

// The reading toolbar's buttons in their three groups, made from the open thread and what can be
// done to it now.
struct ThreadToolbar {
    std::vector<ThreadToolbarItem> triage;
    std::vector<ThreadToolbarItem> respond;
    std::vector<ThreadToolbarItem> navigation;

    // Where the buttons find their keys: the shortcut table, unless a test asks another.
    using StrokeLookup = std::optional<KeyStroke> (*)(const ShortcutAction& action);

    ThreadToolbar() = default;
    // A triage or respond button is enabled when its action is in `available`; the to-do button
    // exists only then. Navigation follows its own flags; expand is always enabled.
    ThreadToolbar(const ThreadSummary& thread, const std::set<ThreadPaneAction>& available, bool canGoPrevious,
                  bool canGoNext, bool isExpanded, bool hasTodo, StrokeLookup strokeFor = &Shortcuts::stroke);

    // Triage, then respond, then navigation.
    [[nodiscard]] std::vector<ThreadToolbarItem> items() const;
    // The first button with the action; none for actions that never have one (downloading
    // attachments, sending a read receipt) and for a to-do that cannot be added.
    [[nodiscard]] std::optional<ThreadToolbarItem> item(ThreadPaneAction action) const;

    bool operator==(const ThreadToolbar&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadToolbarItem> {
    std::size_t operator()(const velmo::ThreadToolbarItem& item) const noexcept;
};

template <>
struct std::hash<velmo::ThreadToolbar> {
    std::size_t operator()(const velmo::ThreadToolbar& toolbar) const noexcept;
};
