#pragma once
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/gtk/main_loop_fixture.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {

// The test programs start GTK without accessibility, where nothing a widget says of itself is
// kept; a fresh process with GTK's test backend keeps it, as the desktop's bridge would. Runs
// `check` in such a process (GTK started) and expects it to hold. Call it from a death test.
// With `backend` "atspi" the process speaks to the desktop's accessibility bus instead.
inline void expectInAccessibleProcess(const std::function<bool()>& check, const char* backend = "test") {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* before = std::getenv("GTK_A11Y");
    const std::string restore = before != nullptr ? before : "";
    setenv("GTK_A11Y", backend, 1);
    EXPECT_EXIT(
        {
            initGtkForTests();
            const bool held = check();
            // _exit: the child must not run the parent's exit-time destructors, among them the
            // test runner's listeners, which the runner takes back only when the run returns.
            _exit(held ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    setenv("GTK_A11Y", restore.c_str(), 1);
}

// What the desktop's accessibility bus shows of this process, as the window checks read it:
// tools/atspi/accessible_reader.c run with `mode`, this process's id and `arguments`, while this
// main loop answers it. Empty, with the reason on standard error, when the reader cannot run.
inline std::string readOwnAccessibility(const std::string& mode, const std::vector<std::string>& arguments = {}) {
    const std::optional<std::string> reader = accessibleReaderPath();
    if (!reader) {
        std::cerr << "the accessible_reader program is not built here\n";
        return {};
    }
    std::vector<std::string> words{*reader, mode, std::to_string(getpid())};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    GPid child = 0;
    int out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &child,
                                  nullptr, &out, nullptr, &error)) {
        std::cerr << "cannot start " << *reader << ": " << error->message << '\n';
        g_error_free(error);
        return {};
    }
    bool ended = false;
    const guint watch =
        g_child_watch_add(child, [](GPid, gint, gpointer done) { *static_cast<bool*>(done) = true; }, &ended);
    std::string text;
    GIOChannel* channel = g_io_channel_unix_new(out);
    g_io_channel_set_flags(channel, G_IO_FLAG_NONBLOCK, nullptr);
    const auto drain = [&] {
        char buffer[4096];
        gsize read = 0;
        while (g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr) == G_IO_STATUS_NORMAL && read > 0) {
            text.append(buffer, read);
        }
    };
    iterateMainLoopUntil([&] {
        drain();
        return ended;
    });
    if (!ended) {
        // The watch points at this frame: it goes before the frame does, and the reader with it.
        g_source_remove(watch);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::cerr << *reader << " gave no answer within the main loop's wait\n";
    }
    drain();
    g_io_channel_unref(channel);
    close(out);
    g_spawn_close_pid(child);
    return text;
}

}  // namespace velmo
