#include "app/debug/window_steps.hpp"

#include <gtk/gtk.h>

#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>

#include "app/gtk/weak_widget.hpp"
#include "app/gtk/x11_window.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/window/main_window.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "ui/debug/debug_driver_log.hpp"
#include "platform/process/process_times.hpp"

namespace velmo {
namespace {

// A step whose new size the frame clock has not painted by then ends there.
constexpr unsigned kSweepStepLimitMs = 2000;

// Resizes the X window so that the window's child gets the size: the surface is larger than the
// child by the title bar and the shadow, which stay as they are. False without a child, a surface
// or the X server.
bool resizeContent(GtkWidget* window, double width, double height) {
    GtkWidget* content = gtk_window_get_child(GTK_WINDOW(window));
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (content == nullptr || surface == nullptr) return false;
    const double frameWidth = gdk_surface_get_width(surface) - gtk_widget_get_width(content);
    const double frameHeight = gdk_surface_get_height(surface) - gtk_widget_get_height(content);
    const int scale = gdk_surface_get_scale_factor(surface);
    const bool resized = resizeX11Window(surface, static_cast<int>(std::lround((width + frameWidth) * scale)),
                                         static_cast<int>(std::lround((height + frameHeight) * scale)));
    if (!resized) debugDriverLog().notice("A scripted resize needs the X server (GDK_BACKEND=x11); it does nothing here");
    return resized;
}

// One sweep over its widths, kept by the work queued for its step under way or its next one.
struct SweepRun {
    SweepRun(GtkWidget* target, ResizeSweep read, std::optional<std::filesystem::path> into)
        : window(target), sweep(read), widths(read.widths()), folder(std::move(into)) {}

    WeakWidget window;
    ResizeSweep sweep;
    std::vector<double> widths;
    std::optional<std::filesystem::path> folder;
    double height = 0;
    std::size_t next = 0;
    std::vector<double> durations;
    // The step under way: its width, when it began, and what ends it.
    double width = 0;
    double startedAt = 0;
    Glib::RefPtr<Gdk::FrameClock> clock;
    gulong painted = 0;
    sigc::connection limit;
};

void sweepStep(const std::shared_ptr<SweepRun>& run);

void endSweepStep(const std::shared_ptr<SweepRun>& run) {
    if (run->painted != 0) g_signal_handler_disconnect(run->clock->gobj(), run->painted);
    run->painted = 0;
    run->limit.disconnect();
    run->clock.reset();
    run->durations.push_back(monotonicSeconds() - run->startedAt);
    // The events and the work the resize left run before the next width.
    Glib::signal_idle().connect_once([run] { sweepStep(run); });
}

void sweepStep(const std::shared_ptr<SweepRun>& run) {
    const auto held = run->window.get();
    if (!held || !gtk_widget_get_mapped(held.get())) {
        debugDriverLog().notice("The resize sweep's window went away after %zu of its %zu widths; no report",
                               run->durations.size(), run->widths.size());
        return;
    }
    if (run->next == run->widths.size()) {
        if (const auto report = run->sweep.report(run->durations)) {
            (void)writeDiagnosticsFile(*report, kResizeReportFile, run->folder);
        }
        // What a script waits for before its next steps ("until:log=Resize_sweep_done").
        debugDriverLog().notice("Resize sweep done: %zu widths", run->durations.size());
        return;
    }
    run->width = run->widths[run->next++];
    run->startedAt = monotonicSeconds();
    if (!resizeContent(held.get(), run->width, run->height)) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(held.get());
    if (clock == nullptr) return;
    // A width the window has already gets no new frame of its own.
    gtk_widget_queue_draw(held.get());
    run->clock = Glib::wrap(clock, true);
    // The step's two ends hold the run until one of them ends the step; the other is let go then.
    run->painted = g_signal_connect_data(
        clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
            const std::shared_ptr<SweepRun> current = *static_cast<std::shared_ptr<SweepRun>*>(data);
            const auto shown = current->window.get();
            GtkWidget* content = shown ? gtk_window_get_child(GTK_WINDOW(shown.get())) : nullptr;
            if (content != nullptr && std::lround(gtk_widget_get_width(content)) != std::lround(current->width)) return;
            endSweepStep(current);
        }),
        new std::shared_ptr<SweepRun>(run),
        +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<SweepRun>*>(data); }, GConnectFlags{});
    run->limit = Glib::signal_timeout().connect(
        [run] {
            // Ending the step lets this timer go, with what it holds.
            const std::shared_ptr<SweepRun> current = run;
            debugDriverLog().notice("The resize sweep's width %.0f was not painted within 2 s", current->width);
            endSweepStep(current);
            return false;
        },
        kSweepStepLimitMs);
}

void scrollTo(GtkScrolledWindow* scroller, double offset) {
    gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(scroller), offset);
}

