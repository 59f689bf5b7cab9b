/*
 * Builds the view of one open thread as a column of toolbar, scroll area and reply area, with the
 * map, the fade and the link line laid over the scroll area. A change of thread id replaces the
 * scroller, its column and the column's header lines; the rest stays. Scroll requests are not
 * applied at once: the id waits in `pendingScroll_` until the frame clock's layout phase, when the
 * cells have their places. The same layout handler passes sizes to the visibility tracker and the
 * rendering pool. It is connected while the widget is realized, and header lines must leave their
 * slots before the column goes.
 */
#include "app/reading/open_thread.hpp"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/raised_surface.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/reading/detail/unheard.hpp"
#include "app/reading/follow_up_line.hpp"
#include "app/todos/todo_line.hpp"
#include "app/reading/message_map_view.hpp"
#include "app/reading/pane_rendering.hpp"
#include "app/reading/reply_area.hpp"
#include "app/reading/thread_toolbar_view.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

constexpr int kLinkLineLeading = 24;
constexpr int kLinkLineBottom = 8;
constexpr double kLinkLineRadius = 8;

}  // namespace

BottomFade::BottomFade() : Glib::ObjectBase("VelmoBottomFade") {
    // The strip lies over the messages, so it must let clicks and scrolling through to them.
    set_can_target(false);
    set_valign(Gtk::Align::END);
    set_hexpand(true);
    detail::hideFromAssistiveTechnologies(*this);
}

void BottomFade::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                               int& naturalBaseline) const {
    // Asks for a fixed height and no width of its own; filling the overlay stretches it. A
    // baseline of -1 means none.
    minimum = natural = orientation == Gtk::Orientation::VERTICAL ? static_cast<int>(kHeight) : 0;
    minimumBaseline = naturalBaseline = -1;
}

void BottomFade::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const Gdk::RGBA ground = tokenColor(ColorToken::surfaceBase);
    GdkRGBA clear = *ground.gobj();
    // Both stops share one colour and differ only in alpha, so the fade changes opacity and not
    // hue.
    clear.alpha = 0;
    const GskColorStop stops[] = {{0, clear}, {1, *ground.gobj()}};
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(get_width()), static_cast<float>(get_height()));
    graphene_point_t top;
    graphene_point_init(&top, 0, 0);
    graphene_point_t bottom;
    graphene_point_init(&bottom, 0, static_cast<float>(get_height()));
    gtk_snapshot_append_linear_gradient(snapshot->gobj(), &bounds, &top, &bottom, stops, 2);
}

// An empty host counts as missing. A link with host "example.com" shows that; a mailto link
// without a host shows "mailto".
std::optional<std::string> HoveredLinkLine::text(const LinkTarget& link) {
    if (link.host && !link.host->empty()) return link.host;
    if (link.url.scheme() && !link.url.scheme()->empty()) return link.url.scheme();
    return std::nullopt;
}

HoveredLinkLine::HoveredLinkLine() : Glib::ObjectBase("VelmoHoveredLinkLine") {
    applyTextStyle(label_, TextStyle::metadata);
    label_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    // Cutting in the middle keeps both the start and the end of a long host readable.
    label_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    label_.set_single_line_mode(true);
    label_.set_xalign(0);
    label_.set_parent(*this);
    set_halign(Gtk::Align::START);
    set_valign(Gtk::Align::END);
    set_margin_start(kLinkLineLeading);
    set_margin_bottom(kLinkLineBottom);
    set_can_target(false);
    detail::hideFromAssistiveTechnologies(*this);
    set_visible(false);
}

// The label was attached with `set_parent`, not through a container, so it must be detached by
// hand before the members are destroyed.
HoveredLinkLine::~HoveredLinkLine() { label_.unparent(); }

void HoveredLinkLine::show(const std::optional<LinkTarget>& link) {
    const auto shown = link ? text(*link) : std::nullopt;
    // Without a text the label keeps its old one, which is not seen because the whole line is
    // hidden.
    if (shown) label_.set_text(*shown);
    set_visible(shown.has_value());
}

