#include "app/gtk/renderer_choice.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "app/gtk/main_loop_fixture.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

TEST(RendererChoice, CairoOnlyOverASoftwareRasteriserAndNeverAgainstTheUsersVariable) {
    const struct {
        const char* name;
        std::optional<std::string_view> user;
        std::optional<std::string_view> gl;
        std::optional<std::string> expected;
    } cases[] = {
        {"llvmpipe", std::nullopt, "llvmpipe (LLVM 15.0.6, 256 bits)", "cairo"},
        {"softpipe", std::nullopt, "softpipe", "cairo"},
        {"the old swrast", std::nullopt, "Mesa DRI Software Rasterizer", "cairo"},
        {"a GPU", std::nullopt, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", std::nullopt},
        {"a GPU whose driver names LLVM", std::nullopt, "AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)",
         std::nullopt},
        {"no GL: GTK falls back itself", std::nullopt, std::nullopt, std::nullopt},
        {"the user's gl over llvmpipe", "gl", "llvmpipe (LLVM 15.0.6, 256 bits)", std::nullopt},
        {"the user's cairo over a GPU", "cairo", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", std::nullopt},
        {"an empty variable counts as unset", "", "llvmpipe (LLVM 15.0.6, 256 bits)", "cairo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chosenRenderer(c.user, c.gl), c.expected);
    }
}

// The window tests' server sets GSK_RENDERER: the display is left as GTK found it.
TEST(RendererChoice, LeavesTheDisplayAloneWhileTheUsersVariableIsSet) {
    GtkStarted gtk;
    ASSERT_NE(g_getenv("GSK_RENDERER"), nullptr);
    GdkDisplay* display = gdk_display_get_default();
    chooseDisplayRenderer(display);
    EXPECT_EQ(g_object_get_data(G_OBJECT(display), "gsk-renderer"), nullptr);
}

TEST(ProcessorOnlyGL, TurnsGLOffOnlyWithoutARenderNodeAndNeverAgainstTheUsersRenderer) {
    const struct {
        const char* name;
        std::optional<std::string_view> renderer;
        std::optional<std::string_view> debug;
        bool renderNode;
        std::optional<std::string> expected;
    } cases[] = {
        {"no render node", std::nullopt, std::nullopt, false, "gl-disable"},
        {"the user's flags kept", std::nullopt, "misc,events", false, "misc,events,gl-disable"},
        {"already off", std::nullopt, "misc,gl-disable", false, std::nullopt},
        {"a flag that only begins alike", std::nullopt, "gl-disable-foo", false, "gl-disable-foo,gl-disable"},
        {"a render node: GTK's own probe decides", std::nullopt, std::nullopt, true, std::nullopt},
        {"the user's renderer", "gl", std::nullopt, false, std::nullopt},
        {"an empty renderer counts as unset", "", std::nullopt, false, "gl-disable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gdkDebugWithoutGL(c.renderer, c.debug, c.renderNode), c.expected);
    }
}

TEST(ProcessorOnlyGL, FindsARenderNodeAmongTheDeviceNodes) {
    const TemporaryDirectory folder;
    EXPECT_FALSE(hasRenderNode(folder.file("dri"))) << "no folder";
    std::filesystem::create_directories(folder.file("dri"));
    std::ofstream(folder.file("dri/card0")) << "";
    EXPECT_FALSE(hasRenderNode(folder.file("dri"))) << "a card node only";
    std::ofstream(folder.file("dri/renderD128")) << "";
    EXPECT_TRUE(hasRenderNode(folder.file("dri")));
}

// The variable as it was, back when the test ends.
struct KeptVariable {
    explicit KeptVariable(const char* name) : name(name) {
        if (const char* value = g_getenv(name)) kept = value;
    }
    ~KeptVariable() {
        if (kept) {
            g_setenv(name, kept->c_str(), TRUE);
        } else {
            g_unsetenv(name);
        }
    }
    const char* name;
    std::optional<std::string> kept;
};

TEST(ProcessorOnlyGL, KeepsTheUsersFlagsAndHandsTheOpenedDisplayCairo) {
    GtkStarted gtk;
    const KeptVariable renderer("GSK_RENDERER");
    const KeptVariable debug("GDK_DEBUG");
    const KeptVariable compositing("WEBKIT_DISABLE_COMPOSITING_MODE");
    g_unsetenv("GSK_RENDERER");
    g_unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    g_setenv("GDK_DEBUG", "misc", TRUE);
    GdkDisplay* display = gdk_display_open(gdk_display_get_name(gdk_display_get_default()));
    ASSERT_NE(display, nullptr);
    ProcessorOnlyGL gl(std::filesystem::path("/nonexistent/dri"));
    EXPECT_TRUE(gl.turnedOff());
    EXPECT_STREQ(g_getenv("GDK_DEBUG"), "misc,gl-disable");
    // WebKit is told too, so that it does not ask GTK for the GL that is off and warn.
    EXPECT_STREQ(g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
    gl.displayOpened(display);
    EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(display), "gsk-renderer")), "cairo");
    gdk_display_close(display);
}

}  // namespace
}  // namespace velmo
