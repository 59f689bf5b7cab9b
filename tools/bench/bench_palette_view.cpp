// What a key into the open palette costs until the window shows it: the session over the
// 50,000-thread practice mailbox with every provider it registers, its palette drawn by the
// palette's layer in a 1280 × 800 window, and 200 typed keys (queries typed a character at a time
// and deleted again) and then 200 arrows (Down and Up in runs), real key presses through the X
// server's test extension, so typed keys reach the palette's field through the keyboard monitor
// as they do in the application. Each key is timed by the jump timer, as the application times
// it, from the monitor's handler to the first paint after the palette's change ("PaletteQuery",
// "PaletteMove"); printed are each kind's median and 95th percentile (aim: a 95th percentile
// under 16 ms, one frame). Needs a display: run by hand from a release build folder through
// tools/xvfb/run_under_xvfb on a quiet machine. The exit status says whether both held.
// Keys come as a person types them, far apart against a frame: each one is sent 100 ms after the
// last key's paint and a random part of a frame more, so it lands at any phase of the frame clock.
// A key sent just after the last paint would wait for the next frame however little it cost, and
// the figure would be the frame clock's pace (one frame at every percentile), not the key's work.
// While the field's caret blinks GTK draws every frame (the caret fades), and every key would wait
// for the next one: the caret is kept still.
#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/next_paint_call.hpp"
#include "app/gtk/x11_window.hpp"
#include "app/palette/command_palette_host.hpp"
#include "app/palette/command_palette_view.hpp"
#include "app/window/keyboard_controller.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/bench/x_test_keys.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/window/command_palette_keys.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo::bench_palette_view {
namespace {

using namespace std::chrono_literals;
using BenchClock = std::chrono::steady_clock;

constexpr int kKeysEach = 200;
// The pause before each key: a typist's gap, then up to one 60 Hz frame more.
constexpr int kTypingGapMilliseconds = 100;
constexpr int kFrameMilliseconds = 16;

// Runs the main loop for the given time, painting whatever the window still has to paint.
void runMainLoopFor(int milliseconds) {
    bool over = false;
    g_timeout_add(
        static_cast<guint>(milliseconds),
        [](gpointer data) -> gboolean {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &over);
    while (!over) g_main_context_iteration(nullptr, TRUE);
}

// The X key name of one typed character of the queries below.
std::string keyNameOf(char character) { return character == ' ' ? "space" : std::string(1, character); }

}  // namespace

int benchMain(int, char**) {
    initGtkForTests();
    ManualMainExecutor main;
    AppSession::Environment environment{
        .main = main.executor(),
        .accounts = AccountsController::make(std::nullopt, {.main = main.executor()}),
        .desktopClipboard = std::make_shared<InMemoryClipboard>(),
        .defaults = std::make_shared<InMemoryUserDefaults>(),
    };
    auto session = AppSession::make(LaunchOptions{}, std::move(environment));
    const auto inbox = session->model.get();
    inbox->start();
    if (!main.runUntil([&] { return !inbox->sidebar->accounts.empty() && inbox->content() == ListContent::threads(); },
                       60s)) {
        std::fprintf(stderr, "The practice mailbox did not show its threads\n");
        return 1;
    }
    const auto palette = session->palette.get();

    SignpostRecorder recorder;
    Signposter poster{"velmo", "Budgets", recorder};
    JumpTimer jumps{[] { return std::chrono::duration<double>(BenchClock::now().time_since_epoch()).count(); }, poster};
    palette->onChange = [&jumps] {
        if (jumps.openKind()) jumps.markApplied();
    };

    Gtk::Window window;
    Gtk::Overlay overlay;
    Gtk::Box content;
    CommandPaletteHost host(palette, inbox);
    content.set_size_request(1280, 800);
    overlay.set_child(content);
    overlay.add_overlay(host);
    window.set_decorated(false);
    window.set_child(overlay);
    KeyboardMonitor monitor;
    monitor.model = inbox;
    monitor.palette = std::make_shared<CommandPaletteKeys>(palette);
    monitor.jumps = &jumps;
    KeyboardController keys(monitor, overlay);
    keys.install(window);
    window.present();
    int jumpsEnded = 0;
    NextPaintCall paint(window, [&] {
        jumps.idle();
        if (!jumps.openKind()) ++jumpsEnded;
    });
    jumps.setIdleRequest([&paint] { paint.request(); });
    if (!iterateMainLoopUntil([&] { return host.get_width() == 1280; })) {
        std::fprintf(stderr, "The window did not show\n");
        return 1;
    }
    // The X server sends the keys to the window that has its focus.
    const auto windowID = x11WindowID(gtk_native_get_surface(GTK_NATIVE(window.gobj())));
    if (!windowID) {
        std::fprintf(stderr, "The window has no X window: run under an X server\n");
        return 1;
    }
    const std::string focus = "xdotool windowfocus --sync " + std::to_string(*windowID);
    int focusStatus = 0;
    if (!g_spawn_command_line_sync(focus.c_str(), nullptr, nullptr, &focusStatus, nullptr) ||
        !g_spawn_check_wait_status(focusStatus, nullptr)) {
        std::fprintf(stderr, "xdotool could not focus the window\n");
        return 1;
    }

    // The caret's blink is a fade GTK draws in every frame, which would keep the frame clock
    // running and make every key wait for the next frame: the figure is the keys' own work.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
    palette->open();
    if (!iterateMainLoopUntil([&] { return host.view() && host.view()->get_height() > 0 && window.get_focus(); })) {
        std::fprintf(stderr, "The palette did not show with its field focused\n");
        return 1;
    }

    std::mt19937 phases(222);
    std::uniform_int_distribution<int> phase(0, kFrameMilliseconds);
    const auto press = [&](const std::string& keyName) {
        runMainLoopFor(kTypingGapMilliseconds + phase(phases));
        const int before = jumpsEnded;
        if (!pressXKey(gdk_display_get_default(), keyName.c_str())) {
            std::fprintf(stderr, "The X server did not take the key %s\n", keyName.c_str());
            return false;
        }
        if (!iterateMainLoopUntil([&] { return jumpsEnded > before; })) {
            std::fprintf(stderr, "The key %s showed nothing in the palette\n", keyName.c_str());
            return false;
        }
        return true;
    };
    const std::vector<std::string> queries{"archive", "new mail", "work", "mark read", "lisbon",
                                           "snz",     "go fyi",   "settings", "rmv atelier"};
    int sent = 0;
    for (std::size_t query = 0; sent < kKeysEach; ++query) {
        const std::string& text = queries[query % queries.size()];
        for (std::size_t at = 0; at < text.size() && sent < kKeysEach; ++at, ++sent) {
            if (!press(keyNameOf(text[at]))) return 1;
        }
        for (std::size_t left = text.size(); left > 0 && sent < kKeysEach; --left, ++sent) {
            if (!press("BackSpace")) return 1;
        }
    }
    palette->query.set("");
    for (int arrow = 0; arrow < kKeysEach; ++arrow) {
        if (!press((arrow / 20) % 2 == 0 ? "Down" : "Up")) return 1;
    }

    const auto typedLine = jumps.reportLine(JumpTimer::Kind::paletteQuery);
    const auto movedLine = jumps.reportLine(JumpTimer::Kind::paletteMove);
    std::printf("%zu commands listed for an empty query; keys %d ms apart and up to a frame more, at any phase "
                "of the frame clock, with the caret still\n",
                palette->allCommands().size(), kTypingGapMilliseconds);
    std::printf("%s\n%s\n", typedLine.value_or("PaletteQuery: no samples").c_str(),
                movedLine.value_or("PaletteMove: no samples").c_str());
    palette->close();
    keys.uninstall();
    overlay.remove_overlay(host);
    window.unset_child();
    // Whether the bound held is read from the lines' 95th percentiles.
    const auto p95Under = [](const std::optional<std::string>& line) {
        if (!line) return false;
        const auto at = line->find("p95 ");
        return at != std::string::npos && std::stod(line->substr(at + 4)) < 16.0;
    };
    return p95Under(typedLine) && p95Under(movedLine) ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_palette_view", benchMain};

}  // namespace velmo::bench_palette_view