Gtk::SizeRequestMode HoveredLinkLine::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void HoveredLinkLine::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                    int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = static_cast<int>(kHeight);
        return;
    }
    int ignored = 0;
    label_.measure(orientation, -1, minimum, natural, ignored, ignored);
    const int padding = static_cast<int>(2 * kPadding);
    const int cap = static_cast<int>(kMaximumWidth);
    // The minimum is capped first, since `std::clamp` needs a lower bound no greater than the
    // upper one. With 8 points of padding on each side, a natural text width of 100 gives 116, and
    // 400 gives 416, cut to 280.
    minimum = std::min(minimum + padding, cap);
    natural = std::clamp(natural + padding, minimum, cap);
}

void HoveredLinkLine::size_allocate_vfunc(int width, int height, int baseline) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    label_.measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, ignored, ignored);
    const int padding = static_cast<int>(kPadding);
    // A width below the padding, such as 10 - 16, becomes 0 rather than negative. The text is
    // centred vertically: 16 high in 24 starts at 4.
    const int inner = std::max(0, width - 2 * padding);
    label_.size_allocate(Gtk::Allocation(padding, (height - natural) / 2, inner, natural), baseline);
}

void HoveredLinkLine::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // Overriding the snapshot replaces the default drawing of children, so the label has to be
    // drawn here explicitly.
    raisedSurface(*this, snapshot, Elevation::card, kLinkLineRadius, [&] { snapshot_child(label_, snapshot); });
}

OpenThread::OpenThread(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ThreadPaneModel> pane,
                       ThreadCardMaker makeCard, std::shared_ptr<ThreadRendering> rendering,
                       std::shared_ptr<ComposerModel> composer)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      inbox_(std::move(inbox)),
      pane_(std::move(pane)),
      makeCard_(std::move(makeCard)),
      rendering_(std::move(rendering)),
      composer_(std::move(composer)),
      toolbar_(Gtk::Orientation::VERTICAL, 0),
      map_(Gtk::Orientation::VERTICAL, 0),
      reply_(Gtk::Orientation::VERTICAL, 0) {
    set_hexpand(true);
    set_vexpand(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, kAccessibleLabel, -1);
    set_focus_on_click(false);

    // The toolbar comes first, so assistive technologies read it before the thread.
    toolbarView_ = std::make_unique<ThreadToolbarView>(inbox_, pane_);
    toolbar_.append(*toolbarView_);
    append(toolbar_);
    hearThroughContent(area_);
    area_.set_vexpand(true);
    area_.set_hexpand(true);
    map_.set_halign(Gtk::Align::END);
    // The map takes the area's full height and centres its rail itself.
    map_.set_valign(Gtk::Align::FILL);
    mapView_ = std::make_unique<MessageMapView>(pane_);
    map_.append(*mapView_);
    // Later overlays are drawn above earlier ones, so the link line ends up on top of the fade and
    // the map.
    area_.add_overlay(map_);
    area_.add_overlay(fade_);
    area_.add_overlay(linkLine_);
    append(area_);
    append(reply_);
    if (composer_) {
        replyArea_ = std::make_unique<ReplyArea>(pane_, composer_);
        reply_.append(*replyArea_);
    }

    // The id is recorded before the subscriptions are made, so a later notice for this same thread
    // does not rebuild the scroll area.
    if (const auto& thread = pane_->thread.get()) threadID_ = thread->id;
    rebuildScrollArea(false);
    prepareNextThreads();

    subscriptions_.push_back(pane_->thread.subscribe([this] { followThread(); }));
    subscriptions_.push_back(pane_->messages.subscribe([this] { refreshIndicators(); }));
    subscriptions_.push_back(pane_->scrollRequest.subscribe([this] { requestScroll(); }));
    subscriptions_.push_back(hoveredLink.subscribe([this] { linkLine_.show(hoveredLink.get()); }));

    // A widget has a frame clock only while it is realized, and may get a different one when it is
    // realized again.
    signal_realize().connect([this] { connectFrameClock(); });
    signal_unrealize().connect([this] { disconnectFrameClock(); });
}

