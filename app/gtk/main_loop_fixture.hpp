#pragma once
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include <chrono>
#include <functional>

namespace velmo {

// Starts GTK once for a test program's window tests.
inline void initGtkForTests() {
    static const bool started = [] {
        gtk_init();
        Gtk::init_gtkmm_internals();
        return true;
    }();
    (void)started;
}

// A fixture's first member: GTK is started before the fixture's widgets are made.
struct GtkStarted {
    GtkStarted() { initGtkForTests(); }
};

// Runs the main loop until the condition holds, waking at least every 20 ms to look, for at most
// 20 seconds; returns whether it holds.
inline bool iterateMainLoopUntil(const std::function<bool()>& reached) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const guint ticker = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!reached() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(ticker);
    return reached();
}

}  // namespace velmo