// How far the scrolled window's content reaches past its view.
double scrollableLength(GtkScrolledWindow* scroller) {
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(scroller);
    return std::max(gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment), 0.0);
}

// The toolkit's own class of a widget: the C++ wrappers register types of their own over it.
const char* toolkitTypeName(GtkWidget* widget) {
    GType type = G_OBJECT_TYPE(widget);
    while (g_str_has_prefix(g_type_name(type), "gtkmm__") && g_type_parent(type) != 0) type = g_type_parent(type);
    return g_type_name(type);
}

void addScrollerLines(GtkWidget* widget, std::vector<std::string>& lines) {
    if (GTK_IS_SCROLLED_WINDOW(widget)) {
        auto* scroller = GTK_SCROLLED_WINDOW(widget);
        GtkPolicyType horizontal = GTK_POLICY_AUTOMATIC;
        GtkPolicyType vertical = GTK_POLICY_AUTOMATIC;
        gtk_scrolled_window_get_policy(scroller, &horizontal, &vertical);
        GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scroller);
        // A policy that never shows the vertical bar leaves the view without one.
        const bool hasBar = bar != nullptr && vertical != GTK_POLICY_NEVER && vertical != GTK_POLICY_EXTERNAL;
        lines.push_back(scrollerLine(toolkitTypeName(widget), gtk_widget_get_width(widget), gtk_widget_get_height(widget),
                                     hasBar ? std::optional<std::string_view>(toolkitTypeName(bar)) : std::nullopt));
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_NATIVE(child)) continue;
        addScrollerLines(child, lines);
    }
}

}  // namespace

bool resizeScriptWindow(Gtk::Window& window, Size content) {
    return resizeContent(GTK_WIDGET(window.gobj()), content.width, content.height);
}

void runResizeSweep(Gtk::Window& window, ResizeSweep sweep, std::optional<std::filesystem::path> folder) {
    Gtk::Widget* content = window.get_child();
    if (content == nullptr) return;
    auto run = std::make_shared<SweepRun>(GTK_WIDGET(window.gobj()), sweep, std::move(folder));
    run->height = content->get_height();
    sweepStep(run);
}

void scrollScriptList(Gtk::Window& window, std::string_view argument) {
    MainWindow* shown = MainWindow::of(window);
    ThreadListColumn* list = shown ? shown->listColumn() : nullptr;
    if (list == nullptr) return;
    // The list's overlay scrollbars show themselves as it moves: GTK has no call that flashes them.
    GtkScrolledWindow* scroller = list->table().scroller().gobj();
    scrollTo(scroller, listScrollTarget(argument, scrollableLength(scroller)));
}

void scrollScriptSettings(Gtk::Window& window, std::string_view argument) {
    Gtk::Widget* content = window.get_child();
    if (content == nullptr) return;
    GtkWidget* hit = gtk_widget_pick(content->gobj(), 0.6 * content->get_width(), content->get_height() / 2.0,
                                     GTK_PICK_DEFAULT);
    while (hit != nullptr && !GTK_IS_SCROLLED_WINDOW(hit)) hit = gtk_widget_get_parent(hit);
    if (hit == nullptr) return;
    auto* scroller = GTK_SCROLLED_WINDOW(hit);
    if (gtk_scrolled_window_get_child(scroller) == nullptr) return;
    // GTK's offsets grow downwards, so a share is always counted from the top.
    scrollTo(scroller, scrollableLength(scroller) * settingsScrollFraction(argument));
}

std::vector<std::string> scrollerLines(Gtk::Widget& root) {
    std::vector<std::string> lines;
    addScrollerLines(root.gobj(), lines);
    return lines;
}

void writeScrollersFile(Gtk::Window& window, std::optional<std::filesystem::path> folder) {
    std::string text;
    if (Gtk::Widget* content = window.get_child()) {
        for (const std::string& line : scrollerLines(*content)) {
            if (!text.empty()) text += '\n';
            text += line;
        }
    }
    (void)writeDiagnosticsFile(text, kScrollersFile, folder);
}

void activateScriptWindow(Gtk::Window& window, std::string_view argument) {
    // The window the last "activate" took the keyboard from lives as long as the process.
    static ActivationHistory history;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window.gobj()));
    const auto ours = x11WindowID(gtk_native_get_surface(GTK_NATIVE(window.gobj())));
    if (!ours) {
        debugDriverLog().notice("A scripted activate needs the X server (GDK_BACKEND=x11); it does nothing here");
        return;
    }
    if (argument == "back") {
        if (const auto saved = history.takeBack()) (void)activateX11Window(display, *saved);
        return;
    }
    history.broughtForward(activeX11Window(display));
    (void)activateX11Window(display, *ours);
}

}  // namespace velmo
