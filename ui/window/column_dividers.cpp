/*
 * Turns a window layout into draggable edges whose actions write back to the window state, and
 * tracks one edge's drag between renders. Drag steps store a new width without committing; the end
 * of the drag commits it once. Edges carry values from the layout they were built from, so they
 * must be rebuilt after a change.
 */
#include "ui/window/column_dividers.hpp"

#include <cmath>

#include "ui/session/window_state.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {
namespace {

ColumnEdge sidebarEdge(const WindowLayout& layout, double windowWidth, WindowState& state) {
    const bool compact = layout.sidebar == WindowLayout::Sidebar::compact;
    ColumnEdge edge;
    edge.label = "Sidebar width";
    edge.value = compact ? "Collapsed" : pointsText(layout.sidebarWidth);
    edge.position = layout.sidebarWidth;
    edge.isAtStop = compact;
    edge.drag = [&state, windowWidth](double x) {
        const WindowLayout::StoredChoices choices =
            WindowLayout::draggingSidebar(x, state.sidebarPreference(), state.columns(), windowWidth);
        state.setSidebarPreference(choices.sidebar);
        state.setColumns(choices.columns);
    };
    edge.nudge = [&state, windowWidth](double distance) { state.resizeSidebar(distance, windowWidth); };
    edge.reset = [&state] {
        WindowLayout::ColumnWidths columns = state.columns();
        // Clears the sidebar's width alone; the copy keeps the list's.
        columns.sidebar.reset();
        state.setColumns(columns);
        state.commit();
    };
    edge.commit = [&state] { state.commit(); };
    return edge;
}

ColumnEdge listEdge(const WindowLayout& layout, double windowWidth, WindowState& state) {
    const double position = layout.sidebarWidth + layout.listWidth;
    ColumnEdge edge;
    edge.label = "List width";
    edge.value = pointsText(layout.listWidth);
    edge.position = position;
    edge.drag = [&state, windowWidth](double x) { state.moveListDivider(x, windowWidth); };
    // Steps from the position at build time: an edge at 600 nudged by 16 moves to 616.
    edge.nudge = [&state, windowWidth, position](double distance) {
        state.moveListDivider(position + distance, windowWidth);
        state.commit();
    };
    edge.reset = [&state] {
        WindowLayout::ColumnWidths columns = state.columns();
        columns.list.reset();
        state.setColumns(columns);
        state.commit();
    };
    edge.commit = [&state] { state.commit(); };
    return edge;
}

}  // namespace

std::vector<ColumnEdge> ColumnDividers::edges(const WindowLayout& layout, double windowWidth, WindowState& state) {
    std::vector<ColumnEdge> made{sidebarEdge(layout, windowWidth, state)};
    // A single column has no list edge to drag.
    if (!layout.isSingleColumn) made.push_back(listEdge(layout, windowWidth, state));
    return made;
}

std::string pointsText(double width) {
    const double whole = std::trunc(width);
    // Converting NaN or infinity to an integer is undefined, so both read as 0; 232.9 reads as
    // "232 points".
    return std::to_string(std::isfinite(whole) ? static_cast<long long>(whole) : 0LL) + " points";
}

void ColumnDividerDrag::change(const ColumnEdge& edge, double x) {
    isDragging_ = true;
    if (edge.drag) edge.drag(x);
}

void ColumnDividerDrag::end(const ColumnEdge& edge) {
    // Ending without a movement commits nothing.
    if (!isDragging_) return;
    // Cleared before the commit, so a render it causes already sees the drag as over.
    isDragging_ = false;
    if (edge.commit) edge.commit();
}

void ColumnDividerDrag::show(const ColumnEdge& edge) {
    const bool flipped = shownAtStop_ && *shownAtStop_ != edge.isAtStop;
    // Stored outside drags too, so a stop reached by other means plays nothing when the next drag
    // starts.
    shownAtStop_ = edge.isAtStop;
    if (flipped && isDragging_) Feedback::shared()->play(FeedbackMoment::snap);
}

}  // namespace velmo
