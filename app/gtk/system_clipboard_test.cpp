#include "app/gtk/system_clipboard.hpp"

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/gtk/desktop_clipboard_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "ui/reading/address_copy.hpp"

namespace velmo {
namespace {

// Reads a clipboard back the way its kind allows: the private one directly, the desktop's through
// GDK as a paste would.
template <class C>
struct ClipboardReader;

template <>
struct ClipboardReader<InMemoryClipboard> {
    static std::optional<std::string> text(const InMemoryClipboard& clipboard) { return clipboard.text(); }
    static std::optional<std::string> bytes(const InMemoryClipboard& clipboard, const std::string& type) {
        const auto content = clipboard.content();
        if (!content) return std::nullopt;
        for (const auto& item : content->items) {
            if (item.type == type) return item.data;
        }
        return std::nullopt;
    }
};

template <>
struct ClipboardReader<SystemClipboard> {
    static std::optional<std::string> text(const SystemClipboard&) { return desktopText(); }
    static std::optional<std::string> bytes(const SystemClipboard&, const std::string& type) {
        return desktopBytes(type);
    }
};

template <class C>
struct ClipboardContract : ::testing::Test {
    static void SetUpTestSuite() { initGtkForTests(); }

    std::optional<std::string> text() const { return ClipboardReader<C>::text(clipboard); }
    std::optional<std::string> bytes(const std::string& type) const { return ClipboardReader<C>::bytes(clipboard, type); }

    C clipboard;
};

using Clipboards = ::testing::Types<InMemoryClipboard, SystemClipboard>;
TYPED_TEST_SUITE(ClipboardContract, Clipboards);

TYPED_TEST(ClipboardContract, OffersTheTextAndItsTypedItemsUntilTheNextCopy) {
    this->clipboard.setContent("123456", {{"application/x-velmo-marker", ""}, {"application/x-velmo-hint", "secret"}});
    EXPECT_EQ(this->text(), "123456");
    EXPECT_EQ(this->bytes("application/x-velmo-marker"), "");
    EXPECT_EQ(this->bytes("application/x-velmo-hint"), "secret");

    // Plain text replaces everything, the items included.
    this->clipboard.setText("plain");
    EXPECT_EQ(this->text(), "plain");
    EXPECT_EQ(this->bytes("application/x-velmo-hint"), std::nullopt);
}

TYPED_TEST(ClipboardContract, ClearsOnlyWhileItStillHoldsTheText) {
    this->clipboard.setContent("123456", {{"application/x-velmo-hint", "secret"}});
    this->clipboard.setText("copied since");
    EXPECT_FALSE(this->clipboard.clearIfHolding("123456"));
    EXPECT_EQ(this->text(), "copied since");

    this->clipboard.setContent("654321", {{"application/x-velmo-hint", "secret"}});
    EXPECT_TRUE(this->clipboard.clearIfHolding("654321"));
    EXPECT_EQ(this->text(), std::nullopt);
    EXPECT_EQ(this->bytes("application/x-velmo-hint"), std::nullopt);
}

TEST(SystemClipboard, LeavesTheSameTextWhenSomeoneElseCopiedIt) {
    initGtkForTests();
    SystemClipboard desktop;
    desktop.setText("123456");
    // Content that did not come through this class is not its copy, even with the same text.
    gdk_clipboard_set_text(desktopClipboard(), "123456");
    EXPECT_FALSE(desktop.clearIfHolding("123456"));
    EXPECT_EQ(desktopText(), "123456");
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
