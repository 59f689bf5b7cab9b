/*
 * Builds the sidebar's context menu as plain data and translates its items and targets to and from
 * text. A fixed layout is chosen by the kind of target, then filtered through the caller's
 * predicate, which decides what can run. One table serves both directions between items and
 * command ids, and the target's writer and reader share their prefixes, so the two directions stay
 * in step. No function keeps state between calls.
 */
#include "ui/commands/sidebar_menu.hpp"

#include "platform/hash/hash_fields.hpp"
#include "ui/commands/key_stroke.hpp"

namespace velmo::SidebarMenu {

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// new item without a title. The views refer to string literals and never expire.
std::string_view title(Item item) noexcept {
    switch (item) {
        case Item::newSpace: return "New space";
        case Item::newSpaceFromMyTeam: return "New space from My team";
        case Item::newSpaceFromVIPs: return "New space from VIPs";
        case Item::newSpaceFromTools: return "New space from From tools";
        case Item::showAllMail: return "Show All mail";
        case Item::open: return "Open";
        case Item::rename: return "Rename";
        case Item::changeIcon: return "Change icon";
        case Item::editRules: return "Edit rules";
        case Item::writingNotes: return "Writing notes";
        case Item::markAllRead: return "Mark all as read";
        case Item::moveUp: return "Move up";
        case Item::moveDown: return "Move down";
        case Item::removeSpace: return "Remove space";
    }
    // Reached only by a value outside the enum.
    return {};
}

// Goes through KeyStroke so that the menu labels keys as the shortcut table does: "n" with Ctrl
// reads "Ctrl+N". Shift is not part of such a key.
std::string Key::hint() const { return KeyStroke{.key = InboxKey::character(character), .command = command}.hint(); }

// Order here is the order on screen, and entries() keeps it. The separator sets "Remove space"
// apart from the other space commands.
std::vector<Entry> layout(const Target& target) {
    if (std::holds_alternative<Target::EmptySpace>(target.value)) {
        return {Entry::of(Item::newSpace), Entry::of(Item::newSpaceFromMyTeam), Entry::of(Item::newSpaceFromVIPs),
                Entry::of(Item::newSpaceFromTools), Entry::of(Item::showAllMail)};
    }
    if (std::holds_alternative<Target::Space>(target.value)) {
        return {Entry::of(Item::open),        Entry::of(Item::rename),      Entry::of(Item::changeIcon),
                Entry::of(Item::editRules),   Entry::of(Item::writingNotes), Entry::of(Item::markAllRead),
                Entry::of(Item::moveUp),      Entry::of(Item::moveDown),    Entry::separator(),
                Entry::of(Item::removeSpace)};
    }
    // Shared by All and every destination, which have no space to rename, move or remove.
    return {Entry::of(Item::open), Entry::of(Item::markAllRead)};
}

namespace {

// Read in both directions with the first match winning, so each item and each id may appear only
// once. An item left out, such as open, simply has no command.
constexpr std::pair<Item, std::string_view> kCommands[] = {
    {Item::newSpace, "new-space"},
    {Item::newSpaceFromMyTeam, "new-space-from-my-team"},
    {Item::newSpaceFromVIPs, "new-space-from-vips"},
    {Item::newSpaceFromTools, "new-space-from-tools"},
    {Item::showAllMail, "show-all-mail"},
    {Item::rename, "rename-space"},
    {Item::changeIcon, "change-space-icon"},
    {Item::editRules, "edit-space-rules"},
    {Item::markAllRead, "mark-all-read"},
    {Item::moveUp, "move-space-up"},
    {Item::moveDown, "move-space-down"},
    {Item::removeSpace, "remove-space"},
};

// Used for writing and for reading a target; changing one changes both directions, but texts
// already written with the old prefix no longer read back.
constexpr std::string_view kSpacePrefix = "space:";
constexpr std::string_view kStackPrefix = "stack:";

}  // namespace

std::optional<std::string_view> commandID(Item item) noexcept {
    for (const auto& [each, id] : kCommands) {
        if (each == item) return id;
    }
    return std::nullopt;
}

// The id must match whole and in case; anything else gives nothing.
std::optional<Item> itemOfCommand(std::string_view id) noexcept {
    for (const auto& [item, each] : kCommands) {
        if (each == id) return item;
    }
    return std::nullopt;
}

// One overload per kind of target, so a new alternative in the variant does not compile until it
// has a text.
std::string encoded(const Target& target) {
    struct Writer {
        std::string operator()(const Target::EmptySpace&) const { return "empty"; }
        std::string operator()(const Target::All&) const { return "all"; }
        std::string operator()(const Target::Space& space) const { return std::string(kSpacePrefix) + space.id; }
        std::string operator()(const Target::OfDestination& of) const {
            if (const auto* stack = std::get_if<Destination::OneStack>(&of.destination.value)) {
                return std::string(kStackPrefix) + std::string(rawValue(stack->stack));
            }
            // Any destination that is neither a single stack nor Later is written as "inbox".
            return std::holds_alternative<Destination::Later>(of.destination.value) ? "later" : "inbox";
        }
    };
    return std::visit(Writer{}, target.value);
}

// The fixed words are compared whole before the prefixes, and a space always carries its prefix,
// so a space whose id is "inbox" is written "space:inbox" and cannot be taken for the inbox
// itself.
std::optional<Target> decoded(std::string_view text) {
    if (text == "empty") return Target::emptySpace();
    if (text == "all") return Target::all();
    if (text == "inbox") return Target::destination(Destination::inbox());
    if (text == "later") return Target::destination(Destination::later());
    // The rest is the space's id whole, whatever it holds.
    if (text.starts_with(kSpacePrefix) && text.size() > kSpacePrefix.size()) {
        return Target::space(std::string(text.substr(kSpacePrefix.size())));
    }
    // The remainder must be a known stack name; "stack:none" fails that and falls through to the
    // empty result.
    if (text.starts_with(kStackPrefix)) {
        if (const auto stack = fromRaw<StackKind>(text.substr(kStackPrefix.size()))) {
            return Target::destination(Destination::stack(*stack));
        }
    }
    return std::nullopt;
}

// A separator is held back until a later item is kept. With only rename and removeSpace accepted,
// rename is added, the separator is noted, and removeSpace then brings both in. If removeSpace is
// refused, the note is dropped at the end. The predicate must hold a function, since calling an
// empty one throws.
std::vector<Entry> entries(const Target& target, const std::function<bool(Item)>& canRun) {
    std::vector<Entry> kept;
    bool separatorPending = false;
    for (const auto& entry : layout(target)) {
        if (entry.isSeparator()) {
            // With nothing kept so far the separator would come first, so it is forgotten.
            separatorPending = !kept.empty();
            continue;
        }
        // The item is present here because separators have already left the loop step above.
        if (!canRun(*entry.item)) continue;
        if (separatorPending) kept.push_back(Entry::separator());
        separatorPending = false;
        kept.push_back(entry);
    }
    return kept;
}

}  // namespace velmo::SidebarMenu

// The variant's index goes in first, so the two kinds without a payload, EmptySpace (0) and All
// (1), hash different input. A new kind with a payload needs its own branch to have that payload
// counted.
std::size_t std::hash<velmo::SidebarMenu::Target>::operator()(const velmo::SidebarMenu::Target& target) const noexcept {
    using Target = velmo::SidebarMenu::Target;
    if (const auto* space = std::get_if<Target::Space>(&target.value)) {
        return velmo::hashFields(target.value.index(), space->id);
    }
    if (const auto* destination = std::get_if<Target::OfDestination>(&target.value)) {
        return velmo::hashFields(target.value.index(), destination->destination);
    }
    return velmo::hashFields(target.value.index());
}

// Covers the same two fields as equality, so equal keys hash alike.
std::size_t std::hash<velmo::SidebarMenu::Key>::operator()(const velmo::SidebarMenu::Key& key) const noexcept {
    return velmo::hashFields(key.character, key.command);
}
