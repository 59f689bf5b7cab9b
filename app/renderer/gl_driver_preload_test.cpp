#include "app/renderer/gl_driver_preload.hpp"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace velmo {
namespace {

// In a process of its own (a death test run afresh), where no test has loaded a driver yet.
[[noreturn]] void preloadTwiceAndExit() {
    const auto kept = preloadGLDriver();
    if (kept.empty()) {
        std::fputs("the preload kept no library", stderr);
        std::_Exit(1);
    }
    for (const auto& name : kept) {
        // The display's end would have unloaded its driver but for the preload's own reference.
        if (dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD) == nullptr) {
            std::fprintf(stderr, "unloaded after the display ended: %s", name.c_str());
            std::_Exit(1);
        }
    }
    if (!preloadGLDriver().empty()) {
        std::fputs("a second preload loaded the driver again", stderr);
        std::_Exit(1);
    }
    std::_Exit(0);
}

TEST(GLDriverPreload, TheDriverStaysLoadedAfterItsDisplayEndsSoALaterDisplayFindsIt) {
    if (!epoxy_has_egl() || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        GTEST_SKIP() << "no surfaceless EGL platform on this machine";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(preloadTwiceAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmo
