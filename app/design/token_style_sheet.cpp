/*
 * Keeps one CSS provider filled with the token sheet of the current appearance and attaches it to
 * displays. Installing loads the sheet if needed and adds the provider to a display not seen
 * before. Style manager notifications run the same load, and since the displays share the
 * provider, reloading it restyles them without attaching it again.
 */
#include "app/design/token_style_sheet.hpp"

#include <adwaita.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <set>

#include "app/design/detail/token_sheets.hpp"
#include "app/design/token_colors.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

// The one provider every display shares, loaded with the current appearance's sheet.
struct TokenSheetProvider {
    Glib::RefPtr<Gtk::CssProvider> provider = Gtk::CssProvider::create();
    // Pointers serve as identities for the duplicate check and are not dereferenced.
    std::set<const Gdk::Display*> displays;
    Appearance loaded{};
    bool isLoaded = false;

    TokenSheetProvider() {
        provider->signal_parsing_error().connect([](const Glib::RefPtr<const Gtk::CssSection>& section,
                                                    const Glib::Error& error) {
            static const Logger log("velmo", "Design");
            log.fault("Token style sheet does not parse at %{public}s: %{public}s", section->to_string().c_str(),
                      error.what());
        });
        AdwStyleManager* manager = adw_style_manager_get_default();
        // The lambda captures nothing so that it converts to a plain C callback; it reaches the
        // object through shared() instead of user data.
        g_signal_connect(manager, "notify::dark", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { shared().load(); }),
                         nullptr);
        g_signal_connect(manager, "notify::high-contrast",
                         G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { shared().load(); }), nullptr);
    }

    void load() {
        const Appearance appearance = currentAppearance();
        // Skips parsing when the appearance has not changed. The flag is needed for the first
        // load, when the default value of `loaded` may equal the current appearance.
        if (isLoaded && appearance == loaded) return;
        const std::string_view text = TokenStyleSheet::text(appearance);
        provider->load_from_data(std::string(text));
        loaded = appearance;
        isLoaded = true;
    }

    static TokenSheetProvider& shared() {
        static TokenSheetProvider sheets;
        return sheets;
    }
};

}  // namespace

void TokenStyleSheet::install(const Glib::RefPtr<Gdk::Display>& display) {
    TokenSheetProvider& sheets = TokenSheetProvider::shared();
    // Loaded before the display is checked, so the provider has its content by the time it is
    // attached.
    sheets.load();
    if (!sheets.displays.insert(display.get()).second) return;
    Gtk::StyleContext::add_provider_for_display(display, sheets.provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

std::string_view TokenStyleSheet::text(Appearance appearance) noexcept { return detail::generatedTokenSheet(appearance); }

}  // namespace velmo
