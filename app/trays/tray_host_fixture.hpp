#pragma once
// Test-only: a tray host over a window of marked controls, shared by the tests of every window's
// trays.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>

#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/trays/tray_host.hpp"

namespace velmo {

// A 1000 × 800 window whose content is a fixed area of boxes that can be marked as a tray's
// control and buttons that count the clicks reaching them, under the tray host `install` lays
// over it. The host goes before the model its policy holds.
class TrayHostFixture : public testing::Test {
protected:
    void install(std::unique_ptr<TrayHost> made) {
        host = std::move(made);
        area.set_size_request(1000, 800);
        overlay.set_child(area);
        host->setContent(&area);
        overlay.add_overlay(*host);
        window.set_decorated(false);
        window.set_default_size(1000, 800);
        window.set_child(overlay);
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
        if (host) overlay.remove_overlay(*host);
        host.reset();
    }

    // A control of exactly that size.
    Gtk::Box& addBox(int x, int y, int width, int height) {
        auto& box = *Gtk::make_managed<Gtk::Box>();
        box.set_size_request(width, height);
        area.put(box, x, y);
        return box;
    }
    Gtk::Button& addButton(int x, int y, int width, int height) {
        auto& button = *Gtk::make_managed<Gtk::Button>("Under");
        button.set_size_request(width, height);
        button.signal_clicked().connect([this] { ++contentClicks; });
        area.put(button, x, y);
        return button;
    }
    void present() {
        ASSERT_TRUE(presentForInput(window, area));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return host->get_width() == 1000 && host->get_height() == 800; }));
    }
    // The open tray's place in the window, once it is drawn.
    std::optional<Gdk::Rectangle> trayPlace() {
        if (!iterateMainLoopUntil([&] { return host->isShowingTray() && host->trayView()->get_width() > 0; })) {
            return std::nullopt;
        }
        return placedIn(*host->trayView(), window);
    }
    bool clickAt(int x, int y) { return clickWindowAt(window, x, y); }
    // Lets the main loop run until nothing is pending, for checks that something did not happen.
    void drain() { iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); }); }

    GtkStarted started;
    Gtk::Window window;
    Gtk::Overlay overlay;
    Gtk::Fixed area;
    std::unique_ptr<TrayHost> host;
    int contentClicks = 0;
};

}  // namespace velmo
