#include "app/gtk/system_clipboard.hpp"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/gtk/main_loop_fixture.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "ui/reading/address_copy.hpp"

namespace velmo {
namespace {

// What the desktop's clipboard holds as text, read the way another program's paste would ask.
std::optional<std::string> desktopText() {
    struct Read {
        bool done = false;
        std::optional<std::string> text;
    } read;
    GdkClipboard* clipboard = gdk_display_get_clipboard(gdk_display_get_default());
    gdk_clipboard_read_text_async(
        clipboard, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* state = static_cast<Read*>(data);
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            if (text != nullptr) state->text = text;
            g_free(text);
            state->done = true;
        },
        &read);
    if (!iterateMainLoopUntil([&] { return read.done; })) return std::nullopt;
    return read.text;
}

struct ClipboardOfTheDesktop : ::testing::Test {
    static void SetUpTestSuite() { initGtkForTests(); }
    void TearDown() override { AddressCopy::setClipboard(nullptr); }
};

TEST_F(ClipboardOfTheDesktop, CopiesReachItOnlyOutsideScriptedRuns) {
    SystemClipboard desktop;
    desktop.setText("kept from before");
    ASSERT_EQ(desktopText(), "kept from before");

    // A scripted run copies to the private clipboard and leaves the user's alone.
    AddressCopy::useScriptedClipboard();
    AddressCopy::copy(AddressCopy::nameAndAddress("Berg, Dudu", "dudu@example.com"));
    EXPECT_EQ(InMemoryClipboard::named(AddressCopy::scriptedClipboardName)->text(),
              "\"Berg, Dudu\" <dudu@example.com>");
    EXPECT_EQ(desktopText(), "kept from before");

    // An ordinary run's start-up points copies at the desktop, where the new text replaces the old.
    AddressCopy::setClipboard(std::make_shared<SystemClipboard>());
    AddressCopy::copy(AddressCopy::address(" ann@example.com\n"));
    EXPECT_EQ(desktopText(), "ann@example.com");
}

}  // namespace
}  // namespace velmo
