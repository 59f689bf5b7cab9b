#pragma once
// The sidebar's spaces section worked out from the inbox model without a toolkit: the "All" row,
// one row per space of the sidebar snapshot and the "New space" row, each with its selection,
// key, tint, spoken labels and hover hint. The view draws this and calls the model.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/hint_label.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace velmo {

class InboxModel;

// "All" (no space id) or one space.
struct SidebarSpaceRow {
    std::optional<std::string> spaceID{};
    std::string name;
    Icon icon = Icon::all;
    SpaceTint tint = SpaceTint::none;
    std::int64_t unread = 0;
    int position = 0;  // among the sidebar's spaces, from 1; 0 for "All"
    bool isSelected = false;
    // "Ctrl+0" for "All", "Ctrl+1" to "Ctrl+9" for the first nine spaces; none after them.
    std::optional<std::string> key{};
    std::optional<std::string> countText{};   // the unread count in the model's locale; none below 1
    std::optional<std::string> unreadText{};  // "4 unread"; none below 1
    std::string accessibilityLabel;           // "Work", "Work, 1 unread thread"
    // The full form's icon button of a space: "Icon of Work: mail alt. Change icon". None for "All".
    std::optional<std::string> iconAccessibilityLabel{};
    HoverHintContent hint;  // the compact form's, always on there

    bool operator==(const SidebarSpaceRow&) const = default;
};

struct SidebarNewSpaceRow {
    static constexpr std::string_view title = "New space";

    bool isEditorOpen = false;  // the space editor for a new space is the open tray
    HoverHintContent hint;
    bool isHintEnabled = false;  // compact only, and not while its editor is open

    bool operator==(const SidebarNewSpaceRow&) const = default;
};

struct SidebarSpaces {
    static constexpr std::string_view allName = "All";
    static constexpr std::string_view changeIconTooltip = "Change icon";

    // "All" and the spaces in the sidebar's order; empty while the sidebar lists no space.
    std::vector<SidebarSpaceRow> rows;
    // While spaces can be made.
    std::optional<SidebarNewSpaceRow> newSpace{};

    [[nodiscard]] bool isEmpty() const noexcept { return rows.empty() && !newSpace; }

    bool operator==(const SidebarSpaces&) const = default;
};

[[nodiscard]] SidebarSpaces sidebarSpaces(const InboxModel& model, bool isCompact);

// The trays a space row anchors: its icon tray beside the icon, its editor and removal beside the
// row; the "New space" row anchors the editor of a new space.
[[nodiscard]] InboxTray spaceIconTray(const std::string& spaceID);
[[nodiscard]] InboxTray spaceEditorTray(const std::optional<std::string>& spaceID);
[[nodiscard]] InboxTray removeSpaceTray(const std::string& spaceID);

}  // namespace velmo
