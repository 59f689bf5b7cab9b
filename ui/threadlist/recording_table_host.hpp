#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/threadlist/table_host.hpp"

namespace velmo {

class TableRowView;
class ThreadTableController;

// A table host without a toolkit: rows laid out by the controller's heights in a viewport of a
// given size, and a log of what the controller asked of it. Tests drive the controller through it.
class RecordingTableHost final : public TableHost {
public:
    using Row = ThreadListLayout::Row;

    struct Event {
        enum class Kind { reload, crossFade, change, refresh, refreshVisible, heightChanged, scroll, select, focus };
        Kind kind;
        std::optional<Row> row{};
        std::optional<RowChanges> changes{};
        double value = 0;  // a scroll's y, a cross-fade's duration

        bool operator==(const Event&) const = default;
    };

    RecordingTableHost(ThreadTableController& controller, double viewportHeight, double bottomInset);

    Row rowCount() const override { return rows_; }
    void reload() override;
    void crossFadeReload(double duration) override;
    void changeRows(const RowChanges& changes) override;
    void refreshRow(Row row) override;
    void refreshVisibleRows() override;
    void noteHeightChanged(Row row) override;
    Rect rectOfRow(Row row) const override;
    std::optional<Row> rowAt(Point point) const override;
    Rect visibleRect() const override;
    double contentHeight() const override;
    void scrollTo(double y) override;
    void scrollRowToVisible(Row row) override;
    ThreadListLayout::RowSet selectedRows() const override { return selected_; }
    void setSelectedRows(const ThreadListLayout::RowSet& rows) override;
    void setReachable(bool reachable) override { isReachable = reachable; }
    bool isInWindow() const override { return inWindow; }
    void takeKeyboard() override;
    std::optional<Point> pointerInActiveWindow() const override { return pointer; }
    TableRowView* rowView(Row row) override;
    Rect windowRectOfRow(Row row) const override;

    // The user's own selection in the table, reported to the controller.
    void userSelects(ThreadListLayout::RowSet rows);
    // The top of the visible rect, as the user scrolls; the controller is told.
    void userScrolls(double y);

    // The rows on screen now: only those can be refreshed.
    [[nodiscard]] std::vector<Row> visibleRows() const;
    [[nodiscard]] std::vector<Event> take();
    [[nodiscard]] std::vector<Row> refreshedRows() const;

    std::vector<Event> events;
    double top = 0;
    bool inWindow = true;
    bool isReachable = true;
    std::optional<Point> pointer;
    int keyboardTakes = 0;
    // The row views on screen, by row, owned by the test; a refresh of a visible row fills its view.
    std::map<Row, TableRowView*> views;
    // Where the list's top-left corner lies in the window.
    Point windowOrigin{};

private:
    ThreadTableController& controller_;
    double viewportHeight_;
    double bottomInset_;
    Row rows_ = 0;
    ThreadListLayout::RowSet selected_;
};

}  // namespace velmo
