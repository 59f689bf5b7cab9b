#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/enums/raw_value.hpp"
#include "ui/mailbox/thread_query.hpp"

// The sidebar's context menu: what a right-click acts on, the commands, their titles and their
// order with separators. It holds no state: the inbox model says which commands can run for a
// target and performs them; the sidebar view draws the entries.
namespace velmo::SidebarMenu {

// What the menu acts on. The case number (the index in `value`) leads the hash, then the payload.
struct Target {
    struct EmptySpace {  // the empty area of the sidebar
        bool operator==(const EmptySpace&) const = default;
    };
    struct All {
        bool operator==(const All&) const = default;
    };
    struct Space {
        std::string id;
        bool operator==(const Space&) const = default;
    };
    struct OfDestination {
        Destination destination;
        bool operator==(const OfDestination&) const = default;
    };

    std::variant<EmptySpace, All, Space, OfDestination> value;

    [[nodiscard]] static Target emptySpace() { return {EmptySpace{}}; }
    [[nodiscard]] static Target all() { return {All{}}; }
    [[nodiscard]] static Target space(std::string id) { return {Space{std::move(id)}}; }
    [[nodiscard]] static Target destination(Destination destination) { return {OfDestination{std::move(destination)}}; }

    bool operator==(const Target&) const = default;
};

// The commands, in declaration order; the raw text is the case name.
enum class Item {
    newSpace,
    newSpaceFromMyTeam,
    newSpaceFromVIPs,
    newSpaceFromTools,
    showAllMail,
    open,
    rename,
    changeIcon,
    editRules,
    writingNotes,
    markAllRead,
    moveUp,
    moveDown,
    removeSpace,
};

[[nodiscard]] std::string_view title(Item item) noexcept;
// Drawn in the destructive style: only `removeSpace`.
[[nodiscard]] constexpr bool isDestructive(Item item) noexcept { return item == Item::removeSpace; }

// A command, or a separator (no item).
struct Entry {
    std::optional<Item> item;

    [[nodiscard]] static Entry of(Item item) { return {item}; }
    [[nodiscard]] static Entry separator() { return {}; }
    [[nodiscard]] bool isSeparator() const noexcept { return !item; }

    bool operator==(const Entry&) const = default;
};

// The keyboard hint beside a command: one character, with or without Ctrl.
struct Key {
    std::string character;
    bool command = false;  // Ctrl is part of the shortcut

    // "Ctrl+R", or "R" alone; read as the shortcut table labels its strokes.
    [[nodiscard]] std::string hint() const;

    bool operator==(const Key&) const = default;
};

// The command of the command table an item runs; none for "Open", which runs the place keys'
// commands where it has their key, and for "Writing notes", which this menu never offers.
[[nodiscard]] std::optional<std::string_view> commandID(Item item) noexcept;
[[nodiscard]] std::optional<Item> itemOfCommand(std::string_view id) noexcept;

// A target as the text its items' commands take ("space:<id>", "stack:fyi", "inbox", "later",
// "all", "empty"), and back; none for a text no target writes.
[[nodiscard]] std::string encoded(const Target& target);
[[nodiscard]] std::optional<Target> decoded(std::string_view text);

// Every entry for a target, before the model says which commands can run.
[[nodiscard]] std::vector<Entry> layout(const Target& target);

// The entries for a target with only the items `canRun` accepts (asked once per item, in order,
// never for a separator). A separator stays only between two kept items, so the result never
// begins or ends with one and never holds two in a row.
[[nodiscard]] std::vector<Entry> entries(const Target& target, const std::function<bool(Item)>& canRun);

}  // namespace velmo::SidebarMenu

namespace velmo {

template <>
struct RawNames<SidebarMenu::Item> {
    static constexpr std::pair<SidebarMenu::Item, std::string_view> table[] = {
        {SidebarMenu::Item::newSpace, "newSpace"},
        {SidebarMenu::Item::newSpaceFromMyTeam, "newSpaceFromMyTeam"},
        {SidebarMenu::Item::newSpaceFromVIPs, "newSpaceFromVIPs"},
        {SidebarMenu::Item::newSpaceFromTools, "newSpaceFromTools"},
        {SidebarMenu::Item::showAllMail, "showAllMail"},
        {SidebarMenu::Item::open, "open"},
        {SidebarMenu::Item::rename, "rename"},
        {SidebarMenu::Item::changeIcon, "changeIcon"},
        {SidebarMenu::Item::editRules, "editRules"},
        {SidebarMenu::Item::writingNotes, "writingNotes"},
        {SidebarMenu::Item::markAllRead, "markAllRead"},
        {SidebarMenu::Item::moveUp, "moveUp"},
        {SidebarMenu::Item::moveDown, "moveDown"},
        {SidebarMenu::Item::removeSpace, "removeSpace"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::SidebarMenu::Target> {
    std::size_t operator()(const velmo::SidebarMenu::Target& target) const noexcept;
};

template <>
struct std::hash<velmo::SidebarMenu::Item> : velmo::RawValueHash<velmo::SidebarMenu::Item> {};

template <>
struct std::hash<velmo::SidebarMenu::Key> {
    std::size_t operator()(const velmo::SidebarMenu::Key& key) const noexcept;
};
