/*
 * Holds one window's sidebar choice and column widths, and tells observers when either changes.
 * Only the two setters change them, so the resize methods go through these and stay quiet when
 * nothing moved. A sidebar resize commits at once, while a divider move leaves that to its caller.
 */
#include "ui/session/window_state.hpp"

namespace velmo {

void WindowState::setSidebarPreference(std::optional<WindowLayout::Sidebar> preference) {
    if (preference == sidebarPreference_) return;
    sidebarPreference_ = preference;
    notify();
}

void WindowState::setColumns(const WindowLayout::ColumnWidths& columns) {
    if (columns == columns_) return;
    columns_ = columns;
    notify();
}

void WindowState::resizeSidebar(double distance, double windowWidth) {
    const WindowLayout layout(sidebarPreference_, columns_, windowWidth);
    const WindowLayout::StoredChoices choices =
        WindowLayout::draggingSidebar(layout.sidebarWidth + distance, sidebarPreference_, columns_, windowWidth);
    // When both values change, observers are called twice, and at the first call the columns are
    // still the old ones.
    setSidebarPreference(choices.sidebar);
    setColumns(choices.columns);
    commit();
}

void WindowState::moveListDivider(double position, double windowWidth) {
    const WindowLayout layout(sidebarPreference_, columns_, windowWidth);
    const std::optional<double> list = layout.listWidthDragging(position);
    if (!list) return;
    WindowLayout::ColumnWidths columns = columns_;
    columns.list = *list;
    setColumns(columns);
}

void WindowState::commit() const {
    if (onCommit) onCommit(sidebarPreference_, columns_);
}

void WindowState::notify() const {
    for (const auto& observer : observers_) observer();
}

}  // namespace velmo
