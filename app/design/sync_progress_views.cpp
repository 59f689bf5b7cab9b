/*
 * Draws the progress line of a sync and its status text. A new fraction sets a FrameAnimator
 * moving; each of its steps queues an allocation, where SyncLineLayers turns the animated share
 * into the widths of bar and sweep, and the snapshot then paints the bar with the sweep above it.
 * The sweep is a child widget that keeps its own clock while it is mapped. The accessible value
 * follows the given fraction at once, not the animated share.
 */
#include "app/design/sync_progress_views.hpp"

#include <gtkmm/snapshot.h>

#include <algorithm>

#include "app/design/desktop_motion.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

// The role belongs to the GTK widget class, not to one widget, so it is set through
// Glib::ExtraClassInit while the class is being initialised.
void progressClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_PROGRESS_BAR);
}

// Multiplies instead of replacing, so a colour's own translucency is kept: an alpha of 0.5 at
// opacity 0.6 becomes 0.3.
GdkRGBA withOpacity(GdkRGBA colour, double opacity) {
    colour.alpha *= static_cast<float>(opacity);
    return colour;
}

graphene_rect_t rect(double x, double y, double width, double height) {
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                       static_cast<float>(height));
    return bounds;
}

// The share of the width the bar fills for a fraction: clamped, all of it while unknown.
double shareOf(std::optional<double> fraction) {
    if (!fraction) return 1;
    // 1.5 gives 1 and -1 gives 0. A NaN fails both comparisons and so gives 0 as well.
    return *fraction > 1 ? 1 : *fraction > 0 ? *fraction : 0;
}

}  // namespace

SyncSweep::SyncSweep(double width) : Glib::ObjectBase("VelmoSyncSweep"), width_(width) {
    set_can_target(false);
    // Hidden from assistive technologies, so that the line around it stays a single element.
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// The tick callback holds a plain pointer to this object, so it must not outlive it. An id of 0
// means none is installed.
SyncSweep::~SyncSweep() {
    if (tick_ != 0) gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tick_);
}

void SyncSweep::setWidth(double width) {
    width_ = width;
    queue_draw();
}

void SyncSweep::on_map() {
    Gtk::Widget::on_map();
    // Each appearance starts a new crossing from the leading edge.
    start_.reset();
    elapsed_ = 0;
    tick_ = gtk_widget_add_tick_callback(
        GTK_WIDGET(gobj()),
        [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
            auto* sweep = static_cast<SyncSweep*>(data);
            const gint64 now = gdk_frame_clock_get_frame_time(clock);
            // The first frame sets the start, so the elapsed time begins at 0 however long that
            // frame took to come. Frame times are in microseconds: 1,400,000 of them make 1.4
            // seconds.
            if (!sweep->start_) sweep->start_ = now;
            sweep->elapsed_ = static_cast<double>(now - *sweep->start_) / 1e6;
            sweep->queue_draw();
            return G_SOURCE_CONTINUE;
        },
        this, nullptr);
}

void SyncSweep::on_unmap() {
    if (tick_ != 0) gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tick_);
    // Cleared so that the destructor doesn't remove the same callback a second time, and no frames
    // are asked for while the sweep is hidden.
    tick_ = 0;
    Gtk::Widget::on_unmap();
}

void SyncSweep::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (width_ <= 0) return;
    GtkSnapshot* raw = snapshot->gobj();
    const double height = get_height();
    const double band = SyncSweepMotion::highlightWidth(width_);
    const double x = SyncSweepMotion::offset(width_, elapsed_);
    const GdkRGBA colour = *tokenColor(ColorToken::syncLine).gobj();
    const GskColorStop stops[] = {{0, withOpacity(colour, 0)}, {0.5, colour}, {1, withOpacity(colour, 0)}};
    const graphene_rect_t frame = rect(0, 0, width_, height);
    // The band can lie partly or wholly outside the width during a crossing, and the clip cuts it
    // there. The pop at the end must match this push.
    gtk_snapshot_push_clip(raw, &frame);
    const graphene_rect_t bounds = rect(x, 0, band, height);
    graphene_point_t start;
    graphene_point_init(&start, static_cast<float>(x), 0);
    graphene_point_t end;
    graphene_point_init(&end, static_cast<float>(x + band), 0);
    // The gradient's ends are given in widget coordinates, so they move along with the band: clear
    // at both ends, full colour in the middle.
    gtk_snapshot_append_linear_gradient(raw, &bounds, &start, &end, stops, 3);
    gtk_snapshot_pop(raw);
}