OpenThread::~OpenThread() {
    // Subscriptions go first, so no notice reaches a view that is partly taken down.
    subscriptions_.clear();
    if (followUp_ && column_) column_->followUpSlot().remove(*followUp_);
    followUp_.reset();
    if (todoLine_ && column_) column_->todoSlot().remove(*todoLine_);
    todoLine_.reset();
    if (replyArea_) reply_.remove(*replyArea_);
    replyArea_.reset();
    if (mapView_) map_.remove(*mapView_);
    if (toolbarView_) toolbar_.remove(*toolbarView_);
    // The layout handler holds a bare pointer to this view, so it must not outlive it. The call
    // does nothing if unrealizing has already disconnected it.
    disconnectFrameClock();
    // The cells leave the tracker before it goes.
    if (scroller_) scroller_->unset_child();
    column_.reset();
}

void OpenThread::followThread() {
    const auto& thread = pane_->thread.get();
    // With no thread, the last scroll area stays as it is. A new summary of the same thread also
    // keeps it, and with it the scroll position.
    if (!thread || thread->id == threadID_) return;
    threadID_ = thread->id;
    rebuildScrollArea(true);
    prepareNextThreads();
}

void OpenThread::prepareNextThreads() {
    if (!rendering_ || !inbox_ || !pane_->thread.get()) return;
    // The callback holds the pane itself rather than this view, so it stays valid if it runs after
    // the view is gone.
    const std::shared_ptr<ThreadPaneModel> pane = inbox_->threadPane;
    rendering_->prerender(inbox_->upcomingThreads(static_cast<int>(ThreadRendering::kPreparedThreads)),
                          [pane](ThreadSummary summary) { return pane->prerenderDocuments(std::move(summary)); });
}

// Takes the old content apart from the outside in: the column leaves the scroller, the header
// lines leave the column's slots, and then the column is destroyed. The new parts are filled
// before they are placed in the overlay.
void OpenThread::rebuildScrollArea(bool waitsForItems) {
    // The keyboard focus in the old scroll area moves to the new one; left to the toolkit, it would
    // move a frame later, from a widget gone by then, to whichever widget comes first.
    const bool hadFocus = scroller_ && dropFocusWithin(*scroller_);
    if (scroller_) {
        scroller_->unset_child();
        area_.unset_child();
    }
    if (followUp_ && column_) column_->followUpSlot().remove(*followUp_);
    followUp_.reset();
    if (todoLine_ && column_) column_->todoSlot().remove(*todoLine_);
    todoLine_.reset();
    column_.reset();
    // A request still waiting was meant for the old column.
    pendingScroll_.reset();
    // No real height equals -1, so the next layout reports the viewport again even if the new
    // scroller is as high as the old one. The measured width is kept, because the pool it was
    // reported to carries over.
    measuredHeight_ = -1;
    scroller_ = std::make_unique<Gtk::ScrolledWindow>();
    nameScroller(*scroller_, "Messages");
    scroller_->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    useSubtleScroller(*scroller_);
    scroller_->set_hexpand(true);
    scroller_->set_vexpand(true);
    column_ = std::make_unique<ThreadColumn>(inbox_, pane_, visibility_, hoveredLink, makeCard_, waitsForItems);
    // A short thread sits at the top instead of being stretched to the viewport's height.
    column_->set_valign(Gtk::Align::START);
    if (composer_) {
        std::optional<ThreadID> thread;
        if (const auto& shown = pane_->thread.get()) thread = shown->id;
        followUp_ = std::make_unique<FollowUpLine>(thread, composer_);
        column_->followUpSlot().append(*followUp_);
    }
    if (inbox_) {
        todoLine_ = std::make_unique<TodoLine>(inbox_, pane_->thread.get());
        column_->todoSlot().append(*todoLine_);
    }
    scroller_->set_child(*column_);
    area_.set_child(*scroller_);
    // If the scroller refuses the focus, it goes to the first widget inside that accepts it.
    if (hadFocus && !scroller_->grab_focus()) (void)scroller_->child_focus(Gtk::DirectionType::TAB_FORWARD);
    // The new scroller starts with the automatic policy, so the message count has to be applied to
    // it again.
    refreshIndicators();
}

