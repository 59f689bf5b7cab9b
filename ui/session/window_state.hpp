#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "ui/design/window_layout.hpp"

namespace velmo {

// The user's column layout of one main window: the sidebar choice and the dragged column widths,
// changed by the dividers, the keyboard and the sidebar toggle, and stored through `onCommit`.
// Main thread only.
class WindowState {
public:
    using CommitHandler = std::function<void(std::optional<WindowLayout::Sidebar>, const WindowLayout::ColumnWidths&)>;

    [[nodiscard]] std::optional<WindowLayout::Sidebar> sidebarPreference() const noexcept { return sidebarPreference_; }
    [[nodiscard]] const WindowLayout::ColumnWidths& columns() const noexcept { return columns_; }
    // Observers hear only real changes: setting the current value again is quiet.
    void setSidebarPreference(std::optional<WindowLayout::Sidebar> preference);
    void setColumns(const WindowLayout::ColumnWidths& columns);
    void observe(std::function<void()> observer) { observers_.push_back(std::move(observer)); }

    // Widens the sidebar by `distance` (negative narrows, and far enough collapses it), then commits.
    void resizeSidebar(double distance, double windowWidth);
    // Moves the list divider to `position` from the window's leading edge: the list keeps at least
    // 420 points, the pane 380. Nothing in one column. Not committed: the drag commits at its end.
    void moveListDivider(double position, double windowWidth);
    // Hands the current choice and widths to `onCommit`, when set.
    void commit() const;

    CommitHandler onCommit{};

private:
    void notify() const;

    std::optional<WindowLayout::Sidebar> sidebarPreference_{};
    WindowLayout::ColumnWidths columns_{};
    std::vector<std::function<void()>> observers_{};
};

}  // namespace velmo
