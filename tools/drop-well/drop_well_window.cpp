// A window titled "Drop well check" with an attach drop well over its content, for the drop
// check under Xvfb. It prints to standard output, one line each, as they happen:
//   well shown|hidden, shakes N: LINE | HINT        (HINT "-" without one) after each change
//   announced TEXT                                  what the well had read out
//   handed PATH (N bytes)                           each path of an accepted drop, in order, with
//                                                   the size the well measured for it
//   hid N ms after the refusal                      when a refused drop's well hides by itself
// Usage: drop_well_window LIMIT_BYTES
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/polled_io_context.hpp"
#include "app/trays/drop_well.hpp"
#include "app/trays/file_drop.hpp"
#include "platform/async/clock.hpp"
#include "ui/window/announcer.hpp"

namespace {

class PrintingAnnouncer final : public velmo::Announcer {
public:
    void announce(const std::string& text) override {
        std::printf("announced %s\n", text.c_str());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t limit = argc > 1 ? std::stoll(argv[1]) : 0;
    gtk_init();
    Gtk::init_gtkmm_internals();
    velmo::PolledIoContext io;
    velmo::DropWellState state(velmo::DropPurpose::attach, io.io.get_executor(), velmo::systemSleep());
    state.limitBytes = [limit] { return limit; };

    Gtk::Window window;
    window.set_title("Drop well check");
    window.set_default_size(420, 300);
    Gtk::Overlay overlay;
    Gtk::Box content(Gtk::Orientation::VERTICAL, 0);
    Gtk::Label placeholder("Drop files here");
    placeholder.set_vexpand(true);
    content.append(placeholder);
    overlay.set_child(content);
    velmo::DropWell well(state, 12, velmo::DropWell::Style::attach, std::make_shared<PrintingAnnouncer>());
    overlay.add_overlay(well);
    window.set_child(overlay);

    std::optional<std::chrono::steady_clock::time_point> refusedAt;
    std::int64_t shakes = 0;
    auto observation = state.observe([&] {
        const auto& content = state.content();
        if (state.shakes() != shakes) {
            shakes = state.shakes();
            refusedAt = std::chrono::steady_clock::now();
        }
        std::printf("well %s, shakes %lld: %s | %s\n", state.isShown() ? "shown" : "hidden",
                    static_cast<long long>(state.shakes()), content.line.c_str(), content.hint.value_or("-").c_str());
        if (!state.isShown() && refusedAt) {
            const auto waited = std::chrono::steady_clock::now() - *refusedAt;
            std::printf("hid %lld ms after the refusal\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
            refusedAt.reset();
        }
        std::fflush(stdout);
    });
    velmo::FileDrop drop(overlay, state, true, [&state](const velmo::FileDropDelegate::Paths& paths) {
        const auto& files = state.files();
        for (std::size_t index = 0; index < paths.size(); ++index) {
            const long long size = index < files.size() ? static_cast<long long>(files[index].size) : -1;
            std::printf("handed %s (%lld bytes)\n", paths[index].c_str(), size);
        }
        std::fflush(stdout);
    });

    bool open = true;
    window.signal_close_request().connect(
        [&] {
            open = false;
            return false;
        },
        false);
    window.present();
    while (open) g_main_context_iteration(nullptr, TRUE);
    window.unset_child();
    return 0;
}
