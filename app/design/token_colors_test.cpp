/*
 * Checks token colours against the colour sets in the source tree, under a dark high-contrast
 * appearance and then a light one. The contrast override is set during static initialisation,
 * while the colour scheme is forced and restored inside the test.
 */
#include "app/design/token_colors.hpp"

#include <adwaita.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/gtk/main_loop_fixture.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/design/token_css.hpp"

namespace velmo {
namespace {

// libadwaita reads its high-contrast override once, when it starts, and the widget tests of this
// program start it as soon as they draw a token: the override is set before any test runs.
const bool kHighContrastOverridden = [] { return setenv("ADW_DEBUG_HIGH_CONTRAST", "1", 1) == 0; }();

Gdk::RGBA rgbaOf(const TokenCSS::RGBA& colour) {
    return Gdk::RGBA(static_cast<float>(colour.red), static_cast<float>(colour.green), static_cast<float>(colour.blue),
                     static_cast<float>(colour.alpha));
}

TEST(TokenColors, FollowLibadwaitasDarkHighContrastAppearance) {
    // Without the override the later expectations would compare against the wrong variant, so the
    // test stops here if it could not be set.
    ASSERT_TRUE(kHighContrastOverridden);
    initGtkForTests();
    adw_init();
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_FORCE_DARK);

    const Appearance appearance = currentAppearance();
    ASSERT_EQ(appearance, (Appearance{.isDark = true, .increasedContrast = true}));

    const TokenCSS::ColorSet raised =
        TokenCSS::readColorSet(sourceTreePath("ui/resources/Colors"), ColorToken::surfaceRaised);
    ASSERT_TRUE(raised.darkContrast.has_value());
    // Makes sure the two dark variants differ; if they were equal, the next check could not tell
    // whether high contrast was honoured.
    EXPECT_NE(*raised.darkContrast, raised.dark);
    EXPECT_EQ(tokenColor(ColorToken::surfaceRaised), rgbaOf(*raised.darkContrast));

    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_FORCE_LIGHT);
    EXPECT_FALSE(currentAppearance().isDark);
    // Passes a plain appearance explicitly, because the contrast override still holds for the
    // current one after switching to light.
    EXPECT_EQ(tokenColor(ColorToken::surfaceRaised, Appearance{}), rgbaOf(raised.light));
    EXPECT_EQ(tintColor(SpaceTint::none, appearance), std::nullopt);
    EXPECT_EQ(tintColor(SpaceTint::sage, Appearance{}),
              rgbaOf(TokenCSS::readColorSet(sourceTreePath("ui/resources/Colors"), ColorToken::spaceSage).light));
    // The style manager is shared by the whole process, so a scheme left forced would carry over
    // into other tests.
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
}

}  // namespace
}  // namespace velmo
