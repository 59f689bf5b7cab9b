#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <gdkmm/device.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <gtkmm/listview.h>
#include <gtkmm/multiselection.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include "app/gtk/frame_start_call.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/threadlist/table_host.hpp"
#include "ui/threadlist/thread_table_controller.hpp"

namespace velmo {

class InboxModel;
class RowSwipeFrame;
class StackHeader;
struct SectionHeaderContent;
class ThreadRowSlot;
class ThreadRowView;
class ThreadRowsList;
class ThreadTableSwipes;

// Row views a thread table compared with their rows, shown or not: a change should compare the
// rows it moved, not every row the list holds again.
[[nodiscard]] std::int64_t& threadTableRowsCompared();

// The thread list of the middle column: a list view over the inbox model's layout, read lazily
// (a row object exists only for a row on screen), with a copy of the current section's header
// floating over the top and a band below it into which the rows beneath fade. A row view is drawn
// only when what its row shows (content, state or height) differs from what it last drew, and only
// once it is on screen: the list view binds rows far beyond the visible ones and binds a row again
// whenever its position moves, and each of those costs a comparison alone. Main thread only.
class ThreadTableView final : public Gtk::Overlay, private TableHost {
public:
    static constexpr double kFadeBand = 12;

    ThreadTableView(std::shared_ptr<InboxModel> model, ThreadTableController::Environment environment,
                    Layout::RowDensity density = Layout::RowDensity::twoLine);
    ~ThreadTableView() override;
    ThreadTableView(const ThreadTableView&) = delete;
    ThreadTableView& operator=(const ThreadTableView&) = delete;

    [[nodiscard]] ThreadTableController& controller() noexcept { return *controller_; }
    // Puts the keyboard on the selected row's item, as the ring shows it; false when no selected
    // row is drawn, for the caller to focus the list itself.
    bool focusSelectedRow();
    // The row swipes of this list.
    [[nodiscard]] ThreadTableSwipes& swipes() noexcept { return *swipes_; }
    // Two-line or compact rows; the top visible row (or the visible selection) stays in place.
    void setDensity(Layout::RowDensity density);
    [[nodiscard]] Layout::RowDensity density() const noexcept { return density_; }
    // The list column's say: false while the column is hidden or covered, or shows no threads.
    void setListReachable(bool reachable);
    [[nodiscard]] Gtk::ListView& list() noexcept { return list_; }
    [[nodiscard]] Gtk::ScrolledWindow& scroller() noexcept { return scroller_; }
    // The layer over the list where leaving rows are drawn.
    [[nodiscard]] Gtk::Fixed& effects() noexcept { return effects_; }
    // The floating header's section; none while no header floats.
    [[nodiscard]] std::optional<int> floatingSection() const noexcept { return floatingSection_; }
    // The pointer over the list in document coordinates, as the list's pointer handling last saw it.
    void notePointer(std::optional<Point> pointer) { pointer_ = pointer; }
    // Starts the drag session of a thread drag the pointer began, on `device` at a point of the list.
    void startThreadDrag(const ThreadTableController::DragStart& start, const Glib::RefPtr<Gdk::Device>& device);

private:
    using Row = ThreadListLayout::Row;

    // TableHost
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
    ThreadListLayout::RowSet selectedRows() const override;
    void setSelectedRows(const ThreadListLayout::RowSet& rows) override;
    void setReachable(bool reachable) override;
    bool isInWindow() const override;
    void takeKeyboard() override;
    std::optional<Point> pointerInActiveWindow() const override;
    TableRowView* rowView(Row row) override;
    Rect windowRectOfRow(Row row) const override;

    void updateFromModel();
    // The first section header's status as the model words it now; none without sections.
    [[nodiscard]] std::optional<std::string> modelsStackStatus() const;
    // When a row view draws what differs: once the list has laid it out on screen, at once when it
    // is on screen, or at once when its row lies in view by the list's geometry, before the layout.
    enum class Draw { onceOnScreen, ifOnScreen, ifInView };
    // Shows `row` in the slot unless the slot already shows exactly that, as `draw` says.
    void configure(ThreadRowSlot& slot, Row row, Draw draw = Draw::ifOnScreen);
    // Whether the row lies in the scrolled view or a row's height from it, by the list's geometry.
    [[nodiscard]] bool isRowInView(Row row) const;
    // The slot's thread row view, shown in place of a header or label view.
    ThreadRowView& showThreadViews(ThreadRowSlot& slot);
    // Whether the slot shows the thread of `row` at its height, whatever state it drew it in.
    [[nodiscard]] bool showsThreadOf(const ThreadRowSlot& slot, Row row) const;
    // Whether the slot shows a thread row of another thread than the one of `row`.
    [[nodiscard]] bool showsOtherThread(const ThreadRowSlot& slot, Row row) const;
    // Shows a row view the list bound at its row, and starts its arrival when the row arrives.
    void showBoundRow(ThreadRowSlot& slot, Draw draw = Draw::onceOnScreen);
    // Whether the row is a date header or the footer: a line of text, drawn in a view of its own.
    [[nodiscard]] bool isLabelRow(Row row) const;
    // Shows nothing until the list lays the slot out on screen, where it is drawn.
    void waitForScreen(ThreadRowSlot& slot);
    // Draws the slots waiting for their rows that the list has laid out on screen.
    void drawPendingOnScreen();
    // The thread rows the list holds more than a page from the view let go of their pictures (the
    // list holds about two hundred, and each that had been on screen kept one).
    void releaseRowsFarFromView();
    [[nodiscard]] bool isOnScreen(ThreadRowSlot& slot) const;
    void requestLayout();
    // After the window's layout: draws the waiting rows on screen and makes a held scroll.
    void afterLayout();
    // Gives the list item of the row the ring moved to GTK's focus (app/gtk/ring_focus.hpp) once
    // the list has bound and drawn it.
    void followRing();
    // Gives the keyboard to a row's list item, by the window's ring rule or outright.
    bool focusItemInPlace(Gtk::Widget& item, bool withRing);
    void keepOffset();
    // Notes that the list had no rows, which leaves it with no measured row until its next layout.
    void noteRowCount();
    void disconnectFrameClock();
    // The rows an emptied list is told of first: those on its page and a few past it.
    [[nodiscard]] Row rowsFirstShown() const;
    // Tells the list the rest of its rows once the next frame has been painted.
    void announceRestAfterPaint();
    void afterPaint();
    // Tells the list every row it has not been told of yet.
    void announceAllRows();
    // The floating header follows the section at the visible top; `force` reads the header afresh.
    void placeFloatingHeader(bool force = false);
    // Moves the section's header view into the slot and fills it with the controller's content.
    void hostHeader(ThreadRowSlot& slot, SectionHeaderContent content);
    // Draws a leaving row over the list from its last picture, moving and fading as `effect` says.
    void playDeparture(Gtk::Widget& slot, Row row, RowEffect effect, double duration);
    // Brings an arriving row's slot in: a fade, with a short slide for the sideways effects.
    void playArrival(Gtk::Widget& slot, RowEffect effect, double duration);

