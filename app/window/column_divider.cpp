#include "app/window/column_divider.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include <cmath>

#include "app/design/control_state_reader.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/gtk/ring_focus.hpp"

namespace velmo {
namespace {

// A drag starts once the pointer has moved this far.
constexpr double kDragSlop = 1;
// The corners of the ring around the focused edge's strip.
constexpr double kFocusRadius = 4;

void dividerClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_SEPARATOR);
}

}  // namespace

ColumnDivider::ColumnDivider(Gtk::Widget& space)
    : Glib::ObjectBase("VelmoColumnDivider"), Glib::ExtraClassInit(dividerClassInit), space_(space) {
    set_focusable(true);
    // Its keys are its own, as a form's are: with the keyboard on the divider, Delete or a letter
    // never reaches the thread the list keeps selected out of sight.
    markKeyboardForm(*this);
    set_cursor("col-resize");
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_ORIENTATION,
                                   GTK_ORIENTATION_VERTICAL, -1);
    hover_ = std::make_unique<HoverReader>(*this, [this](bool hovered, const std::optional<Animation>&) {
        hovered_ = hovered;
        queue_draw();
    });

    dragGesture_ = Gtk::GestureDrag::create();
    dragGesture_->signal_drag_begin().connect([this](double x, double y) {
        pastSlop_ = false;
        startX_ = x;
        startY_ = y;
    });
    dragGesture_->signal_drag_update().connect([this](double dx, double dy) {
        if (!pastSlop_ && std::hypot(dx, dy) < kDragSlop) return;
        pastSlop_ = true;
        double x = 0;
        double y = 0;
        // The current point in this widget as it stands now: it moves with the edge it drags.
        if (!dragGesture_->get_point(dragGesture_->get_current_sequence(), x, y)) {
            x = startX_ + dx;
            y = startY_ + dy;
        }
        dragTo(x, y);
    });
    dragGesture_->signal_drag_end().connect([this](double, double) { endDrag(); });
    add_controller(dragGesture_);

    clicks_ = Gtk::GestureClick::create();
    clicks_->signal_pressed().connect([this](int presses, double, double) {
        if (presses != 2) return;
        withoutAnimation([this] {
            if (edge_.reset) edge_.reset();
        });
    });
    add_controller(clicks_);

    // The ring follows the keyboard focus and whether the window shows it.
    redrawWithFocusRing(*this, windowFocusVisible_);

    keys_ = Gtk::EventControllerKey::create();
    keys_->signal_key_pressed().connect(
        [this](guint keyval, guint, Gdk::ModifierType) { return keyPressed(keyval); }, false);
    add_controller(keys_);
}

ColumnDivider::~ColumnDivider() { windowFocusVisible_.disconnect(); }

void ColumnDivider::show(ColumnEdge edge) {
    // Told at every allocation of the window's columns; the line drawn depends on hover and drag
    // only, which ask for their own drawing, so the edge draws nothing.
    const bool sameTexts = edge.label == edge_.label && edge.value == edge_.value;
    edge_ = std::move(edge);
    if (!sameTexts) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, edge_.label.c_str(),
                                       GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, edge_.value.c_str(), -1);
    }
    drag_.show(edge_);
}

void ColumnDivider::dragTo(double x, double y) {
    double inSpaceX = 0;
    double inSpaceY = 0;
    if (!translate_coordinates(space_, x, y, inSpaceX, inSpaceY)) return;
    const bool wasDragging = drag_.isDragging();
    withoutAnimation([&] { drag_.change(edge_, inSpaceX); });
    if (!wasDragging) queue_draw();
}

void ColumnDivider::endDrag() {
    if (!drag_.isDragging()) return;
    drag_.end(edge_);
    queue_draw();
}

bool ColumnDivider::keyPressed(unsigned keyval) {
    double distance = 0;
    switch (keyval) {
    case GDK_KEY_Right:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Right:
    case GDK_KEY_KP_Up:
        distance = ColumnDividers::kNudge;
        break;
    case GDK_KEY_Left:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Left:
    case GDK_KEY_KP_Down:
        distance = -ColumnDividers::kNudge;
        break;
    default:
        return false;
    }
    withoutAnimation([&] {
        if (edge_.nudge) edge_.nudge(distance);
    });
    return true;
}

Gtk::SizeRequestMode ColumnDivider::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void ColumnDivider::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                  int& naturalBaseline) const {
    const int side = orientation == Gtk::Orientation::HORIZONTAL ? static_cast<int>(ColumnDividers::kHitWidth) : 0;
    minimum = side;
    natural = side;
    minimumBaseline = -1;
    naturalBaseline = -1;
}

bool ColumnDivider::hasKeyboardFocus() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(get_root());
    return window != nullptr && window->get_focus_visible() && has_focus();
}

void ColumnDivider::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // The keyboard on the edge: its line and a ring around its strip, as on any other stop.
    const bool keyboard = hasKeyboardFocus();
    if (keyboard) focusRing(snapshot, get_width(), get_height(), FocusRing{kFocusRadius, true, true});
    if (!showsLine() && !keyboard) return;
    // One device pixel, whatever the scale of the screen.
    const double pixel = 1.0 / std::max(1, get_scale_factor());
    const GdkRGBA colour = *tokenColor(ColorToken::separator).gobj();
    graphene_rect_t line;
    graphene_rect_init(&line, static_cast<float>(get_width() / 2.0 - pixel / 2), 0, static_cast<float>(pixel),
                       static_cast<float>(get_height()));
    gtk_snapshot_append_color(snapshot->gobj(), &colour, &line);
}

}  // namespace velmo