void OpenThread::refreshIndicators() {
    if (!scroller_) return;
    // A long thread scrolls without a bar; the message map shows where the reader is.
    const bool hides = pane_->messages.get().size() >= kHiddenIndicatorsFrom;
    // `EXTERNAL` hides the bar but still lets the content scroll; `NEVER` would make the scroller
    // as tall as its content. Two messages keep the automatic bar, three hide it.
    scroller_->set_policy(Gtk::PolicyType::NEVER, hides ? Gtk::PolicyType::EXTERNAL : Gtk::PolicyType::AUTOMATIC);
}

void OpenThread::requestScroll() {
    const auto& request = pane_->scrollRequest.get();
    if (!request) return;
    // A second request before the next layout replaces the first. A cleared request returns above
    // and leaves a waiting id alone.
    pendingScroll_ = request->id;
    // The target may have just been unfolded: it is placed at the next layout.
    if (scroller_) scroller_->queue_allocate();
}

void OpenThread::connectFrameClock() {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
    // Returning for the same clock avoids connecting the handler twice.
    if (clock == nullptr || clock == clock_) return;
    disconnectFrameClock();
    // The reference keeps the pointer valid until the handler has been disconnected.
    clock_ = g_object_ref(clock);
    // After the window's own layout handler: the cells have their places by then.
    layoutHandler_ = g_signal_connect_data(
        clock, "layout", G_CALLBACK(+[](GdkFrameClock*, OpenThread* view) { view->measureLayout(); }), this, nullptr,
        G_CONNECT_AFTER);
    // Asks for a layout, so the first measurement does not wait for some other change.
    queue_allocate();
}

void OpenThread::disconnectFrameClock() {
    if (clock_ == nullptr) return;
    // A clock disposed with its window has dropped its handlers already.
    if (g_signal_handler_is_connected(clock_, layoutHandler_)) g_signal_handler_disconnect(clock_, layoutHandler_);
    layoutHandler_ = 0;
    // The field is cleared before the reference is dropped, so a repeated call finds null and
    // returns.
    g_object_unref(std::exchange(clock_, nullptr));
}

void OpenThread::measureLayout() {
    // While the view is unmapped nothing is measured, and a waiting scroll request stays for a
    // later layout.
    if (!scroller_ || !column_ || !get_mapped()) return;
    const int height = scroller_->get_height();
    if (height != measuredHeight_) {
        measuredHeight_ = height;
        visibility_.setViewport(height, pane_);
    }
    // Spans are reported on every layout, since cells can move or grow while the viewport's height
    // stays the same.
    column_->reportSpans(*scroller_);
    // The pool's idle views are kept at the width a page will be shown at.
    if (const int width = column_->contentWidth(); rendering_ && width > 0 && width != measuredWidth_) {
        measuredWidth_ = width;
        rendering_->pool()->setViewportSize({static_cast<double>(width), PaneRendering::kIdleViewHeight});
    }
    if (!pendingScroll_) return;
    const auto top = column_->topOf(*pendingScroll_, *scroller_);
    // The request is used up whether or not its cell is found, so it cannot move the reader at a
    // later layout.
    pendingScroll_.reset();
    // An id the column does not hold scrolls nowhere.
    if (!top) return;
    const auto adjustment = scroller_->get_vadjustment();
    // `topOf` counts from the visible top, so the current offset is added: at 300, a cell 120
    // further down gives 420. The adjustment limits the value to its range, so a cell near the end
    // may stop below the top.
    const double target = adjustment->get_value() + *top;
    withoutAnimation([&] { adjustment->set_value(target); });
}

}  // namespace velmo
