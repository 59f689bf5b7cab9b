#include "app/threadlist/list_scroll_benchmark.hpp"

#include <gtk/gtk.h>

#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>
#include <memory>
#include <utility>

#include "app/gtk/weak_widget.hpp"
#include "app/threadlist/thread_row_view.hpp"
#include "ui/debug/scroll_benchmark.hpp"
#include "ui/threadlist/thread_table_controller.hpp"

namespace velmo {
namespace {

// A display's frame when its clock knows none yet, microseconds.
constexpr std::int64_t kDefaultRefreshInterval = 16667;

// What one run's frame callback holds: the benchmark's two ends, and whether it ended itself.
struct BenchmarkFrames {
    std::function<bool(const ScrollBenchmark::Frame&)> frame;
    std::function<void()> gone;
    bool isFinished = false;
};

gboolean benchmarkTick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
    auto* frames = static_cast<BenchmarkFrames*>(data);
    const std::int64_t frameTime = gdk_frame_clock_get_frame_time(clock);
    std::int64_t interval = 0;
    std::int64_t presentation = 0;
    gdk_frame_clock_get_refresh_info(clock, frameTime, &interval, &presentation);
    if (interval <= 0) interval = kDefaultRefreshInterval;
    const ScrollBenchmark::Frame frame{.timestamp = static_cast<double>(frameTime) / 1e6,
                                       .interval = static_cast<double>(interval) / 1e6};
    if (frames->frame(frame)) return G_SOURCE_CONTINUE;
    frames->isFinished = true;
    return G_SOURCE_REMOVE;
}

void endBenchmarkFrames(gpointer data) {
    auto* frames = static_cast<BenchmarkFrames*>(data);
    // The list went (its tick callbacks with it) before the run ended.
    if (!frames->isFinished) frames->gone();
    delete frames;
}

}  // namespace

void runScrollBenchmark(Gtk::ScrolledWindow& list, std::int64_t rows) {
    const auto weak = std::make_shared<WeakWidget>(GTK_WIDGET(list.gobj()));
    ScrollBenchmark::Host host;
    host.startFrames = [weak](std::function<bool(const ScrollBenchmark::Frame&)> frame, std::function<void()> gone) {
        const auto held = weak->get();
        if (!held) {
            gone();
            return;
        }
        auto* frames = new BenchmarkFrames{.frame = std::move(frame), .gone = std::move(gone)};
        gtk_widget_add_tick_callback(held.get(), benchmarkTick, frames, endBenchmarkFrames);
    };
    host.after = [](double seconds, std::function<void()> work) {
        Glib::signal_timeout().connect_once(std::move(work), static_cast<unsigned>(std::lround(seconds * 1000)));
    };
    host.geometry = [weak]() -> std::optional<ScrollBenchmark::ListGeometry> {
        const auto held = weak->get();
        if (!held || gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(held.get())) == nullptr) return std::nullopt;
        GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(held.get()));
        return ScrollBenchmark::ListGeometry{.offset = gtk_adjustment_get_value(adjustment),
                                             .contentHeight = gtk_adjustment_get_upper(adjustment),
                                             .viewWidth = static_cast<double>(gtk_widget_get_width(held.get())),
                                             .viewHeight = gtk_adjustment_get_page_size(adjustment)};
    };
    host.scrollTo = [weak](double offset) {
        if (const auto held = weak->get()) {
            gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(held.get())), offset);
        }
    };
    host.counters = [] {
        return ScrollBenchmark::Counters{.rowsMade = threadTableRowsMade(), .rendered = threadRowDrawCount()};
    };
    // The application stays up until the report is written, whatever closes meanwhile.
    const Glib::RefPtr<Gio::Application> application = Gio::Application::get_default();
    if (application) {
        host.hold = [application] { application->hold(); };
        host.release = [application] { application->release(); };
    }
    (void)ScrollBenchmark::run(std::move(host), rows);
}

}  // namespace velmo
