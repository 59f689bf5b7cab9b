#pragma once
// One entry of the command palette: what the row shows, what the matcher searches, what the
// ranking weighs and what picking it does. Providers build these afresh at every rebuild.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/commands/command_table.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The section a command belongs to; lower orders come first. Two groups are one only when all
// three fields agree.
struct PaletteGroup {
    std::string id;
    std::string title;
    int order = 0;

    bool operator==(const PaletteGroup&) const = default;

    // The orders leave gaps, so a section can come between two others. No provider gives a
    // command `recent`: the ranking moves recently visited places there.
    static const PaletteGroup recent;      // "recent", "Recent", 0
    static const PaletteGroup todo;        // "todo", "To-do", 5
    static const PaletteGroup spaces;      // "spaces", "Spaces", 10
    static const PaletteGroup accounts;    // "accounts", "Accounts", 20
    static const PaletteGroup thread;      // "thread", "Thread", 30
    static const PaletteGroup goTo;        // "goTo", "Go to", 40
    static const PaletteGroup mail;        // "mail", "Mail", 50
    static const PaletteGroup view;        // "view", "View", 60
    static const PaletteGroup editSpaces;  // "editSpaces", "Edit spaces", 70
    static const PaletteGroup app;         // "app", "Velmo", 80
};

struct PaletteCommand {
    // `thread` commands act on the open or selected thread; the rest on the application.
    enum class Scope { general, thread };

    std::string id;  // unique within one collection: later duplicates are dropped
    std::string title;
    std::optional<std::string> detail{};
    std::vector<std::string> keywords{};
    std::optional<std::string> key{};  // the shortcut as the row shows it ("Ctrl+Shift+Z")
    PaletteGroup group{};
    Scope scope = Scope::general;
    std::optional<Place> place{};  // the sidebar place it opens, if any
    bool isCurrent = false;        // what it targets is in effect now
    // The command of the command table it runs, for the entries that are one: `run` performs
    // that call, and `key` is its first key.
    std::optional<CommandCall> command{};
    // Main thread only; runs to its end when called.
    std::function<void()> run{};

    // What a screen reader says for the row: the title, the detail, "current", then "shortcut"
    // and the key in words, joined by ", " ("Redo, shortcut Control Shift Z").
    [[nodiscard]] std::string accessibilityLabel() const;
};

// One section of the palette, in display order; never empty. Identified by its group's id.
struct PaletteSection {
    PaletteGroup group;
    std::vector<PaletteCommand> commands;
};

// Where the user is when the palette collects its commands.
struct CommandContext {
    Place place = Place::all();
    Destination destination = Destination::inbox();
    std::optional<ThreadSummary> selectedThread{};
    std::optional<ThreadSummary> openThread{};

    // What thread commands act on: the open thread, else the selected one.
    [[nodiscard]] const std::optional<ThreadSummary>& thread() const noexcept {
        return openThread ? openThread : selectedThread;
    }
};

}  // namespace velmo
