#pragma once
#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/design/tour_anchor_attachment.hpp"
#include "ui/design/hint_label.hpp"
#include "ui/window/sidebar_spaces.hpp"

namespace velmo {

class InboxModel;
class SidebarContextMenu;
class SidebarLabel;
class SidebarRow;
namespace sidebar {
class IconButtonStyle;
}

// The spaces of the sidebar: "All", one row per space in the sidebar's order and "New space".
// In the full form a space row has an icon button that opens the space's icon tray beside it and
// a name button that shows the space; in the compact form one button shows the space, with an
// unread dot and a hover hint. A space row anchors its icon, editor and removal trays, "New space"
// the editor of a new space. Rows keep their identity (the space id) while spaces come, go and
// move, so a held row stays held. It holds the model weakly. Main thread only.
class SidebarSpacesSection : public Gtk::Box {
public:
    SidebarSpacesSection(const std::shared_ptr<InboxModel>& model, SidebarContextMenu& menu);
    ~SidebarSpacesSection() override;
    SidebarSpacesSection(const SidebarSpacesSection&) = delete;
    SidebarSpacesSection& operator=(const SidebarSpacesSection&) = delete;

    void show(const SidebarSpaces& spaces, bool isCompact);

    // The row of "All" (no id) or of a space; none while it is not shown.
    [[nodiscard]] SidebarRow* row(const std::optional<std::string>& spaceID);
    // The full form's name button, and the compact form's one button.
    [[nodiscard]] SidebarLabel* nameButton(const std::optional<std::string>& spaceID);
    [[nodiscard]] SidebarLabel* compactButton(const std::optional<std::string>& spaceID);
    [[nodiscard]] sidebar::IconButtonStyle* iconButton(const std::string& spaceID);
    // What the icon button of a space says aloud.
    [[nodiscard]] std::optional<std::string> iconLabel(const std::string& spaceID) const;
    // The spoken names of the shown buttons, in order (for the full form, the name buttons).
    [[nodiscard]] std::vector<std::string> spokenNames() const;
    [[nodiscard]] SidebarRow& newSpaceRow() noexcept;
    [[nodiscard]] SidebarLabel& newSpaceButton() noexcept;
    [[nodiscard]] std::pair<HoverHintContent, bool> hoverHintOf(const SidebarLabel& button) const;

private:
    struct SpaceRowView;
    struct NewSpaceView;

    SpaceRowView* find(const std::optional<std::string>& spaceID) const;

    std::weak_ptr<InboxModel> model_;
    SidebarContextMenu& menu_;
    bool isCompact_ = false;
    std::vector<std::unique_ptr<SpaceRowView>> rows_;
    std::unique_ptr<NewSpaceView> newSpace_;
    TourAnchorAttachment tourAnchor_{*this, TourTarget::spaces};
};

}  // namespace velmo
