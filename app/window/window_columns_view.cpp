/*
 * Lays out three columns, with a tray canvas behind them and the Back button and two divider
 * strips on top. An allocation starts in the layout manager, which first has the view work out the
 * flags for the given width and apply them to its children, then turns them into pixel frames. The
 * view keeps the flags, so the next pass can tell a sidebar that just became compact from one that
 * already was. Moving the keyboard between dividers relies on the child visibility set by the last
 * allocation.
 */
#include "app/window/window_columns_view.hpp"

#include <giomm/simpleactiongroup.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/shortcutcontroller.h>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "ui/inbox/inbox_model.hpp"
#include "ui/session/window_state.hpp"
#include "ui/window/column_dividers.hpp"

namespace velmo {
namespace {

// Shown, or kept in the tree invisible, untouchable, disabled and unheard.
void showColumn(Gtk::Widget& column, bool shown) {
    // Opacity changes only the drawing, so the pointer and the keyboard each need their own
    // switch.
    column.set_opacity(shown ? 1 : 0);
    column.set_can_target(shown);
    column.set_sensitive(shown);
    gtk_accessible_update_state(GTK_ACCESSIBLE(column.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, !shown, -1);
}

// Places a child, or keeps it out of the layout and of the accessibility tree.
void placeChild(Gtk::Widget& child, const std::optional<Gdk::Rectangle>& frame) {
    // Child visibility is the parent's switch and leaves the child's own visible property alone.
    // Without a frame the child is unmapped and gets no allocation.
    child.set_child_visible(frame.has_value());
    gtk_accessible_update_state(GTK_ACCESSIBLE(child.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, !frame.has_value(), -1);
    if (frame) child.size_allocate(*frame, -1);
}

// The tray canvas is only an area: placed, never heard.
void placeCanvas(Gtk::Widget& canvas, const Gdk::Rectangle& frame) { canvas.size_allocate(frame, -1); }

// Whole pixels by rounding both edges, so neighbouring columns neither overlap nor leave a gap.
Gdk::Rectangle pixels(double x, double y, double width, double height) {
    // A column at 100.4 that is 50.3 wide runs from 100 to 151, as its right edge is 150.7, and
    // the next column starts at 151 too. Rounding the width by itself would give 50 and leave a
    // gap of one pixel. A negative width or height becomes 0.
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    return {left, top, std::max(0, static_cast<int>(std::lround(x + width)) - left),
            std::max(0, static_cast<int>(std::lround(y + height)) - top)};
}

int naturalWidth(Gtk::Widget& child) {
    int minimum = 0;
    int natural = 0;
    int minimumBaseline = 0;
    int naturalBaseline = 0;
    child.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, minimumBaseline, naturalBaseline);
    return natural;
}

int minimumHeight(Gtk::Widget& child, int width) {
    int minimum = 0;
    int natural = 0;
    int minimumBaseline = 0;
    int naturalBaseline = 0;
    child.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, minimumBaseline, naturalBaseline);
    return minimum;
}

}  // namespace

Glib::RefPtr<ColumnsLayout> ColumnsLayout::create(WindowColumnsView& view) {
    return Glib::make_refptr_for_instance<ColumnsLayout>(new ColumnsLayout(view));
}

ColumnsLayout::ColumnsLayout(WindowColumnsView& view) : Glib::ObjectBase("VelmoColumnsLayout"), view_(view) {}

Gtk::SizeRequestMode ColumnsLayout::get_request_mode_vfunc(const Gtk::Widget&) const {
    // Neither dimension depends on the other, so measuring ignores the size it is given.
    return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void ColumnsLayout::measure_vfunc(const Gtk::Widget&, Gtk::Orientation orientation, int, int& minimum, int& natural,
                                  int& minimumBaseline, int& naturalBaseline) const {
    // The columns take whatever the window gives them; asked for a size, they name the fallback.
    const Size size = WindowColumns::sizeThatFits(std::nullopt, std::nullopt);
    // A minimum of 0 lets the window become narrower than the columns' contents would ask for; the
    // children are not measured here.
    minimum = 0;
    natural = static_cast<int>(orientation == Gtk::Orientation::HORIZONTAL ? size.width : size.height);
    minimumBaseline = -1;
    naturalBaseline = -1;
}

void ColumnsLayout::allocate_vfunc(const Gtk::Widget&, int width, int height, int) {
    // This has to come first: it sets the divider edges read further down and lets the sidebar
    // take its form before it is placed. The reference points at the view's stored flags.
    const ColumnFlags& flags = view_.arrange(width);
    const WindowColumns columns{flags.layout, flags.paneFillsWindow};
    const std::vector<Rect> frames = columns.frames(Rect{{0, 0}, {double(width), double(height)}}, 3);
    // The three frames are indexed below; with another count the children keep their former
    // places.
    if (frames.size() != 3) return;

    // The inset moves only the left edge: at width 1000 and an inset of 72 the canvas starts at 72
    // and is 928 wide.
    placeCanvas(view_.canvas_, pixels(flags.trayCanvasInset, 0, width - flags.trayCanvasInset, height));
    const Rect& sidebar = frames[0];
    const Rect& list = frames[1];
    const Rect& pane = frames[2];
    placeChild(view_.sidebar_, pixels(sidebar.origin.x, sidebar.origin.y, sidebar.size.width, sidebar.size.height));
    placeChild(view_.list_, pixels(list.origin.x, list.origin.y, list.size.width, list.size.height));
    // The pane's content starts below the window's controls when it stands alone.
    const double inset = std::min(flags.paneTopInset(), pane.size.height);
    // The inset is capped at the pane's height: if 52 were asked of a pane 30 high, the content
    // would get height 0, not -22.
    placeChild(view_.pane_, pixels(pane.origin.x, pane.origin.y + inset, pane.size.width, pane.size.height - inset));

    std::optional<Gdk::Rectangle> back;
    if (flags.backToList) {
        const int backWidth = naturalWidth(view_.backToList_);
        // The fixed height is a floor: a button whose content needs more at this width gets its
        // own minimum.
        const int backHeight = std::max(static_cast<int>(BackToListPlacement::kHeight),
                                        minimumHeight(view_.backToList_, backWidth));
        back = pixels(pane.origin.x + flags.backToList->leadingPadding(), pane.origin.y, backWidth, backHeight);
    }
    placeChild(view_.backToList_, back);

    std::optional<Gdk::Rectangle> sidebarEdge;
    std::optional<Gdk::Rectangle> listEdge;
    if (flags.showsDividers) {
        const double top = std::min(ColumnDividers::kTopPadding, double(height));
        // The strip is centred on the edge: a hit width of 10 around an edge at 300 would cover
        // 295 to 305. The top padding is capped at the view's height, so the strip's height does
        // not go below 0.
        const auto strip = [&](const ColumnDivider& divider) {
            return pixels(divider.edge().position - ColumnDividers::kHitWidth / 2, top, ColumnDividers::kHitWidth,
                          height - top);
        };
        sidebarEdge = strip(view_.sidebarDivider_);
        // A single column has no edge between list and pane, so the list's divider stays unplaced
        // and F8 skips it.
        if (!flags.layout.isSingleColumn) listEdge = strip(view_.listDivider_);
    }
    placeChild(view_.sidebarDivider_, sidebarEdge);
    placeChild(view_.listDivider_, listEdge);
}

WindowColumnsView::WindowColumnsView(WindowState& state, std::weak_ptr<InboxModel> model, Inputs inputs)
    : Glib::ObjectBase("VelmoWindowColumns"),
      state_(state),
      model_(model),
      inputs_(std::move(inputs)),
      backToList_(model),
      sidebarDivider_(*this),
      listDivider_(*this),
      listAnchor_(list_, TourTarget::list),
      paneAnchor_(pane_, TourTarget::thread) {
    set_layout_manager(ColumnsLayout::create(*this));
    set_overflow(Gtk::Overflow::HIDDEN);
    canvas_.set_can_target(false);
    gtk_accessible_update_state(GTK_ACCESSIBLE(canvas_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    // Later children are drawn over earlier ones: the canvas behind, the edges on top.
    for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{&canvas_, &sidebar_, &list_, &pane_, &backToList_,
                                                                  &sidebarDivider_, &listDivider_}) {
        child->insert_at_end(*this);
    }

    // A weak reference lets the remembered widget be destroyed in the meantime. It must be
    // initialised before its first use and cleared in the destructor.
    g_weak_ref_init(&keyboardBefore_, nullptr);
    auto actions = Gio::SimpleActionGroup::create();
    actions->add_action("next-edge", [this] { moveKeyboardToEdge(true); });
    actions->add_action("previous-edge", [this] { moveKeyboardToEdge(false); });
    insert_action_group("columns", actions);
    // Whichever widget has the keyboard: the list and the sidebar keep the arrows, so an edge is
    // reached only this way.
    auto shortcuts = Gtk::ShortcutController::create();
    // Global scope lets the keys work while the focus is outside this view. The action names
    // resolve through the group inserted on this widget above.
    shortcuts->set_scope(Gtk::ShortcutScope::GLOBAL);
    shortcuts->add_shortcut(Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_F8, Gdk::ModifierType()),
                                                  Gtk::NamedAction::create("columns.next-edge")));
    shortcuts->add_shortcut(Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_F8, Gdk::ModifierType::SHIFT_MASK),
                                                  Gtk::NamedAction::create("columns.previous-edge")));
    add_controller(shortcuts);
}

