#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "ui/design/geometry.hpp"
#include "ui/design/window_layout.hpp"

namespace velmo {

class InboxModel;

// What the main window's columns depend on besides the window width.
struct ColumnInputs {
    std::optional<WindowLayout::Sidebar> sidebarPreference{};
    WindowLayout::ColumnWidths columns{};
    // The content width the layout is computed for.
    double windowWidth = 0;
    // The device setting: the list stays visible beside an open thread.
    bool showsListBesideThread = true;
    bool hasOpenThread = false;
    bool isReadingExpanded = false;
    // The inbox shows the to-do pane and that pane holds the keyboard.
    bool todoPaneHasKeyboard = false;
    bool isSettingsOpen = false;

    bool operator==(const ColumnInputs&) const = default;
};

// Where "Back to the list" stands over the reading pane, and what it does.
struct BackToListPlacement {
    static constexpr double kHeight = 52;
    static constexpr double kCollapsingPadding = 96;
    static constexpr double kClosingPadding = 32;

    // True: it collapses the expanded pane; false: it closes the thread.
    bool collapses = false;

    // Clear of the sidebar's toggle when the pane covers the window, else near the pane's edge.
    [[nodiscard]] double leadingPadding() const noexcept { return collapses ? kCollapsingPadding : kClosingPadding; }
    // Collapses the expanded pane, or closes the thread and returns to the list.
    void perform(InboxModel& model) const;

    bool operator==(const BackToListPlacement&) const = default;
};

// Which columns show and how, for one state of the window: computed afresh whenever an input
// changes, so nothing here is remembered.
struct ColumnFlags {
    // The top padding of the pane's content when it stands alone, clear of the window's controls.
    static constexpr double kTopInset = 44;

    // The layout after the list gave way to an open thread.
    WindowLayout layout;
    // Expanded reading of an open thread: the pane covers the whole window.
    bool paneFillsWindow = false;
    // One column shows the pane rather than the list.
    bool isPaneShown = false;
    bool isSidebarHidden = false;
    bool isListHidden = false;
    bool isPaneHidden = false;
    bool hasTopInset = false;
    // The list may take the keyboard.
    bool isListReachable = false;
    // The compact sidebar has no room for the sync status line; the list shows it.
    bool listShowsStatusLine = false;
    bool showsDividers = true;
    // The leading inset of the area trays are placed in.
    double trayCanvasInset = 0;
    std::optional<BackToListPlacement> backToList{};

    [[nodiscard]] double paneTopInset() const noexcept { return hasTopInset ? kTopInset : 0; }

    bool operator==(const ColumnFlags&) const = default;
};

[[nodiscard]] ColumnFlags columnFlags(const ColumnInputs& inputs) noexcept;

// Places the sidebar, the list and the pane side by side. Children are given in that order.
struct WindowColumns {
    // A proposal leaves a side unspecified when the container asks for its natural size.
    static constexpr double kUnspecifiedSide = 10;

    WindowLayout layout;
    bool paneFillsWindow = false;

    // The proposed size, with each unspecified side taken as kUnspecifiedSide.
    [[nodiscard]] static Size sizeThatFits(std::optional<double> width, std::optional<double> height) noexcept;
    // The children's frames within `bounds`, each the full height; none unless there are exactly
    // three. In one column the list and the pane share a frame and only one of them shows.
    [[nodiscard]] std::vector<Rect> frames(const Rect& bounds, std::size_t childCount) const;
};

}  // namespace velmo
