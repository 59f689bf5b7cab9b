#include "app/window/live_announcer.hpp"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

// What the toolkit keeps as the widget's description; "unset" when it has none of its own.
std::string announcerTestDescription(Gtk::Widget& widget) {
    auto* node = GTK_ACCESSIBLE(widget.gobj());
    if (!gtk_test_accessible_has_property(node, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION)) return "unset";
    char* other = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "");
    std::string text = other != nullptr ? other : "";
    g_free(other);
    return text;
}

// A window of two buttons under the announcer's host: "Archive" described by its key, "Open" with
// no description.
struct AnnouncerWindow {
    Gtk::Window window;
    Gtk::Box host;
    Gtk::Button archive{"Archive"};
    Gtk::Button open{"Open"};
    LiveAnnouncer announcer{host};

    AnnouncerWindow() {
        gtk_accessible_update_property(GTK_ACCESSIBLE(archive.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Key A", -1);
        host.append(archive);
        host.append(open);
        window.set_child(host);
        window.present();
    }
    ~AnnouncerWindow() {
        announcer.detach();
        window.unset_child();
        window.destroy();
    }
};

TEST(LiveAnnouncer, TheFocusedWidgetCarriesEachAnnouncementUntilTheKeyboardLeavesIt) {
    expectInAccessibleProcess([] {
        AnnouncerWindow view;
        GtkAccessible* label = GTK_ACCESSIBLE(view.announcer.statusLabel());
        char* wrongName = gtk_test_accessible_check_property(label, GTK_ACCESSIBLE_PROPERTY_LABEL, LiveAnnouncer::kEmptyName);
        bool held = wrongName == nullptr;
        g_free(wrongName);
        if (!iterateMainLoopUntil([&] { return view.window.get_mapped(); })) return false;

        view.archive.grab_focus();
        view.announcer.announce("Archived");
        held = held && iterateMainLoopUntil([&] { return announcerTestDescription(view.archive) == "Archived"; });
        // The same text twice is sent again, and the widget keeps it while it holds the keyboard.
        view.announcer.announce("Archived");
        held = held && iterateMainLoopUntil([&] { return view.announcer.carrier() == GTK_WIDGET(view.archive.gobj()); });
        held = held && announcerTestDescription(view.archive) == "Archived";

        // Leaving gives the widget its own description back; the next one carries the next text.
        view.open.grab_focus();
        held = held && announcerTestDescription(view.archive) == "Key A";
        view.announcer.announce("Undone");
        held = held && iterateMainLoopUntil([&] { return announcerTestDescription(view.open) == "Undone"; });
        view.archive.grab_focus();
        held = held && announcerTestDescription(view.open) == "unset";

        // With no widget holding the keyboard the texts wait for the one that takes it.
        view.window.unset_focus();
        held = held && announcerTestDescription(view.archive) == "Key A";
        view.announcer.announce("Sending in 10 s");
        view.announcer.announce("Sent");
        held = held && waitForPaintedFrames(GTK_WIDGET(view.window.gobj()), 2);
        held = held && announcerTestDescription(view.open) == "unset" && announcerTestDescription(view.archive) == "Key A";
        view.open.grab_focus();
        held = held && iterateMainLoopUntil([&] { return announcerTestDescription(view.open) == "Sent"; });
        if (!held) std::cerr << "archive: " << announcerTestDescription(view.archive) << ", open: " << announcerTestDescription(view.open) << '\n';
        return held;
    });
}

// The listener that only subscribes (tools/atspi/event_listener.c), built beside the reader.
std::string eventListenerPath() {
    const std::optional<std::string> reader = accessibleReaderPath();
    if (!reader) return {};
    return (std::filesystem::path(*reader).parent_path() / "event_listener").string();
}

// Runs the listener on this process while the main loop turns, calls `act` once it listens, and
// answers whether it printed a line holding each of `wanted` before the main loop's wait ran out.
bool listenerHears(const std::function<void()>& act, const std::vector<std::string>& wanted) {
    std::string program = eventListenerPath();
    if (program.empty() || !std::filesystem::exists(program)) {
        std::cerr << "the event_listener program is not built here\n";
        return false;
    }
    std::string pid = std::to_string(getpid());
    std::string seconds = "60";
    char* argv[] = {program.data(), pid.data(), seconds.data(), nullptr};
    GPid child = 0;
    int out = -1;
    int err = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &child, nullptr,
                                  &out, &err, &error)) {
        std::cerr << "cannot start " << program << ": " << error->message << '\n';
        g_error_free(error);
        return false;
    }
    std::string printed;
    std::string said;
    const auto drain = [](int fd, std::string& into) {
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) into.append(buffer, static_cast<std::size_t>(n));
    };
    g_unix_set_fd_nonblocking(out, TRUE, nullptr);
    g_unix_set_fd_nonblocking(err, TRUE, nullptr);
    bool heard = iterateMainLoopUntil([&] {
        drain(err, said);
        return said.find("listening") != std::string::npos;
    });
    if (heard) {
        act();
        heard = iterateMainLoopUntil([&] {
            drain(out, printed);
            for (const std::string& line : wanted) {
                if (printed.find(line) == std::string::npos) return false;
            }
            return true;
        });
    }
    if (!heard) std::cerr << "the listener printed:\n" << printed << said;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    g_spawn_close_pid(child);
    close(out);
    close(err);
    return heard;
}

TEST(LiveAnnouncerAtspi, AListenerThatNeverWalksTheTreeHearsTheAnnouncement) {
    expectInAccessibleProcess(
        [] {
            AnnouncerWindow view;
            if (!iterateMainLoopUntil([&] { return view.window.get_mapped(); })) return false;
            view.archive.grab_focus();
            return listenerHears([&] { view.announcer.announce("Archived"); },
                                 {"object:property-change:accessible-description\t0\t0\tArchived\t",
                                  "object:property-change:accessible-name\t0\t0\tArchived\t"});
        },
        "atspi");
}

}  // namespace
}  // namespace velmo
