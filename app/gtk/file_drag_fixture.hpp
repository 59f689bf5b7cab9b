#pragma once
// Test fixture: real drops of files from another program. The drag source program (tools/drop-well)
// offers the files as the desktop's file list, and xdotool carries them from its window onto a
// widget of the window under test, as a person's drag would.
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/gtk/real_input_fixture.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {

// Runs the main loop for a while, handling whatever comes: the X server's drag messages.
inline void pumpMainLoopFor(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        usleep(5'000);
    }
}

class FileDragSource {
public:
    FileDragSource() = default;
    FileDragSource(const FileDragSource&) = delete;
    FileDragSource& operator=(const FileDragSource&) = delete;
    ~FileDragSource() { stop(); }

    // Drags the files from a fresh source window at the top left onto the centre of `target`, in
    // `window`, moved to the source's right; `step` runs at each move of the pointer and once more
    // before the release. Whether every step of the drag could be made.
    bool dropOnto(Gtk::Window& window, Gtk::Widget& target, const std::vector<std::filesystem::path>& files,
                  const std::function<void()>& step = {}) {
        stop();
        const auto path = dragSourcePath();
        if (!path) return false;
        std::vector<std::string> arguments{*path};
        for (const auto& file : files) arguments.push_back(file.string());
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        source_ = fork();
        if (source_ == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        std::string found;
        for (int attempt = 0; attempt < 120 && found.empty(); ++attempt) {
            pumpMainLoopFor(std::chrono::milliseconds(10));
            FILE* pipe = popen(("xdotool search --onlyvisible --pid " + std::to_string(source_) + " --name '^Drag source$'").c_str(), "r");
            char line[64] = {};
            if (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) found = line;
            if (pipe != nullptr) pclose(pipe);
            if (found.empty()) usleep(250'000);
        }
        if (found.empty()) return false;
        found.erase(found.find_last_not_of("\n") + 1);
        if (!xdotool("windowmove " + found + " 0 0")) return false;
        const auto xid = x11WindowID(gtk_native_get_surface(GTK_NATIVE(window.gobj())));
        if (!xid || !xdotool("windowmove " + std::to_string(*xid) + " 300 0")) return false;
        pumpMainLoopFor(std::chrono::milliseconds(300));
        if (!xdotool("mousemove 100 60 mousedown 1")) return false;
        graphene_rect_t bounds{};
        if (!gtk_widget_compute_bounds(target.gobj(), GTK_WIDGET(window.gobj()), &bounds)) return false;
        const int targetX = 300 + static_cast<int>(bounds.origin.x + bounds.size.width / 2);
        const int targetY = static_cast<int>(bounds.origin.y + bounds.size.height / 2);
        for (int move = 0; move <= 20; ++move) {
            const int x = 110 + (targetX - 110) * move / 20;
            const int y = 60 + (targetY - 60) * move / 20;
            xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
            pumpMainLoopFor(std::chrono::milliseconds(50));
            if (step) step();
        }
        pumpMainLoopFor(std::chrono::milliseconds(300));
        if (step) step();
        const bool released = xdotool("mouseup 1");
        // The drop's file list arrives over the X selection, after the release.
        pumpMainLoopFor(std::chrono::milliseconds(1500));
        return released;
    }

    void stop() {
        if (source_ <= 0) return;
        kill(source_, SIGTERM);
        waitpid(source_, nullptr, 0);
        source_ = -1;
    }

private:
    pid_t source_ = -1;
};

}  // namespace velmo
