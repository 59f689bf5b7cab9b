/*
 * Draws a rail of short marks for the messages of a thread and a floating label for the hovered
 * line. Allocation computes the layout from the message count and the height; when it changes, an
 * idle callback rebuilds the per-line buttons and the label. Pointer movement writes the hovered
 * line to the pane, and the pane's notification then refreshes the label. Clicks on the rail and
 * activated buttons both end in reveal, which asks the pane to show a message.
 */
#include "app/reading/message_map_view.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/raised_surface.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/reading/detail/unheard.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/reading/message_map_rule.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

// A single line that ends in an ellipsis lets long text fit the label's capped width.
void mapLabelText(Gtk::Label& label, bool monospacedDigits, ColorToken colour) {
    applyTextStyle(label, TextStyle::metadata, monospacedDigits);
    label.add_css_class(GtkTokenSheet::foregroundClass(colour));
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::END);
    label.set_xalign(0);
}

// GTK keeps the accessible role on the widget class, so it is set while the class is initialised
// and not per instance.
void mapGroupClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

}  // namespace

// The label ignores the pointer, so it cannot take hover from what lies under it. It is hidden
// from assistive technologies because the map's buttons already carry a title for each line.
MapLabel::MapLabel(ThreadWording::MapLine text)
    : Glib::ObjectBase("VelmoMapLabel"), stack_(Gtk::Orientation::VERTICAL, 0) {
    mapLabelText(title_, true, ColorToken::textPrimary);
    mapLabelText(detail_, false, ColorToken::textSecondary);
    stack_.append(title_);
    stack_.append(detail_);
    stack_.set_parent(*this);
    set_can_target(false);
    detail::hideFromAssistiveTechnologies(*this);
    setText(text);
}

// The stack was attached with set_parent, so it must be detached by hand before the widget goes.
MapLabel::~MapLabel() { stack_.unparent(); }

// An empty detail hides its row, so the label shrinks to one line and leaves no gap.
void MapLabel::setText(const ThreadWording::MapLine& text) {
    text_ = text;
    title_.set_text(text.title);
    detail_.set_text(text.detail);
    detail_.set_visible(!text.detail.empty());
}

// Width and height are measured independently, in line with measure_vfunc ignoring the size it is
// given.
Gtk::SizeRequestMode MapLabel::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void MapLabel::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                             int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    int ignored = 0;
    stack_.measure(orientation, -1, minimum, natural, ignored, ignored);
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum += 2 * kPaddingY;
        natural += 2 * kPaddingY;
        return;
    }
    // Fixed at its ideal size, at most 280 points.
    const int cap = static_cast<int>(kMaximumWidth);
    // The cap applies after the padding is added: a padded width of 300 becomes 280, and 120 stays
    // 120. Minimum equals natural, so a parent that respects the minimum cannot squeeze the label.
    natural = std::min(natural + 2 * kPaddingX, cap);
    minimum = natural;
}

// Clamping at zero keeps the stack's size from going negative when the allocation is smaller than
// the padding.
void MapLabel::size_allocate_vfunc(int width, int height, int baseline) {
    stack_.size_allocate(
        Gtk::Allocation(kPaddingX, kPaddingY, std::max(0, width - 2 * kPaddingX), std::max(0, height - 2 * kPaddingY)),
        baseline);
}

// The stack is drawn from the callback handed to raisedSurface, with the surface and the text
// sharing one snapshot.
void MapLabel::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    raisedSurface(*this, snapshot, Elevation::card, kRadius, [&] { snapshot_child(stack_, snapshot); });
}

MessageMapView::MessageMapView(std::shared_ptr<ThreadPaneModel> pane)
    : Glib::ObjectBase("VelmoMessageMapView"), Glib::ExtraClassInit(mapGroupClassInit), pane_(std::move(pane)), label_(std::make_unique<MapLabel>()) {
    set_vexpand(true);
    set_halign(Gtk::Align::END);
    // The label is placed to the left of the narrow rail, outside this widget's usual width, and
    // would be cut off if overflow were hidden.
    set_overflow(Gtk::Overflow::VISIBLE);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   std::string(MessageMapRule::accessibleLabel).c_str(), -1);
    label_->set_visible(false);
    label_->set_parent(*this);

    motion_ = Gtk::EventControllerMotion::create();
    motion_->signal_enter().connect([this](double x, double y) { hover(std::pair{x, y}); });
    motion_->signal_motion().connect([this](double x, double y) { hover(std::pair{x, y}); });
    motion_->signal_leave().connect([this] { hover(std::nullopt); });
    add_controller(motion_);
    clicks_ = Gtk::GestureClick::create();
    clicks_->set_button(GDK_BUTTON_PRIMARY);
    clicks_->signal_released().connect([this](int presses, double x, double y) {
        // The second release of a double click arrives with a count of 2 and is ignored, so the
        // message is revealed once.
        if (presses == 1) click(x, y);
    });
    add_controller(clicks_);

    // The message count feeds the layout, so this change needs a new allocation. Visible messages
    // and focus only affect how marks are drawn, so a redraw is enough for them.
    subscriptions_.push_back(pane_->messages.subscribe([this] { queue_allocate(); }));
    subscriptions_.push_back(pane_->visibleMessageIDs.subscribe([this] { queue_draw(); }));
    subscriptions_.push_back(pane_->mapFocus.subscribe([this] { queue_draw(); }));
    // The label follows the pane's value and not the pointer directly, so it also reacts when the
    // value is set elsewhere.
    subscriptions_.push_back(pane_->hoveredMapLine.subscribe([this] { refreshLabel(); }));
}

