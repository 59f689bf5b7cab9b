/*
 * Runs the icon drawing and the window facts against real GTK windows, with the PNG decoded by a
 * separate Python tool.
 */
#include "app/debug/debug_dumps.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <nlohmann/json.hpp>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/settings/app_icon_images.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/session/search_script.hpp"

namespace velmo {
namespace {

TEST(DebugDumps, TheWindowIconIsAPngThatAReaderWeDidNotWriteDecodes) {
    initGtkForTests();
    TemporaryDirectory icons;
    ASSERT_TRUE(installAppIconImages(icons.path()));
    Gtk::Window window;
    applyAppIcon(std::string("AppIconStampBrown"));
    const std::string png = windowIconPng(window);
    // The applied icon outlives this test's window, so it is reset before the first check on the
    // result: a failing ASSERT leaves the test at once and would skip a later reset.
    applyAppIcon(std::nullopt);
    ASSERT_FALSE(png.empty());
    const auto read = runPythonTool(sourceTreePath("tools/png_read.py"), {}, png);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->exitStatus, 0) << read->output;
    const auto image = nlohmann::json::parse(read->output);
    EXPECT_EQ(image["width"], 256);
    EXPECT_EQ(image["height"], 256);
    // A blank picture would have a single colour.
    EXPECT_GT(image["distinctColours"].get<int>(), 1) << "the icon is drawn, not blank";
}

// A bare window has no `MainWindow` content and nothing focused, so these fields stay unset
// instead of holding zero or an empty name.
TEST(DebugDumps, AWindowWithoutAThreadListHasNoScrollAndNamesItsFocus) {
    initGtkForTests();
    Gtk::Window window;
    const SearchListView view = searchListView(window);
    EXPECT_FALSE(view.scroll);
    EXPECT_FALSE(view.scrollTo);
    EXPECT_FALSE(view.focusType);
}

}  // namespace
}  // namespace velmo