    std::shared_ptr<InboxModel> model_;
    std::unique_ptr<ThreadTableController> controller_;
    Glib::RefPtr<ThreadRowsList> rowsList_;
    Glib::RefPtr<Gtk::MultiSelection> selection_;
    Gtk::ScrolledWindow scroller_;
    Gtk::ListView list_;
    Gtk::Box floating_{Gtk::Orientation::VERTICAL};
    Gtk::Box floatingGround_;
    Gtk::DrawingArea fade_;
    std::unique_ptr<StackHeader> floatingHeader_;
    std::optional<int> floatingSection_;
    double floatingHeight_ = 0;
    // The row views the list view has bound, by row.
    std::unordered_map<Row, ThreadRowSlot*> bound_;
    // The offset a row taking the keyboard in full view keeps through the list's next layout.
    std::optional<double> keptOffset_;
    // Bound row views that do not show their rows yet, and the frame clock whose layout step
    // draws those on screen.
    std::unordered_set<ThreadRowSlot*> pending_;
    Glib::RefPtr<Gdk::FrameClock> frameClock_;
    // While a change announces its rows, the row views the list binds wait for its end.
    bool isChangingRows_ = false;
    std::unordered_set<ThreadRowSlot*> reboundInChange_;
    // Row views the last change showed at their new rows, each still showing its thread or nothing
    // yet: the refresh that follows the change has nothing to compare in them again (the list's
    // layout draws those that come on screen).
    std::unordered_set<ThreadRowSlot*> shownInChange_;
    gulong layoutHandler_ = 0;
    bool isLayoutRequested_ = false;
    // Rows told to the list after the frame that shows the first of them, from an idle turn.
    gulong paintHandler_ = 0;
    bool isRestOfRowsAwaitingPaint_ = false;
    sigc::connection restOfRows_;
    sigc::connection farRowsRelease_;
    // The layer over the list where leaving rows are drawn, and rows still to arrive on screen.
    Gtk::Fixed effects_;
    std::unordered_map<Row, std::pair<RowEffect, double>> arrivals_;
    // One header view per section, moved into whichever row shows that section's header.
    std::unordered_map<ThreadSection::ID, std::unique_ptr<StackHeader>> headerHostings_;
    Row rows_ = 0;
    // GTK 4.8 refuses a scroll (it warns and ignores it) while no row of the list has a measured
    // height: from its emptying until its next layout, even when rows came back in between. After
    // a reload, until that layout, it clamps a scroll by the old rows and page. A scroll asked
    // then is held, and made once the list has been laid out.
    bool isListUnmeasured_ = true;
    std::optional<double> heldScroll_;
    std::optional<Point> pointer_;
    Layout::RowDensity density_;
    bool isListReachable_ = true;
    // The ring and selection last followed, and the row whose item is still to take the focus:
    // only a move of the ring moves the focus, not a row bound again under a resting one. A new
    // layout under a resting ring (an undone archive puts its thread back at the ring's row)
    // moves it only while the focus is in the list, on the item the row was before.
    std::pair<bool, std::optional<Row>> followedRing_{false, std::nullopt};
    int followedLayout_ = -1;
    std::optional<Row> ringToFollow_;
    // The model writes its layout, version and selection in one step: the table takes them
    // together, at the next idle turn or the next frame's start, so that frame shows them.
    FrameStartCall update_{list_, [this] { updateFromModel(); }};
    // The header's status alone follows the sync, its "Up to date" moment and an offline step:
    // a whole update with every sidebar snapshot would draw the list again and lose its hover.
    FrameStartCall stackStatus_{list_, [this] { controller_->setStackStatus(modelsStackStatus()); }};
    std::vector<Subscription> subscriptions_;
    std::unique_ptr<ThreadTableSwipes> swipes_;
};

// Row views the thread list's factory has built since the process started.
[[nodiscard]] std::int64_t& threadTableRowViewsBuilt();

}  // namespace velmo
