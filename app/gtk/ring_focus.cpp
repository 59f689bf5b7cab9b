#include "app/gtk/ring_focus.hpp"

#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <string>

#include "app/gtk/keyboard_form.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {

void focusWithRing(Gtk::Widget& holder) {
    GtkWidget* widget = holder.gobj();
    GtkRoot* root = gtk_widget_get_root(widget);
    if (root == nullptr || !gtk_widget_is_drawable(widget)) return;
    GtkWidget* focus = gtk_root_get_focus(root);
    if (focus == widget) return;
    if (focus != nullptr && (GTK_IS_TEXT(focus) || GTK_IS_TEXT_VIEW(focus) || liesInKeyboardForm(focus))) return;
    gtk_widget_grab_focus(widget);
}

namespace {

// One rule for the display, scoped by the widget's class: the ring of the kit's controls, 2 points
// wide, `offset` outside the widget's edge (inside when negative). Only while the widget itself
// holds the keyboard: GTK 4.8 marks every widget round the focused one focus-visible too, so a
// scroller keyed to that alone would ring a whole pane round the control inside it.
void addRingRule(Gtk::Widget& widget, const std::string& selector, int offset, int radius) {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(selector + ":focus:focus-visible { outline: 2px solid @" +
                             GtkTokenSheet::colorName(ColorToken::accent) + "; outline-offset: " + std::to_string(offset) +
                             "px; border-radius: " + std::to_string(radius) + "px; }");
    Gtk::StyleContext::add_provider_for_display(widget.get_display(), provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

void ringSelectableText(Gtk::Label& label) {
    static const bool styled = (addRingRule(label, "label.velmo-ringed-text", 2, 4), true);
    (void)styled;
    label.add_css_class("velmo-ringed-text");
}

void ringScrollStop(Gtk::Widget& scroller) {
    static const bool styled = (addRingRule(scroller, "scrolledwindow.velmo-ringed-scroller", -2, 8), true);
    (void)styled;
    scroller.add_css_class("velmo-ringed-scroller");
}

void redrawWithFocusRing(Gtk::Widget& widget, sigc::connection& windowFocusVisible) {
    widget.signal_state_flags_changed().connect([&widget](Gtk::StateFlags) { widget.queue_draw(); });
    widget.signal_map().connect([&widget, &windowFocusVisible] {
        windowFocusVisible.disconnect();
        if (auto* window = dynamic_cast<Gtk::Window*>(widget.get_root())) {
            windowFocusVisible =
                window->property_focus_visible().signal_changed().connect([&widget] { widget.queue_draw(); });
        }
    });
    widget.signal_unmap().connect([&windowFocusVisible] { windowFocusVisible.disconnect(); });
}

}  // namespace velmo
