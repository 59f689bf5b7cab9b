// What a key into the open palette costs until the window shows it: the session over the
// 50,000-thread practice mailbox with every provider it registers, its palette drawn by the
// palette's layer in a 1280 × 800 window, and the keyboard monitor fed 200 typed keys (queries typed
// a character at a time and deleted again) and then 200 arrows (Down and Up in runs). Each key is
// timed by the jump timer, as the application times it, from the key handler to the first paint
// after the palette's change ("PaletteQuery", "PaletteMove"); printed are each kind's median and
// 95th percentile (aim: a 95th percentile under 16 ms, one frame). Needs a display: run by hand from
// a release build folder through tools/xvfb/run_under_xvfb on a quiet machine. The exit status says
// whether both 95th percentiles held. The frame clock paints at most once a frame and each key is
// pressed just after the last key's paint, so a key waits about one frame for its own paint however
// little it costs: the medians sit at one frame, and a 95th percentile above it is paint work the
// key made beyond what the frame before it had.
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/next_paint_call.hpp"
#include "app/palette/command_palette_host.hpp"
#include "app/palette/command_palette_view.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/window/command_palette_keys.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo::bench_palette_view {
namespace {

using namespace std::chrono_literals;

constexpr int kKeysEach = 200;

KeyEvent typed(const std::string& character) {
    return {.type = KeyEvent::Type::keyDown, .key = KeyEvent::Key::other, .characters = character, .text = character};
}

KeyEvent pressed(KeyEvent::Key key) { return {.type = KeyEvent::Type::keyDown, .key = key}; }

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
    JumpTimer jumps{[] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
                    poster};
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
    window.present();
    NextPaintCall paint(window, [&jumps] { jumps.idle(); });
    jumps.setIdleRequest([&paint] { paint.request(); });
    if (!iterateMainLoopUntil([&] { return host.get_width() == 1280; })) {
        std::fprintf(stderr, "The window did not show\n");
        return 1;
    }

    KeyboardMonitor monitor;
    monitor.model = inbox;
    monitor.palette = std::make_shared<CommandPaletteKeys>(palette);
    monitor.jumps = &jumps;
    palette->open();
    iterateMainLoopUntil([&] { return host.view() && host.view()->get_height() > 0; });

    // Beside the jumps, the key handler alone (the model's rebuild and the view's update), to tell
    // it from the layout, the paint and the wait for the frame clock.
    std::vector<double> handledTyping;
    std::vector<double> handledMoving;
    const auto press = [&](const KeyEvent& event) {
        const auto start = std::chrono::steady_clock::now();
        monitor.handle(event);
        const double handled = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        (event.key == KeyEvent::Key::down || event.key == KeyEvent::Key::up ? handledMoving : handledTyping).push_back(handled);
        iterateMainLoopUntil([&] { return !jumps.openKind(); });
    };
    const std::vector<std::string> queries{"archive", "new mail", "work", "mark read", "lisbon",
                                           "snz",     "go fyi",   "settings", "rmv atelier"};
    int keys = 0;
    for (std::size_t query = 0; keys < kKeysEach; ++query) {
        const std::string& text = queries[query % queries.size()];
        for (std::size_t at = 0; at < text.size() && keys < kKeysEach; ++at, ++keys) press(typed(text.substr(at, 1)));
        for (std::size_t left = text.size(); left > 0 && keys < kKeysEach; --left, ++keys) {
            press(pressed(KeyEvent::Key::backSpace));
        }
    }
    palette->query.set("");
    for (int arrow = 0; arrow < kKeysEach; ++arrow) {
        press(pressed((arrow / 20) % 2 == 0 ? KeyEvent::Key::down : KeyEvent::Key::up));
    }

    const auto typedLine = jumps.reportLine(JumpTimer::Kind::paletteQuery);
    const auto movedLine = jumps.reportLine(JumpTimer::Kind::paletteMove);
    std::printf("%zu commands listed for an empty query\n", palette->allCommands().size());
    std::printf("%s\n%s\n", typedLine.value_or("PaletteQuery: no samples").c_str(),
                movedLine.value_or("PaletteMove: no samples").c_str());
    const auto handledLine = [](const char* what, std::vector<double> values) {
        std::sort(values.begin(), values.end());
        std::printf("%s, key handler alone: median %.1f ms, p95 %.1f ms\n", what, values[values.size() / 2],
                    values[std::min(values.size() - 1, values.size() * 95 / 100)]);
    };
    handledLine("typed keys", handledTyping);
    handledLine("arrows", handledMoving);
    palette->close();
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
