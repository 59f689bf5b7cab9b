/*
 * Stands in for a table on screen by doing geometry with the controller's row heights and logging
 * what the controller asks for. The row count is copied from the layout on a reload and adjusted
 * by row changes, so it can lag behind the layout until the controller calls. Scrolls and
 * selections asked for by the controller are logged; the user's own skip the log and are reported
 * to the controller.
 */
#include "ui/threadlist/recording_table_host.hpp"

#include <algorithm>
#include <utility>

#include "ui/threadlist/thread_table_controller.hpp"

namespace velmo {

RecordingTableHost::RecordingTableHost(ThreadTableController& controller, double viewportHeight, double bottomInset)
    : controller_(controller), viewportHeight_(viewportHeight), bottomInset_(bottomInset) {}

void RecordingTableHost::reload() {
    rows_ = controller_.layout().count();
    events.push_back({.kind = Event::Kind::reload});
}

void RecordingTableHost::crossFadeReload(double duration) {
    rows_ = controller_.layout().count();
    events.push_back({.kind = Event::Kind::crossFade, .value = duration});
}

void RecordingTableHost::changeRows(const RowChanges& changes) {
    // Counts by difference, without asking the layout: 10 rows with 3 inserted and 1 removed
    // become 12.
    rows_ += static_cast<Row>(changes.inserted.size()) - static_cast<Row>(changes.removed.size());
    events.push_back({.kind = Event::Kind::change, .changes = changes});
}

void RecordingTableHost::refreshRow(Row row) {
    const auto shown = visibleRows();
    if (std::find(shown.begin(), shown.end(), row) == shown.end()) return;
    events.push_back({.kind = Event::Kind::refresh, .row = row});
    if (auto* view = rowView(row)) controller_.configure(*view, row);
}

TableRowView* RecordingTableHost::rowView(Row row) {
    const auto found = views.find(row);
    return found == views.end() ? nullptr : found->second;
}

Rect RecordingTableHost::windowRectOfRow(Row row) const {
    const Rect rect = rectOfRow(row);
    // A row 500 down the content, scrolled by 450 in a list 100 down the window, lies at 100 + 500
    // - 450 = 150.
    return {{windowOrigin.x + rect.origin.x, windowOrigin.y + rect.origin.y - top}, rect.size};
}

void RecordingTableHost::refreshVisibleRows() { events.push_back({.kind = Event::Kind::refreshVisible}); }

void RecordingTableHost::noteHeightChanged(Row row) { events.push_back({.kind = Event::Kind::heightChanged, .row = row}); }

Rect RecordingTableHost::rectOfRow(Row row) const {
    return {{0, controller_.topOfRow(row)}, {320, controller_.heightOfRow(row)}};
}

std::optional<ThreadListLayout::Row> RecordingTableHost::rowAt(Point point) const {
    const auto row = controller_.rowAtHeight(point.y);
    // The controller may already lay out more rows than the table has been told of.
    if (!row || *row >= rows_) return std::nullopt;
    return row;
}

Rect RecordingTableHost::visibleRect() const { return {{0, top}, {320, viewportHeight_}}; }

double RecordingTableHost::contentHeight() const { return controller_.topOfRow(rows_); }

void RecordingTableHost::scrollTo(double y) {
    // With 1000 of content, an inset of 50 and a viewport of 400, the furthest top is 650. Content
    // that fits gives a negative value, raised to 0 so that clamp gets an ordered range.
    const double largest = std::max(0.0, contentHeight() + bottomInset_ - viewportHeight_);
    top = std::clamp(y, 0.0, largest);
    events.push_back({.kind = Event::Kind::scroll, .value = top});
}

void RecordingTableHost::scrollRowToVisible(Row row) {
    const Rect rect = rectOfRow(row);
    // A row already in full view causes no scroll and no event. With the top at 0 and a viewport
    // of 400, a row of height 60 at 500 scrolls to 160.
    if (rect.origin.y < top) {
        scrollTo(rect.origin.y);
    } else if (rect.origin.y + rect.size.height > top + viewportHeight_) {
        scrollTo(rect.origin.y + rect.size.height - viewportHeight_);
    }
}

void RecordingTableHost::setSelectedRows(const ThreadListLayout::RowSet& rows) {
    selected_ = rows;
    events.push_back({.kind = Event::Kind::select});
}

void RecordingTableHost::takeKeyboard() {
    ++keyboardTakes;
    events.push_back({.kind = Event::Kind::focus});
}

void RecordingTableHost::userSelects(ThreadListLayout::RowSet rows) {
    selected_ = std::move(rows);
    controller_.tableSelectionDidChange();
}

void RecordingTableHost::userScrolls(double y) {
    top = y;
    controller_.boundsDidChange();
}

std::vector<ThreadListLayout::Row> RecordingTableHost::visibleRows() const {
    std::vector<Row> shown;
    const auto first = controller_.rowAtHeight(top);
    for (Row row = first.value_or(rows_); row < rows_; ++row) {
        if (controller_.topOfRow(row) >= top + viewportHeight_) break;
        shown.push_back(row);
    }
    return shown;
}

// Empties the log, so the next call gives only later events; refreshedRows leaves it as it is.
std::vector<RecordingTableHost::Event> RecordingTableHost::take() { return std::exchange(events, {}); }

std::vector<ThreadListLayout::Row> RecordingTableHost::refreshedRows() const {
    std::vector<Row> rows;
    for (const auto& event : events) {
        if (event.kind == Event::Kind::refresh) rows.push_back(*event.row);
    }
    return rows;
}

}  // namespace velmo
