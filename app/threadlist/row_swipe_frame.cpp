/*
 * Draws a child row live while it rests, and during a swipe as a recorded picture shifted sideways
 * over an action picture. The swipe state decides what to show; its callbacks only set a flag,
 * store a request or queue a redraw. The next snapshot does the work in a fixed order: refresh the
 * row's recording, make the requested action picture, then append the layers. Both pictures are
 * render nodes held by plain pointers, so whatever replaces or drops one must also release its
 * reference.
 */
#include "app/threadlist/row_swipe_frame.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>

#include "app/design/symbol_drawing.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/text_style.hpp"
#include "ui/listlayout/thread_row_presentation.hpp"

namespace velmo {

namespace {

constexpr double kSwipeIconSide = 16;

}  // namespace

RowSwipeFrame::RowSwipeFrame(std::function<double()> now) : now_(std::move(now)) {
    // A plain group: assistive technologies meet the row inside it, not a widget named by its type.
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    SwipeRowState::Callbacks callbacks;
    callbacks.now = [this] { return this->now(); };
    // Records nothing itself: the next snapshot that has layers sees the flag and takes the new
    // recording.
    callbacks.renderRow = [this] {
        isContentStale_ = true;
        queue_draw();
    };
    callbacks.redraw = [this] { queue_draw(); };
    callbacks.makeActionPicture = [this](RowSwipeAction action, bool filled) {
        // Made at the next frame, from the size the row has then.
        pendingAction_ = std::make_pair(action, filled);
        // Counts requests, not drawings: a second request before the next frame replaces the
        // first, yet both are counted.
        ++actionPicturesMade_;
    };
    callbacks.startTicking = [this] { startTicking(); };
    swipe_ = std::make_shared<SwipeRowState>(std::move(callbacks));
}

RowSwipeFrame::~RowSwipeFrame() {
    // A frame the toolkit finalized (the list let go of its row) took its tick callbacks with it.
    if (tickId_ != 0 && gobj()) remove_tick_callback(tickId_);
    setChild(nullptr);
    dropNodes();
}

// Each pointer owns one reference. Setting them to null afterwards makes a repeated call harmless.
void RowSwipeFrame::dropNodes() {
    if (content_) gsk_render_node_unref(content_);
    if (actionPicture_) gsk_render_node_unref(actionPicture_);
    content_ = nullptr;
    actionPicture_ = nullptr;
}

// Seconds from the injected clock if there is one, else from the frame clock, which counts
// microseconds: 2,500,000 becomes 2.5. A widget that is not realized has no frame clock; the
// monotonic time used then runs on the same scale, so a spring sees no jump between the two.
double RowSwipeFrame::now() const {
    if (now_) return now_();
    if (GdkFrameClock* clock = gtk_widget_get_frame_clock(const_cast<GtkWidget*>(gobj()))) {
        return static_cast<double>(gdk_frame_clock_get_frame_time(clock)) / 1e6;
    }
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

void RowSwipeFrame::startTicking() {
    queue_draw();
    // With an injected clock no tick is ever registered, so whoever supplies the clock must call
    // the state's tick() as well.
    if (tickId_ != 0 || now_) return;
    tickId_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
        swipe_->tick();
        if (swipe_->isMoving()) return true;
        // Returning false removes the callback, so the id is cleared first; otherwise the
        // destructor would remove it a second time and the next spring could not register a new
        // one.
        tickId_ = 0;
        return false;
    });
}

// The old node goes first, so a frame without a child ends with no picture rather than an outdated
// one.
void RowSwipeFrame::recordContent() {
    if (content_) gsk_render_node_unref(content_);
    content_ = nullptr;
    isContentStale_ = false;
    if (!child()) return;
    GtkSnapshot* recording = gtk_snapshot_new();
    gtk_widget_snapshot_child(gobj(), child()->gobj(), recording);
    // Frees the snapshot and hands over a reference to the node, or null when the child drew
    // nothing; snapshot_vfunc then records again at the next layered frame.
    content_ = gtk_snapshot_free_to_node(recording);
    ++contentRecordings_;
}

