// The inbox's palette commands that change what the list shows: its filters and the folding of its
// sections.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/commands/key_stroke.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

std::vector<PaletteCommand> InboxModel::filterCommands() {
    const ThreadFilters filters = search.activeFilters();
    // Away from a list of threads the filters are offered only to clear one that is on: an empty
    // list may be empty because of it.
    if (content() != Content::threads() && !filters.isActive()) return {};
    std::vector<PaletteCommand> commands;
    // Each filter's entry runs its command of the table, which toggles it.
    const auto filter = [&](std::string id, bool isOn, std::string addTitle, std::string clearTitle,
                            std::vector<std::string> keywords, std::string_view command) {
        commands.push_back(runningThroughTable({.id = std::move(id),
                                                .title = isOn ? std::move(clearTitle) : std::move(addTitle),
                                                .keywords = std::move(keywords),
                                                .group = PaletteGroup::view},
                                               {command}));
    };
    filter("filter.unread", filters.unreadOnly, "Filter by unread", "Clear unread filter",
           {"Unread only", "Show unread"}, "filter-unread");
    filter("filter.attachment", filters.hasAttachment, "Filter by attachment", "Clear attachment filter",
           {"Has attachment", "Files"}, "filter-attachment");
    filter("filter.from", filters.from.has_value(), "Filter by sender\u2026", "Clear sender filter",
           {"From", "Person"}, "filter-from");
    // The search text has no term for needs reply, so a search cannot turn it on or off.
    if (!isSearching()) {
        filter("filter.needsReply", filters.needsReply, "Filter by needs reply", "Clear needs reply filter",
               {"Needs reply", "Waiting", "Answer"}, "filter-needs-reply");
    }
    const int filtersOn = int{filters.unreadOnly} + int{filters.hasAttachment} + int{filters.from.has_value()} +
                          int{filters.needsReply};
    if (filtersOn >= 2) filter("filter.clear", false, "Clear all filters", "", {"Reset filters"}, "clear-filters");
    return commands;
}

std::vector<PaletteCommand> InboxModel::foldCommands() {
    const auto& shown = layout.get();
    if (content() != Content::threads() || !shown.isCollapsible()) return {};
    const std::optional<int> current = selectedRow.get() ? shown.sectionOfRow(*selectedRow.get()) : std::nullopt;
    const auto& sectionList = shown.sections();
    std::vector<PaletteCommand> commands;
    commands.reserve(sectionList.size());
    for (std::size_t index = 0; index < sectionList.size(); ++index) {
        const int section = static_cast<int>(index);
        const bool folded = shown.collapsed().contains(sectionList[index].id);
        // The selection's section is the arrow keys' to fold or unfold, and shows that arrow; any
        // other is folded by its index.
        std::optional<std::string> key;
        CommandCall call{"toggle-fold", section};
        if (current == section) {
            const InboxCommand arrow = folded ? InboxCommand::expand : InboxCommand::collapse;
            key = KeyStroke{InboxKey::special(folded ? InboxKey::Special::right : InboxKey::Special::left)}.hint();
            call = CommandCall::of(arrow);
        }
        commands.push_back(runningThroughTable({.id = "fold." + std::to_string(index),
                                                .title = (folded ? "Unfold " : "Fold ") + sectionList[index].title,
                                                .keywords = folded ? std::vector<std::string>{"Expand", "Show", "Stack"}
                                                                   : std::vector<std::string>{"Collapse", "Hide", "Stack"},
                                                .key = std::move(key),
                                                .group = PaletteGroup::view},
                                               call));
    }
    return commands;
}

}  // namespace velmo
