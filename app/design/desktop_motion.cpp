/*
 * Reads GTK's animation switch on each call; without default settings, motion is not reduced.
 */
#include "app/design/desktop_motion.hpp"

#include <gtkmm/settings.h>

namespace velmo {

bool desktopReducesMotion() {
    const auto settings = Gtk::Settings::get_default();
    return settings && !settings->property_gtk_enable_animations().get_value();
}

}  // namespace velmo
