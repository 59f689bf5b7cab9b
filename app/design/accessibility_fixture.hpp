#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <unistd.h>

#include "app/gtk/main_loop_fixture.hpp"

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

}  // namespace velmo
