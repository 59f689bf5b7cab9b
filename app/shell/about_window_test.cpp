/*
 * Opens a real About window, reads its name and version back, then sends Ctrl+comma through the X
 * server to check that the callback runs and the window goes.
 */
#include "app/shell/about_window.hpp"

#include <adwaita.h>
#include <gtest/gtest.h>

#include <string>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "core/store/velmo_core.hpp"

namespace velmo {
namespace {

TEST(AboutWindow, ShowsTheVersionAndCtrlCommaOpensSettingsFromIt) {
    GtkStarted started;
    int opened = 0;
    GtkWindow* about = makeAboutWindow(nullptr, [&] { ++opened; });
    // Closing destroys the window, so the test holds a reference of its own to read its visibility
    // afterwards.
    g_object_ref_sink(about);
    EXPECT_STREQ(adw_about_window_get_application_name(ADW_ABOUT_WINDOW(about)), "Velmo");
    EXPECT_EQ(std::string(adw_about_window_get_version(ADW_ABOUT_WINDOW(about))), std::string(VelmoCore::version()));
    ASSERT_FALSE(std::string(VelmoCore::version()).empty());

    gtk_window_present(about);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(about)); }));
    const auto xid = x11WindowID(gtk_native_get_surface(GTK_NATIVE(about)));
    ASSERT_TRUE(xid);
    ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(*xid)));
    // The key goes to whichever window has the focus, so it is sent only once GTK too counts this
    // one as active.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return gtk_window_is_active(about); }));
    ASSERT_TRUE(xdotool("key ctrl+comma"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return opened == 1; }));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !gtk_widget_get_visible(GTK_WIDGET(about)); }))
        << "the About window makes way for Settings";
    g_object_unref(about);
}

}  // namespace
}  // namespace velmo