WindowColumnsView::~WindowColumnsView() {
    // The children are members that were parented by hand, so they must be detached before the
    // members are destroyed.
    for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{&canvas_, &sidebar_, &list_, &pane_, &backToList_,
                                                                  &sidebarDivider_, &listDivider_}) {
        child->unparent();
    }
    g_weak_ref_clear(&keyboardBefore_);
}

void WindowColumnsView::moveKeyboardToEdge(bool forward) {
    std::vector<ColumnDivider*> shown;
    for (ColumnDivider* edge : {&sidebarDivider_, &listDivider_}) {
        // A divider left out by the last layout, or inside an unmapped view, cannot take the
        // keyboard usefully and is no stop.
        if (edge->get_child_visible() && edge->get_mapped() && edge->is_sensitive()) shown.push_back(edge);
    }
    // Reversing lets one walk serve both directions: with both edges shown, forward goes sidebar
    // then list, and backward goes list then sidebar.
    if (!forward) std::reverse(shown.begin(), shown.end());
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
    if (shown.empty() || root == nullptr) return;
    const auto at = std::find_if(shown.begin(), shown.end(), [](ColumnDivider* edge) { return edge->has_focus(); });
    // Only entering from outside the edges records the focus; stepping from one edge to the next
    // must not overwrite it. With no focus at all, null is recorded.
    if (at == shown.end()) {
        g_weak_ref_set(&keyboardBefore_, gtk_root_get_focus(root));
        shown.front()->grab_focus();
        return;
    }
    if (at + 1 != shown.end()) {
        (*(at + 1))->grab_focus();
        return;
    }
    // The get returns a strong reference, or null if the widget is gone, so it stays alive during
    // the checks and the grab and is released at the end.
    auto* before = static_cast<GtkWidget*>(g_weak_ref_get(&keyboardBefore_));
    g_weak_ref_set(&keyboardBefore_, nullptr);
    // The remembered widget may have moved to another window or been hidden since; the focus is
    // then cleared instead of staying on the divider.
    if (before != nullptr && gtk_widget_get_root(before) == root && gtk_widget_is_drawable(before)) {
        gtk_widget_grab_focus(before);
    } else {
        gtk_root_set_focus(root, nullptr);
    }
    if (before != nullptr) g_object_unref(before);
}