// The idle callback and the subscriptions capture this, so they are cut before the children are
// taken apart. Each child was parented by hand and needs its own unparent.
MessageMapView::~MessageMapView() {
    rebuild_.disconnect();
    subscriptions_.clear();
    for (auto& button : buttons_) button->unparent();
    label_->unparent();
}

// Converts the point to rail coordinates, with the rail at the right edge and starting at
// railTop_. The current hover state is passed to the hit test, so the area that counts may differ
// once the pointer is on it. No point, as on leave, means not over.
void MessageMapView::hover(std::optional<std::pair<double, double>> at) {
    const double left = get_width() - MessageMapRule::kWidth;
    const bool over = at && layout_ &&
                      MessageMapRule::isOverRail(*layout_, at->first - left, at->second - railTop_, isRailHovered_);
    if (!over) {
        // Clears the pane's value only if this view had the pointer, so a hover set from elsewhere
        // is left alone.
        if (!isRailHovered_) return;
        isRailHovered_ = false;
        if (pane_->hoveredMapLine.get()) pane_->hoveredMapLine.set(std::nullopt);
        return;
    }
    isRailHovered_ = true;
    const auto line = layout_->lineAt(at->second - railTop_);
    // The pointer can be on the rail without being on a line; the pane then gets no line while the
    // rail stays hovered.
    const std::optional<int> id = line ? std::optional<int>(line->id) : std::nullopt;
    if (pane_->hoveredMapLine.get() != id) pane_->hoveredMapLine.set(id);
}

// Uses the same hit test as hover, and does nothing when the rail has no message to reveal at that
// height.
void MessageMapView::click(double x, double y) {
    const double left = get_width() - MessageMapRule::kWidth;
    if (!layout_ || !MessageMapRule::isOverRail(*layout_, x - left, y - railTop_, isRailHovered_)) return;
    if (const auto first = MessageMapRule::revealTarget(*layout_, y - railTop_)) reveal(*first);
}

// Shared by the pointer and the buttons, so both jump without animation.
void MessageMapView::reveal(int index) {
    withoutAnimation([&] { pane_->revealMessage(index); });
}

// Before there is a layout, the view accepts no pointer at all. The test depends on
// isRailHovered_, which hover keeps up to date.
bool MessageMapView::contains_vfunc(double x, double y) const {
    // Only the strip at the trailing edge takes the pointer; the column beside it keeps the rest.
    return layout_ && MessageMapRule::isOverRail(*layout_, x - (get_width() - MessageMapRule::kWidth), y - railTop_,
                                                  isRailHovered_);
}

Gtk::SizeRequestMode MessageMapView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void MessageMapView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    // Asks for no height of its own; the vertical expand set in the constructor is what gives the
    // rail its space.
    minimum = natural = orientation == Gtk::Orientation::HORIZONTAL ? static_cast<int>(MessageMapRule::kWidth) : 0;
}

// The layout has to be brought up to date first, because the buttons and the label are placed from
// it.
void MessageMapView::size_allocate_vfunc(int width, int height, int baseline) {
    relayout(height);
    // After a layout change the buttons lag behind until the idle callback has run. They are
    // skipped when the counts differ, and refreshLabel queues another allocation once they match.
    if (layout_ && buttons_.size() == layout_->lines.size()) {
        // Each line's button covers its mark's stripe, so a reader's pointer lands on the line.
        const int pitch = std::max(2, static_cast<int>(layout_->pitch));
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            // Centres the stripe on the mark. With a pitch of 9.6 the cast gives 9, so the stripe
            // starts 4.5 above the middle of the mark before rounding.
            const double top = railTop_ + layout_->lines[i].y + MessageMapLayout::kMarkHeight / 2 - pitch / 2.0;
            buttons_[i]->size_allocate(Gtk::Allocation(0, static_cast<int>(std::lround(top)), width, pitch), -1);
        }
    }
    if (label_->get_visible()) {
        int minimum = 0;
        int labelWidth = 0;
        int labelHeight = 0;
        int ignored = 0;
        label_->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, labelWidth, ignored, ignored);
        // The height is measured for the width just chosen, so the order of the two calls matters.
        label_->measure(Gtk::Orientation::VERTICAL, labelWidth, minimum, labelHeight, ignored, ignored);
        const auto line = layout_ ? MessageMapRule::labelledLine(*layout_, pane_->hoveredMapLine.get()) : std::nullopt;
        const double centre = railTop_ + (line ? line->y : 0) + 1;
        // The label ends kLabelInset before the right edge, so x is negative when the label is
        // wider than the space left of that point.
        const double x = width - MessageMapRule::kLabelInset - labelWidth;
        label_->size_allocate(Gtk::Allocation(static_cast<int>(std::lround(x)),
                                              static_cast<int>(std::lround(centre - labelHeight / 2.0)), labelWidth,
                                              labelHeight),
                              baseline);
    }
}