// Covers the whole widget and does not depend on the offset, so one picture serves the entire drag
// and appendLayers clips it. With an empty size there is no picture, and only the row is drawn.
void RowSwipeFrame::makeActionPicture(RowSwipeAction action, bool filled) {
    if (actionPicture_) gsk_render_node_unref(actionPicture_);
    actionPicture_ = nullptr;
    const double width = get_width();
    const double height = get_height();
    if (width <= 0 || height <= 0) return;
    const Rect card = ThreadRowGeometry::card(Size{width, height});
    const Gdk::RGBA color = tokenColor(ColorToken::textSecondary);
    const std::string label(SwipeGeometry::label(action));

    PangoLayout* layout = gtk_widget_create_pango_layout(gobj(), label.c_str());
    const Pango::FontDescription font = fontDescription(TextStyle::metadata);
    pango_layout_set_font_description(layout, font.gobj());
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const auto placed = SwipeGeometry::actionPlacement(action, card, height, logical.width);

    GtkSnapshot* recording = gtk_snapshot_new();
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(width), static_cast<float>(height));
    cairo_t* cr = gtk_snapshot_append_cairo(recording, &bounds);
    // The icon is drawn from its own origin; restoring brings back widget coordinates, in which
    // the label's clip and position are given.
    cairo_save(cr);
    cairo_translate(cr, placed.icon.origin.x, placed.icon.origin.y);
    drawTemplateImage(cr, assetName(action == RowSwipeAction::archive ? Icon::archive : Icon::snooze, filled),
                      kSwipeIconSide, kSwipeIconSide, color);
    cairo_restore(cr);
    cairo_rectangle(cr, placed.labelClip.origin.x, placed.labelClip.origin.y, placed.labelClip.size.width,
                    placed.labelClip.size.height);
    cairo_clip(cr);
    // The label's baseline sits where the cap height centres it on the row.
    PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(layout), font.gobj(), nullptr);
    // Capitals are taken as 0.7 of the font's line height. With a line height of 14 in a row 64
    // high that is 9.8, and the baseline is round((9.8 + 64) / 2) = 37.
    const double capHeight = metrics ? pango_font_metrics_get_height(metrics) / double(PANGO_SCALE) * 0.7 : 9;
    if (metrics) pango_font_metrics_unref(metrics);
    const double baseline = std::round((capHeight + height) / 2);
    const double ascent = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    // Pango places a layout by its top edge, so the ascent is taken off: baseline 37 with ascent
    // 11 starts at 26.
    cairo_move_to(cr, placed.labelX, baseline - ascent);
    gdk_cairo_set_source_rgba(cr, color.gobj());
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    g_object_unref(layout);
    actionPicture_ = gtk_snapshot_free_to_node(recording);
}

// The action goes in first and the row on top of it. Only the clip and the translation depend on
// the offset, so moving the row redraws neither picture.
void RowSwipeFrame::appendLayers(GtkSnapshot* snapshot, double offset, std::optional<RowSwipeAction> action,
                                 bool isHidden) {
    if (isHidden) return;
    const double width = get_width();
    const double height = get_height();
    if (action && actionPicture_) {
        const Rect strip = SwipeGeometry::uncoveredStrip(*action, offset, ThreadRowGeometry::card(Size{width, height}));
        graphene_rect_t clip;
        graphene_rect_init(&clip, static_cast<float>(strip.origin.x), static_cast<float>(strip.origin.y),
                           static_cast<float>(strip.size.width), static_cast<float>(strip.size.height));
        gtk_snapshot_push_clip(snapshot, &clip);
        gtk_snapshot_append_node(snapshot, actionPicture_);
        gtk_snapshot_pop(snapshot);
    }
    if (content_) {
        gtk_snapshot_save(snapshot);
        graphene_point_t moved;
        graphene_point_init(&moved, static_cast<float>(offset), 0.f);
        gtk_snapshot_translate(snapshot, &moved);
        gtk_snapshot_append_node(snapshot, content_);
        gtk_snapshot_restore(snapshot);
    }
}

void RowSwipeFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const SwipeRowState::Frame frame = swipe_->frame();
    GtkSnapshot* target = snapshot->gobj();
    if (!frame.hasLayers) {
        // At rest the row draws itself, and its picture is recorded afresh when a swipe starts.
        isContentStale_ = true;
        if (child()) snapshot_child(*child(), snapshot);
    } else {
        if (isContentStale_ || !content_) recordContent();
        if (pendingAction_) {
            makeActionPicture(pendingAction_->first, pendingAction_->second);
            pendingAction_.reset();
        }
        appendLayers(target, frame.offset, frame.action, frame.isHidden);
    }
    // The fade replays the same two nodes at the offset where it began. It stands outside the
    // branch because it can run over a row already at rest, which is why resting only marks the
    // recording stale and does not free it.
    if (frame.fadingFrom && content_) {
        gtk_snapshot_push_opacity(target, frame.fadingOpacity);
        appendLayers(target, frame.fadingFrom->offset, frame.fadingFrom->shownAction, frame.fadingFrom->isHidden);
        gtk_snapshot_pop(target);
    }
}

}  // namespace velmo
