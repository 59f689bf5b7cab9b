#pragma once
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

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

// Runs the main loop until the frame clock has painted nothing for `quiet`: a window shown just
// after another one closed goes on drawing, and laying itself out, for a dozen frames, which a test
// counting its own frames must not take for its own. Returns whether it went quiet within 20 s.
inline bool waitForQuietFrames(GdkFrameClock* clock, std::chrono::milliseconds quiet) {
    auto lastPaint = std::chrono::steady_clock::now();
    const gulong painted = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](std::chrono::steady_clock::time_point* last) {
            *last = std::chrono::steady_clock::now();
        }),
        &lastPaint);
    const bool settled = iterateMainLoopUntil([&] { return std::chrono::steady_clock::now() - lastPaint >= quiet; });
    g_signal_handler_disconnect(clock, painted);
    return settled;
}

// Runs `work` on `io`, an io_context the main loop polls (PolledIoContext), and the main loop until
// the work ends; its value, or what it threw. Throws std::runtime_error when it has not ended within
// the 20 seconds of iterateMainLoopUntil.
template <class T>
T runOnMainLoop(asio::io_context& io, asio::awaitable<T> work) {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    asio::co_spawn(io, std::move(work), [&](std::exception_ptr e, T v) {
        error = e;
        if (!e) value = std::move(v);
        done = true;
    });
    if (!iterateMainLoopUntil([&] { return done; })) throw std::runtime_error("The work did not end within 20 s");
    if (error) std::rethrow_exception(error);
    return std::move(*value);
}

// Counts the critical and warning messages of the toolkit (or of the given log domains) while it
// lives, for tests that a widget's teardown leaves GTK nothing to complain about.
class ToolkitComplaints {
public:
    explicit ToolkitComplaints(std::initializer_list<const char*> domains = {"Gtk"}) {
        for (const char* domain : domains) {
            handlers_.emplace_back(
                domain, g_log_set_handler(
                            domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                            [](const gchar* from, GLogLevelFlags level, const gchar* message, gpointer count) {
                                ++*static_cast<int*>(count);
                                g_log_default_handler(from, level, message, nullptr);
                            },
                            &count_));
        }
    }
    ~ToolkitComplaints() {
        for (const auto& [domain, handler] : handlers_) g_log_remove_handler(domain, handler);
    }
    ToolkitComplaints(const ToolkitComplaints&) = delete;
    ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;

    [[nodiscard]] int count() const noexcept { return count_; }

private:
    int count_ = 0;
    std::vector<std::pair<const char*, guint>> handlers_;
};

}  // namespace velmo
