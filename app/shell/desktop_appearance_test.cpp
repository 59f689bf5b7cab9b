/*
 * Checks the choice of appearance at three levels. `heldAppearance` is tested as a plain function,
 * `applyDesktopAppearance` by reading the scheme back from the style manager, and whole sessions
 * by starting them with a launch option and a stored setting. The style manager, the clipboard and
 * GTK_THEME are shared by the whole process, so the fixture or the test puts them back.
 */
#include "app/shell/desktop_appearance.hpp"

#include <adwaita.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/shell/desktop_session.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/reading/address_copy.hpp"
#include "ui/settings/defaults_settings_storage.hpp"
#include "ui/settings/device_settings.hpp"

namespace velmo {
namespace {

AdwColorScheme scheme() { return adw_style_manager_get_color_scheme(adw_style_manager_get_default()); }

struct DesktopAppearanceTest : ::testing::Test {
    GtkStarted gtk;
    ManualMainExecutor main;

    // The body runs while `main` and `gtk` still exist, so queued work can finish first. The
    // clipboard and the colour scheme are then reset, or the next test would start from what this
    // one left.
    ~DesktopAppearanceTest() override {
        main.runUntilIdle();
        AddressCopy::setClipboard(nullptr);
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
    }

    // Starts a session with `appearance` as the launch option and `setting` as the stored one, so
    // a test can make the two disagree.
    std::shared_ptr<AppSession> launch(std::optional<LaunchOptions::Appearance> appearance, AppearanceSetting setting) {
        auto environment = desktopSessionEnvironment(main.executor(), {});
        environment.accounts = AccountsController::make(std::nullopt, {.main = main.executor()});
        environment.defaults = std::make_shared<InMemoryUserDefaults>();
        DeviceSettings settings;
        settings.appearance = setting;
        // Saved before the session is made, so the setting is already there when it starts. It
        // also has to come before `environment` is moved from, which would leave the storage
        // without its defaults.
        DefaultsSettingsStorage(environment.defaults).saveDevice(settings);
        LaunchOptions options;
        options.appearance = appearance;
        return AppSession::make(options, std::move(environment));
    }
};

TEST_F(DesktopAppearanceTest, ForcesTheStyleManagersSchemeOrFollowsTheDesktop) {
    const struct {
        const char* name;
        std::optional<LaunchOptions::Appearance> forced;
        AdwColorScheme expected;
    } cases[] = {
        {"dark", LaunchOptions::Appearance::dark, ADW_COLOR_SCHEME_FORCE_DARK},
        {"light", LaunchOptions::Appearance::light, ADW_COLOR_SCHEME_FORCE_LIGHT},
        {"the desktop's", std::nullopt, ADW_COLOR_SCHEME_DEFAULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // PREFER_LIGHT is the expected result of no row, so a call that set nothing would fail in
        // each of them. The last row also needs a GTK_THEME that names no dark variant.
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_PREFER_LIGHT);
        applyDesktopAppearance(c.forced);
        EXPECT_EQ(scheme(), c.expected);
    }
    applyDesktopAppearance(LaunchOptions::Appearance::dark);
    // The scheme is what was asked for; this reads what the style manager made of it.
    EXPECT_TRUE(adw_style_manager_get_dark(adw_style_manager_get_default()));
}

// `heldAppearance` reads neither the environment nor GTK, so this test needs no fixture.
TEST(HeldAppearance, IsTheForcedOneElseDarkForADarkVariantOfGtkTheme) {
    using Appearance = LaunchOptions::Appearance;
    const struct {
        const char* name;
        std::optional<Appearance> forced;
        const char* gtkTheme;
        std::optional<Appearance> expected;
    } cases[] = {
        {"nothing: the desktop decides", std::nullopt, "", std::nullopt},
        {"a theme without a variant", std::nullopt, "Adwaita", std::nullopt},
        {"the dark variant", std::nullopt, "Adwaita:dark", Appearance::dark},
        {"another theme's dark variant", std::nullopt, "Custom:dark", Appearance::dark},
        {"a variant that is not dark", std::nullopt, "Adwaita:hc", std::nullopt},
        {"a theme whose name holds dark", std::nullopt, "darkness", std::nullopt},
        {"forced light wins over the variant", Appearance::light, "Adwaita:dark", Appearance::light},
        {"forced dark", Appearance::dark, "", Appearance::dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(heldAppearance(c.forced, c.gtkTheme), c.expected);
    }
}

// GTK draws its own parts in GTK_THEME's dark variant: the style manager, and with it every token
// the windows draw, is dark too, as with --appearance=dark.
TEST_F(DesktopAppearanceTest, ADarkVariantOfGtkThemeMakesTheStyleManagerDark) {
    const char* before = g_getenv("GTK_THEME");
    // Copied, because the pointer from `g_getenv` may not survive the `g_setenv` below. The
    // optional keeps an unset variable apart from an empty one, so that the end of the test can
    // restore either.
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    g_setenv("GTK_THEME", "Adwaita:dark", TRUE);
    // Nothing is forced, so the dark result can come only from GTK_THEME.
    applyDesktopAppearance(std::nullopt);
    EXPECT_EQ(scheme(), ADW_COLOR_SCHEME_FORCE_DARK);
    EXPECT_TRUE(adw_style_manager_get_dark(adw_style_manager_get_default()));
    if (kept) {
        g_setenv("GTK_THEME", kept->c_str(), TRUE);
    } else {
        g_unsetenv("GTK_THEME");
    }
}

TEST_F(DesktopAppearanceTest, TheSessionAppliesItsAppearanceAtStartAndAtEveryWrite) {
    // The two sources disagree on purpose: the launch option's dark has to win over the stored
    // light.
    const auto dark = launch(LaunchOptions::Appearance::dark, AppearanceSetting::light);
    EXPECT_EQ(scheme(), ADW_COLOR_SCHEME_FORCE_DARK);
    // Changed behind the session's back, the same value written again puts it back.
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
    // Fails if the session skips a write that equals the value it already holds.
    dark->appearance.set(LaunchOptions::Appearance::dark);
    EXPECT_EQ(scheme(), ADW_COLOR_SCHEME_FORCE_DARK);

    // The scheme is still forced dark here, so a session with nothing forced has to set the
    // default at its start, not merely leave the scheme alone.
    const auto system = launch(std::nullopt, AppearanceSetting::system);
    EXPECT_EQ(scheme(), ADW_COLOR_SCHEME_DEFAULT) << "no forced appearance: the desktop decides";
    system->appearance.set(LaunchOptions::Appearance::light);
    EXPECT_EQ(scheme(), ADW_COLOR_SCHEME_FORCE_LIGHT);
}

}  // namespace
}  // namespace velmo
