#include "app/gtk/system_clipboard.hpp"

// GoogleTest first: Xlib's None macro would otherwise rename one of its types.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/x11/gdkx.h>
#include <gio/gio.h>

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

// Another X client on the same server: asks the clipboard's owner for one target, as a clipboard
// history would, while this process's main loop runs to answer.
class OtherXClient {
public:
    OtherXClient() : display_(XOpenDisplay(nullptr)) {
        if (display_ != nullptr) window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }
    ~OtherXClient() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    [[nodiscard]] bool connected() const { return display_ != nullptr; }
    // Every answer that came, one per request unless the owner answered one twice.
    [[nodiscard]] int answers() const { return answers_; }
    [[nodiscard]] int asked() const { return asked_; }

    // The owner's bytes for the target; none when it refused or did not answer.
    std::optional<std::string> ask(const char* target) {
        const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
        const Atom wanted = XInternAtom(display_, target, False);
        const Atom landing = XInternAtom(display_, "VELMO_TEST_LANDING", False);
        XConvertSelection(display_, clipboard, wanted, landing, window_, CurrentTime);
        XFlush(display_);
        ++asked_;
        bool arrived = false;
        Atom answered = None;
        iterateMainLoopUntil([&] {
            while (!arrived && XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                if (event.type != SelectionNotify) continue;
                ++answers_;
                arrived = event.xselection.target == wanted;
                answered = event.xselection.property;
            }
            return arrived;
        });
        if (!arrived || answered == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, window_, answered, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                           &left, &data);
        std::string bytes(data == nullptr ? "" : reinterpret_cast<const char*>(data), format == 8 ? count : 0);
        if (data != nullptr) XFree(data);
        return bytes;
    }

private:
    Display* display_;
    Window window_ = None;
    int asked_ = 0;
    int answers_ = 0;
};

// GDK converts only MIME-typed targets for other clients; the password-manager hint and the
// nspasteboard markers are not, and still reach a clipboard history on the X server.
TEST(SystemClipboard, HandsTargetsThatAreNoMimeTypesToOtherXClients) {
    initGtkForTests();
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) GTEST_SKIP() << "not an X display";
    OtherXClient history;
    ASSERT_TRUE(history.connected());
    SystemClipboard desktop;
    desktop.setContent("482913", {{"org.nspasteboard.ConcealedType", ""}, {"x-kde-passwordManagerHint", "secret"},
                                  {"application/x-velmo-hint", "typed"}});

    EXPECT_EQ(history.ask("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(history.ask("org.nspasteboard.ConcealedType"), "");
    // GDK still answers what it can, right after a request it was kept out of.
    EXPECT_EQ(history.ask("UTF8_STRING"), "482913");
    EXPECT_EQ(history.ask("application/x-velmo-hint"), "typed");
    EXPECT_EQ(history.ask("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(history.ask("x-velmo-never-offered"), std::nullopt);

    // A plain copy takes the markers away with the code.
    desktop.setText("plain");
    EXPECT_EQ(history.ask("x-kde-passwordManagerHint"), std::nullopt);
    EXPECT_EQ(history.ask("UTF8_STRING"), "plain");
    EXPECT_EQ(history.answers(), history.asked()) << "GDK must not refuse what was answered";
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
