#include "app/design/subtle_scroller.hpp"

#include <algorithm>

#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerlegacy.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stylecontext.h>

#include "app/design/token_style_sheet.hpp"
#include "ui/design/subtle_scroller.hpp"

namespace velmo {
namespace {

constexpr const char* kSubtleScrollerClass = "velmo-subtle-scroller";

void addSubtleScrollerSheet(const Glib::RefPtr<Gdk::Display>& display) {
    static const bool added = [&] {
        auto provider = Gtk::CssProvider::create();
        provider->load_from_data(ScrollerKnob::styleSheet(kSubtleScrollerClass));
        // Above the token sheet, whose colours it names.
        Gtk::StyleContext::add_provider_for_display(display, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        return true;
    }();
    (void)added;
}

// GTK's overlay scrollbar shows on every motion over its scrolled window, and GTK repeats a motion
// at a still pointer, stamped with no time, after a layout change: those go no further (the
// pointer did not move, so nothing under it learns anything from them).
void hideKnobFromRepeatedMotion(Gtk::ScrolledWindow& scrolled) {
    auto repeats = Gtk::EventControllerLegacy::create();
    // Ahead of the scrolled window's own motion handling, which GTK added first in the same phase.
    repeats->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    repeats->signal_event().connect(
        [](const Glib::RefPtr<const Gdk::Event>& event) {
            if (event->get_event_type() != Gdk::Event::Type::MOTION_NOTIFY) return false;
            // A drag's repeats still reach its gesture.
            const auto buttons = Gdk::ModifierType::BUTTON1_MASK | Gdk::ModifierType::BUTTON2_MASK |
                                     Gdk::ModifierType::BUTTON3_MASK;
            if ((event->get_modifier_state() & buttons) != Gdk::ModifierType{}) return false;
            return event->get_time() == GDK_CURRENT_TIME;
        },
        false);
    scrolled.add_controller(repeats);
}

}  // namespace

void useSubtleScroller(Gtk::ScrolledWindow& scrolled) {
    // The knob's colour is the token sheet's; installing it again does nothing.
    TokenStyleSheet::install(scrolled.get_display());
    addSubtleScrollerSheet(scrolled.get_display());
    scrolled.set_overlay_scrolling(true);
    scrolled.set_policy(scrolled.property_hscrollbar_policy().get_value(), Gtk::PolicyType::AUTOMATIC);
    if (scrolled.has_css_class(kSubtleScrollerClass)) return;
    scrolled.add_css_class(kSubtleScrollerClass);
    hideKnobFromRepeatedMotion(scrolled);
}

int propagatedHeightShortfall(const Gtk::ScrolledWindow& scrolled, int width) {
    const Gtk::Widget* child = scrolled.get_child();
    if (!child || !child->get_visible()) return 0;
    int ignored = 0;
    int propagated = 0;
    int needed = 0;
    scrolled.measure(Gtk::Orientation::VERTICAL, width, ignored, propagated, ignored, ignored);
    child->measure(Gtk::Orientation::VERTICAL, width, ignored, needed, ignored, ignored);
    return std::max(needed - propagated, 0);
}

}  // namespace velmo
