/*
 * Builds the spaces section afresh on each call from the model's current snapshot, query and
 * trays, and keeps nothing between calls. One helper makes both "All" and the space rows, so their
 * texts follow the same rules; its caller settles the positions and which parts exist. The tray
 * functions give values that can be compared with the open tray, which is how the "New space" row
 * knows that its editor is open.
 */
#include "ui/window/sidebar_spaces.hpp"

#include <utility>

#include "ui/commands/sidebar_menu.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/commands/sidebar_menu.hpp"
#include "ui/wording/count_phrase.hpp"
#include "ui/window/sidebar_content.hpp"

namespace velmo {
namespace {

// Ctrl with a digit shows the n-th space, 0 all mail; the keys stop at 9.
constexpr int kLastKeyedSpace = 9;

SidebarSpaceRow spaceRow(const InboxModel& model, std::optional<std::string> spaceID, std::string name, Icon icon,
                         std::int64_t unread, int position) {
    SidebarSpaceRow row;
    // Must come before the move below, which empties spaceID; later lines read row.spaceID
    // instead.
    row.tint = tint(spaceID, model);
    row.spaceID = std::move(spaceID);
    row.name = std::move(name);
    row.icon = icon;
    row.unread = unread;
    row.position = position;
    // Both sides are optional: a query without a space id matches "All". A to-do place on show
    // leaves no row selected.
    row.isSelected = model.query->spaceID == row.spaceID && !model.showsTodos();
    if (position <= kLastKeyedSpace) row.key = SidebarMenu::Key{std::to_string(position), true}.hint();
    row.accessibilityLabel = row.name;
    // In en_US, 1234 gives "1,234", "1,234 unread" and a label ending in "1,234 unread threads".
    if (unread >= 1) {
        row.countText = wholeNumber(unread, model.locale);
        row.unreadText = *row.countText + " unread";
        row.accessibilityLabel += ", " + model.countPhrase(unread, "unread thread");
    }
    if (row.spaceID) {
        row.iconAccessibilityLabel =
            "Icon of " + row.name + ": " + title(icon) + ". " + std::string(SidebarSpaces::changeIconTooltip);
    }
    // Comes last because it copies the texts and key settled above.
    row.hint = {row.name, row.unreadText, row.key, HorizontalEdge::trailing};
    return row;
}

}  // namespace

SidebarSpaces sidebarSpaces(const InboxModel& model, bool isCompact) {
    SidebarSpaces made;
    const SidebarSnapshot& sidebar = model.sidebar.get();
    if (!sidebar.spaces.empty()) {
        made.rows.reserve(sidebar.spaces.size() + 1);
        made.rows.push_back(spaceRow(model, std::nullopt, std::string(SidebarSpaces::allName), Icon::all,
                                     sidebar.allUnreadCount, 0));
        int position = 0;
        for (const SpaceSummary& space : sidebar.spaces) {
            // Counting starts at 1 since "All" holds 0, so a row's position equals its index in
            // rows.
            made.rows.push_back(spaceRow(model, space.id, space.name, space.icon, space.unreadCount, ++position));
        }
    }
    if (model.triageModel.canEditSpaces()) {
        SidebarNewSpaceRow newSpace;
        // Compares with the editor tray that has no space id; an editor open on an existing space
        // does not match.
        newSpace.isEditorOpen = model.trays.tray.get() == spaceEditorTray(std::nullopt);
        newSpace.hint = {std::string(SidebarNewSpaceRow::title), std::nullopt, std::nullopt, HorizontalEdge::trailing};
        newSpace.isHintEnabled = isCompact && !newSpace.isEditorOpen;
        made.newSpace = std::move(newSpace);
    }
    return made;
}

InboxTray spaceIconTray(const std::string& spaceID) { return InboxTray{InboxTray::SpaceIcon{spaceID}}; }

InboxTray spaceEditorTray(const std::optional<std::string>& spaceID) {
    return InboxTray{InboxTray::SpaceEditor{spaceID}};
}

InboxTray removeSpaceTray(const std::string& spaceID) { return InboxTray{InboxTray::RemoveSpace{spaceID}}; }

}  // namespace velmo
