#include "app/design/round_hit_shape.hpp"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include <array>
#include <cstdio>

namespace velmo {

void roundHitShape(Gtk::Widget& widget, double radius) {
    // The toolkit picks through a hidden overflow only inside the widget's padding box, which
    // follows its border radius.
    std::array<char, 48> css{};
    std::snprintf(css.data(), css.size(), "* { border-radius: %gpx; }", radius);
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(css.data());
    widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    widget.set_overflow(Gtk::Overflow::HIDDEN);
}

}  // namespace velmo
