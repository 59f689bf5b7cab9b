#pragma once
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

// Runs the main loop until the window of `widget` has painted `frames` more frames, asking for each:
// what the toolkit does after a paint (moving the keyboard on from a closed menu) is done by then.
inline bool waitForPaintedFrames(GtkWidget* widget, int frames) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (clock == nullptr) return false;
    GtkWidget* root = GTK_WIDGET(gtk_widget_get_root(widget));
    const gint64 painted = gdk_frame_clock_get_frame_counter(clock);
    return iterateMainLoopUntil([&] {
        gtk_widget_queue_draw(root);
        return gdk_frame_clock_get_frame_counter(clock) >= painted + frames;
    });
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

// Counts the critical and warning messages of the toolkit (or of the given log domains; nullptr
// for messages without one) while it lives, for tests that a widget's teardown leaves GTK nothing
// to complain about. GTK's own warnings go to GLib's structured log, past g_log's handlers, so the
// counting happens in the process's log writer, which writes each message as GLib would.
class ToolkitComplaints {
public:
    explicit ToolkitComplaints(std::initializer_list<const char*> domains = {"Gtk"}) : domains_(domains) {
        installWriter();
        const std::lock_guard lock(liveMutex());
        live().push_back(this);
    }
    ~ToolkitComplaints() {
        const std::lock_guard lock(liveMutex());
        std::erase(live(), this);
    }
    ToolkitComplaints(const ToolkitComplaints&) = delete;
    ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;

    [[nodiscard]] int count() const noexcept { return count_.load(); }

private:
    static std::vector<ToolkitComplaints*>& live() {
        static std::vector<ToolkitComplaints*> all;
        return all;
    }
    static std::mutex& liveMutex() {
        static std::mutex mutex;
        return mutex;
    }

    // GLib takes one writer for the process's lifetime: the first count installs it.
    static void installWriter() {
        static const bool installed = [] {
            g_log_set_writer_func(
                +[](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) -> GLogWriterOutput {
                    if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
                        std::optional<std::string_view> domain;
                        for (gsize k = 0; k < count; ++k) {
                            if (std::string_view(fields[k].key) != "GLIB_DOMAIN" || fields[k].value == nullptr) continue;
                            const auto* text = static_cast<const char*>(fields[k].value);
                            domain = fields[k].length < 0 ? std::string_view(text)
                                                          : std::string_view(text, static_cast<std::size_t>(fields[k].length));
                        }
                        const std::lock_guard lock(liveMutex());
                        for (ToolkitComplaints* complaints : live()) complaints->take(domain);
                    }
                    return g_log_writer_default(level, fields, count, nullptr);
                },
                nullptr, nullptr);
            return true;
        }();
        (void)installed;
    }

    void take(std::optional<std::string_view> domain) {
        for (const char* counted : domains_) {
            if (counted == nullptr ? !domain : (domain && *domain == counted)) {
                ++count_;
                return;
            }
        }
    }

    std::vector<const char*> domains_;
    std::atomic<int> count_ = 0;
};

}  // namespace velmo
