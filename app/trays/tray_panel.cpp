#include "app/trays/tray_panel.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/focus_ring_drawing.hpp"
#include "app/design/raised_surface.hpp"
#include "ui/trays/tray_panel_size.hpp"

namespace velmo {
namespace {

void trayPanelClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_DIALOG);
}

constexpr int kInset = static_cast<int>(TrayPanelSize::inset);

}  // namespace

TrayPanel::TrayPanel(std::unique_ptr<Gtk::Widget> content, std::string label, std::optional<double> width)
    : Glib::ObjectBase("VelmoTrayPanel"),
      Glib::ExtraClassInit(trayPanelClassInit),
      content_(std::move(content)),
      label_(std::move(label)),
      width_(width) {
    set_focusable(true);
    redrawsWithKeyboardFocus(*this);
    content_->set_parent(*this);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label_.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE, -1);
}

TrayPanel::~TrayPanel() { content_->unparent(); }

void TrayPanel::setLabel(std::string label) {
    label_ = std::move(label);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label_.c_str(), -1);
}

Gtk::SizeRequestMode TrayPanel::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void TrayPanel::widensForContent() {
    widensForContent_ = true;
    queue_resize();
}

int TrayPanel::panelWidth() const {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    if (!width_ || widensForContent_) content_->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    double width = TrayPanelSize::of({static_cast<double>(natural), 0}, width_).width;
    if (widensForContent_) width = std::max(width, TrayPanelSize::of({static_cast<double>(minimum), 0}, {}).width);
    return static_cast<int>(std::ceil(width));
}

void TrayPanel::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                              int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        minimum = natural = panelWidth();
        return;
    }
    // Always the content's own height, for the width it is laid out in.
    const int width = forSize >= 0 ? forSize : panelWidth();
    const int contentWidth = static_cast<int>(TrayPanelSize::contentWidth(width));
    int contentMinimum = 0;
    int contentNatural = 0;
    int ignored = 0;
    content_->measure(Gtk::Orientation::VERTICAL, contentWidth, contentMinimum, contentNatural, ignored, ignored);
    minimum = natural = static_cast<int>(TrayPanelSize::of({0, static_cast<double>(contentNatural)}, width).height);
}

void TrayPanel::size_allocate_vfunc(int width, int height, int baseline) {
    // The content fills the panel inside the inset; a content narrower than a 240-point panel
    // stays at the leading edge through its own alignment.
    content_->size_allocate(Gtk::Allocation(kInset, kInset, std::max(0, width - 2 * kInset),
                                            std::max(0, height - 2 * kInset)),
                            baseline);
}

void TrayPanel::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    raisedSurface(*this, snapshot, Elevation::tray, TrayPanelSize::radius, [&] { snapshot_child(*content_, snapshot); });
    // A Tab stop of its own: the ring marks it while it holds the keyboard.
    focusRing(snapshot, get_width(), get_height(), FocusRing{TrayPanelSize::radius, ringsKeyboardFocus(*this), true});
}

std::unique_ptr<TrayPanel> trayPanel(std::unique_ptr<Gtk::Widget> content, std::string label,
                                     std::optional<double> width) {
    return std::make_unique<TrayPanel>(std::move(content), std::move(label), width);
}

}  // namespace velmo
