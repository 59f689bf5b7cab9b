#include "app/gtk/renderer_choice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/gtk/main_loop_fixture.hpp"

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

}  // namespace
}  // namespace velmo