// Only a new allocation is needed, as the measured size does not depend on the inputs. The flags
// stay as they were until that layout runs.
void WindowColumnsView::refresh() { queue_allocate(); }

const ColumnFlags& WindowColumnsView::arrange(double width) {
    const ColumnInputs inputs = inputs_ ? inputs_(width) : ColumnInputs{.windowWidth = width};
    const ColumnFlags next = columnFlags(inputs);
    // Both are read before the stored flags are replaced, or the change to compact could not be
    // seen.
    const bool wasCompact = flags_ && flags_->layout.sidebar == WindowLayout::Sidebar::compact;
    const bool hadFlags = flags_.has_value();
    flags_ = next;

    showColumn(sidebar_, !next.isSidebarHidden);
    showColumn(list_, !next.isListHidden);
    showColumn(pane_, !next.isPaneHidden);
    // A hidden column stays laid out, invisible: nothing to point at.
    listAnchor_.setTarget(next.isListHidden ? std::nullopt : std::optional(TourTarget::list));
    paneAnchor_.setTarget(next.isPaneHidden ? std::nullopt : std::optional(TourTarget::thread));
    if (next.backToList) backToList_.setPlacement(*next.backToList);

    // The dividers must know their edges before the layout asks for their positions to place the
    // strips. The first edge is taken to exist; the second is optional.
    const std::vector<ColumnEdge> edges = ColumnDividers::edges(next.layout, width, state_);
    sidebarDivider_.show(edges[0]);
    if (edges.size() > 1) listDivider_.show(edges[1]);

    const bool compact = next.layout.sidebar == WindowLayout::Sidebar::compact;
    // Runs on the step into compact only: narrowing further does not repeat it, and a first layout
    // that is already compact does not count as a change.
    if (hadFlags && compact && !wasCompact && !inputs.isSettingsOpen) sidebarBecameCompact();
    if (arranged_) arranged_(*flags_);
    return *flags_;
}

void WindowColumnsView::sidebarBecameCompact() {
    // The icon tray hangs off the full sidebar's row; the model changes after this layout ends.
    Glib::signal_idle().connect_once([model = model_] {
        // The idle call holds the model weakly and not the view, as either may be gone when it
        // runs. The tray is read at that point, and one of another kind stays open.
        const auto held = model.lock();
        if (!held) return;
        const auto& tray = held->trays.tray.get();
        if (tray && std::holds_alternative<InboxTray::SpaceIcon>(tray->value)) held->trays.closeTray();
    });
}

}  // namespace velmo