SyncProgressLine::SyncProgressLine(std::optional<double> fraction, bool reduced)
    : Glib::ObjectBase("VelmoSyncProgressLine"),
      Glib::ExtraClassInit(progressClassInit),
      fraction_(fraction),
      reduced_(reduced),
      sweep_(std::make_unique<SyncSweep>(0)) {
    set_hexpand(true);
    // Two points tall wherever it is placed; it takes no clicks.
    set_valign(Gtk::Align::START);
    set_can_target(false);
    sweep_->set_parent(*this);
    // Each step queues an allocation and not just a redraw, because the sweep child is resized
    // along with the bar.
    share_ = std::make_unique<FrameAnimator>(*this, shareOf(fraction), [this](double) { queue_allocate(); });
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Sync progress", -1);
    updateAccessibleValue();
}

// The animator goes first, since its callback uses this widget. The sweep must then leave its
// parent before its own unique_ptr destroys it.
SyncProgressLine::~SyncProgressLine() {
    share_.reset();
    sweep_->unparent();
}

bool SyncProgressLine::isReduced() const { return Motion::isReduced(reduced_ || desktopReducesMotion()); }

void SyncProgressLine::setFraction(std::optional<double> fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    // Unknown counts as a share of 1, so when the first known fraction arrives, say 0.3, the bar
    // shrinks from the full width instead of growing from nothing.
    share_->animate(shareOf(fraction), SyncLineLayers::change(isReduced()));
    updateAccessibleValue();
    // Unknown and 1.0 have the same share, so the animator may have nothing to move, yet their
    // layers differ and have to be laid out again.
    queue_allocate();
}

bool SyncProgressLine::isAnimating() const { return share_->isAnimating(); }

SyncLineLayers SyncProgressLine::layers() const {
    const std::optional<double> drawn = fraction_ ? std::optional<double>{share_->value()} : std::nullopt;
    return SyncLineLayers::of(drawn, get_width(), isReduced());
}

void SyncProgressLine::updateAccessibleValue() {
    const std::string value = syncLineAccessibleValue(fraction_);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT, value.c_str(), -1);
}

Gtk::SizeRequestMode SyncProgressLine::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void SyncProgressLine::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                     int& minimumBaseline, int& naturalBaseline) const {
    // No width is asked for: the line takes what its parent gives, helped by the horizontal expand
    // set in the constructor.
    minimum = orientation == Gtk::Orientation::VERTICAL ? static_cast<int>(SyncLineLayers::height) : 0;
    natural = minimum;
    minimumBaseline = -1;
    naturalBaseline = -1;
}

void SyncProgressLine::size_allocate_vfunc(int width, int height, int baseline) {
    const SyncLineLayers drawn = SyncLineLayers::of(
        fraction_ ? std::optional<double>{share_->value()} : std::nullopt, width, isReduced());
    // The sweep comes and goes with its layer, so its crossing starts anew each time it shows.
    sweep_->set_visible(drawn.sweepWidth.has_value());
    const double sweepWidth = drawn.sweepWidth.value_or(0);
    sweep_->setWidth(sweepWidth);
    // Rounded up so the last part of a pixel isn't lost: a width of 100.4 gets 101. The sweep
    // still clips to the exact width it was given.
    sweep_->size_allocate(Gtk::Allocation(0, 0, std::max(0, static_cast<int>(std::ceil(sweepWidth))), height),
                          baseline);
    queue_draw();
}

void SyncProgressLine::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const SyncLineLayers drawn = layers();
    if (drawn.barWidth && *drawn.barWidth > 0) {
        const GdkRGBA colour = withOpacity(*tokenColor(ColorToken::syncLine).gobj(), SyncLineLayers::barOpacity);
        const graphene_rect_t bounds = rect(0, 0, *drawn.barWidth, get_height());
        gtk_snapshot_append_color(snapshot->gobj(), &colour, &bounds);
    }
    if (sweep_->get_visible()) snapshot_child(*sweep_, snapshot);
}

SyncStatusText::SyncStatusText(const std::string& line) : Gtk::Label(line) {
    // The system's sans at 12 points, regular, with even digits.
    applyTextStyleSized(*this, TextStyle::rowSubject, 12, true);
    add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    set_single_line_mode(true);
    set_lines(1);
    set_ellipsize(Pango::EllipsizeMode::END);
    set_xalign(0);
    // The base class has set the text already, but the tooltip is set only by setLine.
    setLine(line);
}

// Plain text, not markup, so characters such as & and < appear as they are. The tooltip keeps the
// end of a line that was shortened with an ellipsis readable.
void SyncStatusText::setLine(const std::string& line) {
    set_text(line);
    set_tooltip_text(line);
}

}  // namespace velmo
