#include "app/shell/velmo_application.hpp"

#include <gtest/gtest.h>
#include <giomm/menu.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>
#include <gtkmm/windowcontrols.h>

#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
// Xlib's macros last.
#include <gdk/x11/gdkx.h>

namespace velmo {
namespace {

int runWith(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "velmo");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return runVelmo(static_cast<int>(arguments.size()), argv.data());
}

// Each returns before the application is made: a run that started would not return here.
TEST(RunVelmo, RefusesAMistypedOptionAndStillAnswersHelp) {
    testing::internal::CaptureStderr();
    const int mistyped = runWith({"--store-fixtur=3", "--fake-acount=two"});
    const std::string refusal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mistyped, kRefusedLaunchStatus);
    EXPECT_NE(kRefusedLaunchStatus, 0);
    EXPECT_NE(refusal.find("unknown option --store-fixtur\n"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("unknown option --fake-acount\n"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\"velmo --help\""), std::string::npos) << refusal;

    testing::internal::CaptureStdout();
    const int help = runWith({"--help"});
    const std::string listed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(help, 0);
    EXPECT_NE(listed.find("  --store-fixture"), std::string::npos) << listed;
}

// The window's top left on the screen, as the X server holds it.
std::optional<std::pair<int, int>> screenOrigin(Gtk::Window& window) {
    GdkSurface* surface = window.get_surface() ? window.get_surface()->gobj() : nullptr;
    if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    const ::Window xid = gdk_x11_surface_get_xid(surface);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return std::nullopt;
    return std::make_pair(x, y);
}

TEST(WindowPlacement, AWindowGivenASizeIsCentredOnItsScreen) {
    GtkStarted gtk;
    // The test's X server has one 1280 by 800 screen and no window manager to place anything.
    const struct {
        const char* name;
        int width, height;
        std::pair<int, int> origin;
    } cases[] = {
        {"smaller than the screen", 600, 400, {340, 200}},
        {"odd leftovers round down", 901, 601, {189, 99}},
        {"as large as the screen", 1280, 800, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gtk::Window window;
        window.set_decorated(false);
        window.set_default_size(c.width, c.height);
        placeCentredWhenShown(window);
        window.present();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped() && screenOrigin(window) == c.origin; }))
            << "at " << screenOrigin(window).value_or(std::make_pair(-1, -1)).first << ", "
            << screenOrigin(window).value_or(std::make_pair(-1, -1)).second;
        window.destroy();
    }
}

// A window with the title area draws its own frame, whose invisible margins (a resize border, or a
// shadow where windows are composited) lie inside its X window: the content still takes the size
// and the minimum it was given, as --window-size and the narrowest window promise.
TEST(WindowSize, TheContentTakesItsGivenSizeAndMinimumInsideTheFramesMargins) {
    GtkStarted gtk;
    const struct {
        const char* name;
        int width, height;
        int shownWidth, shownHeight;
    } cases[] = {
        {"a size given", 600, 700, 600, 700},
        {"a size below the minimum", 300, 300, 488, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gtk::Window window;
        window.set_titlebar(*makeTitleArea(Gio::Menu::create()));
        Gtk::Label content("content");
        window.set_child(content);
        window.set_size_request(488, 480);
        window.set_default_size(c.width, c.height);
        keepContentSizeWhenShown(window);
        window.present();
        const auto shown = [&] { return std::make_pair(window.get_width(), window.get_height()); };
        EXPECT_TRUE(iterateMainLoopUntil([&] {
            return window.get_mapped() && shown() == std::make_pair(c.shownWidth, c.shownHeight);
        })) << "shown at " << shown().first << " by " << shown().second;
        window.destroy();
    }
}

// The widgets below `widget` of type W, in tree order.
template <class W>
std::vector<W*> titleAreaWidgets(Gtk::Widget& widget) {
    std::vector<W*> found;
    for (auto* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (auto* wanted = dynamic_cast<W*>(child)) found.push_back(wanted);
        for (auto* below : titleAreaWidgets<W>(*child)) found.push_back(below);
    }
    return found;
}

// The content reaches the top edge, so the title area carries the desktop's window buttons itself,
// on the side the decoration layout names, and its close button closes the window.
TEST(TitleArea, CarriesTheDesktopsWindowButtonsWhoseCloseClosesTheWindow) {
    GtkStarted gtk;
    auto settings = Gtk::Settings::get_default();
    const Glib::ustring layout = settings->property_gtk_decoration_layout().get_value();
    settings->property_gtk_decoration_layout() = "menu:minimize,maximize,close";
    Gtk::Window window;
    window.set_titlebar(*makeTitleArea(Gio::Menu::create()));
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped(); }));

    const auto controls = titleAreaWidgets<Gtk::WindowControls>(*window.get_titlebar());
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_FALSE(controls[0]->get_visible()) << "the layout puts nothing at the start";
    ASSERT_TRUE(controls[1]->get_visible());
    std::vector<std::string> buttons;
    Gtk::Button* close = nullptr;
    for (auto* button : titleAreaWidgets<Gtk::Button>(*controls[1])) {
        for (const auto& name : button->get_css_classes()) buttons.push_back(name);
        if (button->has_css_class("close")) close = button;
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"minimize", "maximize", "close"}));
    ASSERT_NE(close, nullptr);
    close->activate();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !window.get_visible(); }));
    settings->property_gtk_decoration_layout() = layout;
}

// GTK gives a shown window's first focusable widget the keyboard, which was the title area's menu
// button: Return pressed before a row was selected opened the main menu. No title-area button holds
// the keyboard until a person moves it there.
TEST(TitleArea, HoldsNoKeyboardWhenTheWindowOpens) {
    GtkStarted gtk;
    Gtk::Window window;
    window.set_titlebar(*makeTitleArea(Gio::Menu::create()));
    Gtk::Label content("content");
    window.set_child(content);
    leaveTitleAreaUnfocusedWhenShown(window);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped(); }));
    Gtk::Widget* focus = window.get_focus();
    EXPECT_TRUE(focus == nullptr || !focus->is_ancestor(*window.get_titlebar()))
        << "the keyboard is on " << G_OBJECT_TYPE_NAME(focus->gobj());
    // A person can still Tab there.
    EXPECT_TRUE(window.child_focus(Gtk::DirectionType::TAB_FORWARD));
    ASSERT_NE(window.get_focus(), nullptr);
    EXPECT_TRUE(window.get_focus()->is_ancestor(*window.get_titlebar()));
}

// The menu button shows only an icon; a screen reader reads it by its label.
TEST(TitleAreaAccessibility, NamesTheMenuButton) {
    expectInAccessibleProcess([] {
        Gtk::Window window;
        window.set_titlebar(*makeTitleArea(Gio::Menu::create()));
        const auto buttons = titleAreaWidgets<Gtk::MenuButton>(*window.get_titlebar());
        // The toolkit's toggle inside the menu button is the control a screen reader meets.
        Gtk::Widget* toggle = buttons.size() == 1 ? buttons[0]->get_first_child() : nullptr;
        return toggle != nullptr && gtk_test_accessible_check_property(GTK_ACCESSIBLE(toggle->gobj()),
                                                                       GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                                       "Main menu") == nullptr;
    });
}

}  // namespace
}  // namespace velmo
