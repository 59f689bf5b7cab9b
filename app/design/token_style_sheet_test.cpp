/*
 * Tests the generated sheets in two ways: as text, by looking for every token's colour definition
 * and parsing each appearance's sheet, and in use, by installing the sheet and reading a label's
 * colour under forced dark and light schemes. Both compare against the names or colours that the
 * token code gives.
 */
#include "app/design/token_style_sheet.hpp"

#include <adwaita.h>
#include <gtest/gtest.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>

#include <cmath>

#include "app/design/token_colors.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {
namespace {

// The colour as the sheet writes it: each component to the nearest byte.
void expectSheetColour(const Gdk::RGBA& shown, const Gdk::RGBA& token) {
    // A component of 0.5 becomes 127.5 and rounds to 128. Comparing bytes lets a colour that went
    // through the sheet match the unrounded token.
    const auto byte = [](float component) { return std::lround(component * 255); };
    EXPECT_EQ(byte(shown.get_red()), byte(token.get_red()));
    EXPECT_EQ(byte(shown.get_green()), byte(token.get_green()));
    EXPECT_EQ(byte(shown.get_blue()), byte(token.get_blue()));
    // Alpha is compared as a fraction with a small tolerance, not as a byte.
    EXPECT_NEAR(shown.get_alpha(), token.get_alpha(), 0.001);
}

TEST(TokenStyleSheet, EveryAppearancesSheetParsesWithoutError) {
    initGtkForTests();
    for (const Appearance appearance : GtkTokenSheet::appearances) {
        SCOPED_TRACE(std::string(appearance.isDark ? "dark" : "light") + (appearance.increasedContrast ? " high" : ""));
        const std::string_view text = TokenStyleSheet::text(appearance);
        for (const ColorToken token : allCases<ColorToken>()) {
            // The trailing space ends the name, so a token whose name merely begins another one's
            // is not found by mistake.
            EXPECT_NE(text.find("@define-color " + GtkTokenSheet::colorName(token) + " "), std::string_view::npos)
                << rawValue(token);
        }
        const auto provider = Gtk::CssProvider::create();
        int errors = 0;
        // Parsing errors arrive through this signal while load_from_data runs, so the captured
        // counter is still alive and is complete when checked below.
        provider->signal_parsing_error().connect(
            [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
                ADD_FAILURE() << section->to_string() << ": " << error.what();
                ++errors;
            });
        provider->load_from_data(std::string(text));
        EXPECT_EQ(errors, 0);
    }
}

TEST(TokenStyleSheet, AStyledWidgetShowsTheTokenColourOfTheCurrentAppearance) {
    initGtkForTests();
    adw_init();
    AdwStyleManager* manager = adw_style_manager_get_default();
    TokenStyleSheet::install(Gdk::Display::get_default());
    // The second call takes the path for a display that is already known and must leave the result
    // unchanged.
    TokenStyleSheet::install(Gdk::Display::get_default());

    Gtk::Label label("Inbox");
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::accent));
    for (const AdwColorScheme scheme : {ADW_COLOR_SCHEME_FORCE_DARK, ADW_COLOR_SCHEME_FORCE_LIGHT}) {
        // Forcing the scheme notifies the style manager's listeners, which reload the sheet; the
        // label is not touched, so its new colour has to come from that reload.
        adw_style_manager_set_color_scheme(manager, scheme);
        const Appearance appearance = currentAppearance();
        EXPECT_EQ(appearance.isDark, scheme == ADW_COLOR_SCHEME_FORCE_DARK);
        SCOPED_TRACE(appearance.isDark ? "dark" : "light");
        expectSheetColour(label.get_style_context()->get_color(), tokenColor(ColorToken::accent, appearance));
    }
    // Gives the scheme back to the desktop, as the style manager outlives this test.
    adw_style_manager_set_color_scheme(manager, ADW_COLOR_SCHEME_DEFAULT);
}

}  // namespace
}  // namespace velmo
