/*
 * Works out which of the window's columns show, and where each one lies. columnFlags turns the
 * window's state into a layout and flags; WindowColumns turns a layout and the same
 * pane-fills-window flag into frames, and BackToListPlacement carries out the way back that the
 * flags chose. Nothing is kept between calls.
 */
#include "ui/window/window_columns.hpp"

#include "ui/commands/inbox_command.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

void BackToListPlacement::perform(InboxModel& model) const {
    if (collapses) {
        model.toggleExpandedReading();
    } else {
        model.perform(InboxCommand::close);
    }
}

ColumnFlags columnFlags(const ColumnInputs& inputs) noexcept {
    ColumnFlags flags{WindowLayout(inputs.sidebarPreference, inputs.columns, inputs.windowWidth)};
    // Without the list beside the thread, an open thread takes the list's room too.
    const bool listStays = inputs.showsListBesideThread || !inputs.hasOpenThread;
    // Has to come before the flags below, which read the single-column state and the widths from
    // the adjusted layout.
    flags.layout = flags.layout.withPaneFillingWindow(!listStays);
    const bool single = flags.layout.isSingleColumn;
    // Expanded reading counts only with a thread open, so a leftover setting cannot hide the list
    // behind an empty pane.
    flags.paneFillsWindow = inputs.isReadingExpanded && inputs.hasOpenThread;
    flags.isPaneShown = single && (inputs.hasOpenThread || inputs.todoPaneHasKeyboard);
    flags.isSidebarHidden = flags.paneFillsWindow;
    flags.isListHidden = (single && flags.isPaneShown) || flags.paneFillsWindow;
    flags.isPaneHidden = single && !flags.isPaneShown;
    flags.hasTopInset = single || flags.paneFillsWindow;
    flags.isListReachable = !flags.isListHidden && !inputs.isSettingsOpen;
    flags.listShowsStatusLine = flags.layout.sidebar == WindowLayout::Sidebar::compact;
    flags.showsDividers = !flags.paneFillsWindow;
    flags.trayCanvasInset = flags.paneFillsWindow ? 0 : flags.layout.sidebarWidth;
    // Tested first because both conditions can hold in one column: an expanded thread is collapsed
    // before it can be closed.
    if (flags.paneFillsWindow) {
        flags.backToList = BackToListPlacement{true};
    } else if (flags.isPaneShown) {
        flags.backToList = BackToListPlacement{false};
    }
    return flags;
}

Size WindowColumns::sizeThatFits(std::optional<double> width, std::optional<double> height) noexcept {
    return {width.value_or(kUnspecifiedSide), height.value_or(kUnspecifiedSide)};
}

std::vector<Rect> WindowColumns::frames(const Rect& bounds, std::size_t childCount) const {
    if (childCount != 3) return {};
    const double x0 = bounds.origin.x;
    const double y0 = bounds.origin.y;
    const double height = bounds.size.height;
    const double listX = x0 + layout.sidebarWidth;
    Rect pane{{listX, y0}, {layout.paneWidth, height}};
    if (paneFillsWindow) {
        pane = bounds;
    } else if (!layout.isSingleColumn) {
        // With a sidebar of 200 and a list of 300 from x 0, the list starts at 200 and the pane at
        // 500.
        pane.origin.x = listX + layout.listWidth;
    }
    return {
        Rect{{x0, y0}, {layout.sidebarWidth, height}},
        Rect{{listX, y0}, {layout.listWidth, height}},
        pane,
    };
}

}  // namespace velmo