void MessageMapView::relayout(int height) {
    auto layout = MessageMapRule::layout(static_cast<int>(pane_->messages->size()), height);
    // Centres the rail: a height of 600 and a layout of 200 put its top at 200. This is set before
    // the comparison below, as the height can change while the layout stays equal.
    railTop_ = layout ? (height - layout->height) / 2 : 0;
    if (layout == layout_) return;
    layout_ = std::move(layout);
    // The buttons change outside this allocation, which must not add or drop children.
    if (!rebuild_.connected()) rebuild_ = Glib::signal_idle().connect([this] {
        // Changes that arrive before the callback runs share this one rebuild, which reads the
        // newest layout_.
        refreshButtons();
        refreshLabel();
        // Returning false removes the callback, so rebuild_ is no longer connected and the next
        // change can schedule again.
        return false;
    });
}

// Adds and drops buttons at the end only, so the index each remaining button captured still
// matches its place.
void MessageMapView::refreshButtons() {
    const auto& messages = pane_->messages.get();
    const std::size_t wanted = layout_ ? layout_->lines.size() : 0;
    while (buttons_.size() > wanted) {
        buttons_.back()->unparent();
        buttons_.pop_back();
    }
    while (buttons_.size() < wanted) {
        auto button = std::make_unique<Gtk::Button>();
        // The buttons exist for assistive technologies: they are transparent, take no pointer and
        // no keyboard focus, but can still be activated.
        button->set_can_target(false);
        button->set_focusable(false);
        button->set_opacity(0);
        // Inserting before the label parents the button here and keeps the label the last child.
        button->insert_before(*this, *label_);
        const int index = static_cast<int>(buttons_.size());
        button->signal_clicked().connect([this, index] {
            // The index is looked up at click time, since the layout may already have fewer lines
            // while the rebuild is pending.
            if (!layout_ || static_cast<std::size_t>(index) >= layout_->lines.size()) return;
            // A line can stand for a range of messages; activating it reveals the first one.
            reveal(layout_->lines[static_cast<std::size_t>(index)].messages.lowerBound);
        });
        buttons_.push_back(std::move(button));
    }
    if (!layout_) return;
    const ThreadWording wording = pane_->wording();
    // Kept buttons are named again too, because the line at the same index may now cover other
    // messages.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const std::string title = MessageMapRule::accessibleTitle(wording, layout_->lines[i], messages);
        gtk_accessible_update_property(GTK_ACCESSIBLE(buttons_[i]->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str(),
                                       GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                       std::string(MessageMapRule::lineHint).c_str(), -1);
    }
}

// Without a labelled line the old text stays in the hidden label. The allocation is queued because
// the label's size and position are set there.
void MessageMapView::refreshLabel() {
    const auto line = layout_ ? MessageMapRule::labelledLine(*layout_, pane_->hoveredMapLine.get()) : std::nullopt;
    if (line) label_->setText(MessageMapRule::label(pane_->wording(), *line, pane_->messages.get()));
    label_->set_visible(line.has_value());
    queue_allocate();
}

// Draws the marks directly and snapshots no button, so the label is the one child that can appear.
void MessageMapView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (!layout_) return;
    const Gdk::RGBA dark = tokenColor(ColorToken::textPrimary);
    const Gdk::RGBA light = tokenColor(ColorToken::textTertiary);
    const float left = static_cast<float>(get_width() - MessageMapRule::kWidth);
    for (const auto& mark : MessageMapRule::marks(*layout_, pane_->messages.get(), pane_->visibleMessageIDs.get(),
                                                  pane_->mapFocus.get())) {
        graphene_rect_t bounds;
        graphene_rect_init(&bounds, left + static_cast<float>(mark.x), static_cast<float>(railTop_ + mark.y),
                           static_cast<float>(mark.length), static_cast<float>(MessageMapLayout::kMarkHeight));
        GskRoundedRect capsule;
        // A radius of half the mark's height rounds both ends fully.
        gsk_rounded_rect_init_from_rect(&capsule, &bounds, static_cast<float>(MessageMapLayout::kMarkHeight / 2));
        // The clip must be popped after the fill, or it would also cut the marks that follow.
        gtk_snapshot_push_rounded_clip(snapshot->gobj(), &capsule);
        gtk_snapshot_append_color(snapshot->gobj(), (mark.isSeen ? dark : light).gobj(), &bounds);
        gtk_snapshot_pop(snapshot->gobj());
    }
    // Drawn last, so the label lies on top of the marks.
    if (label_->get_visible()) snapshot_child(*label_, snapshot);
}

}  // namespace velmo
