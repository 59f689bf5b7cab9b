/*
 * Exercises the copyable address with a virtual clock, a hand-run executor and an in-memory
 * clipboard, so the confirmation's timing is exact and the desktop clipboard stays out of it.
 * Clicks are emitted as signals on the inner button, and menu entries are activated through the
 * action group. Tests that need hover or a surrounding widget first show the address in a window;
 * the others use it without one.
 */
#include "app/reading/copyable_address.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/morph_icon_view.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

class CopyableAddressTest : public testing::Test {
protected:
    void TearDown() override {
        window.unset_child();
        window.destroy();
        // The address goes while the clock and executor still exist; advancing an hour then lets a
        // sleep it left behind expire, and the drain finishes that work before the executor is
        // destroyed.
        address.reset();
        time.advance(1h);
        main.runUntilNoWork();
    }
    // A further call destroys the previous address, so a reference returned earlier must no longer
    // be used.
    CopyableAddress& make(Participant participant, std::string text, bool hangs = true) {
        address = std::make_unique<CopyableAddress>(std::move(participant), std::move(text), TextStyle::metadata,
                                                    ColorToken::textSecondary, hangs, main.executor(), time.sleep(),
                                                    clipboard);
        return *address;
    }
    void click() {
        g_signal_emit_by_name(address->button().button().gobj(), "clicked");
        // Work the click queued on the executor runs now, before a test moves the clock.
        main.runUntilIdle();
    }
    void after(Duration elapsed) {
        time.advance(elapsed);
        main.runUntilIdle();
    }
    // Shows the address inside a box that may carry address actions, and waits for its layout.
    void show() {
        holder.append(*address);
        window.set_child(holder);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return address->get_width() > 0; }));
    }

    // Declaration order matters: GTK starts before the window and box are built, and the clock
    // takes its context from main, so main comes first.
    GtkStarted gtk;
    ManualMainExecutor main;
    VirtualClock time{main.context()};
    std::shared_ptr<InMemoryClipboard> clipboard = std::make_shared<InMemoryClipboard>();
    Gtk::Window window;
    Gtk::Box holder;
    std::unique_ptr<CopyableAddress> address;
};

TEST_F(CopyableAddressTest, AClickCopiesTheTrimmedAddressAndReadsCopiedUntilTheLastCopyIsOldEnough) {
    // The blanks and line breaks around the address must not reach the clipboard, while the label
    // shows the text it was given.
    auto& shown = make({"Ann Berg", " \n ann.berg@example.com\t\n"}, "Ann Berg");
    show();
    const auto naturalWidth = [&] {
        int minimum = 0, natural = 0, ignored = 0;
        shown.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        return natural;
    };
    const int width = naturalWidth();
    // The pointer an earlier test left may lie where this window opens: it moves beside the address.
    Gtk::Box beside;
    beside.set_size_request(200, 40);
    holder.append(beside);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return beside.get_width() > 0; }));
    ASSERT_TRUE(pointAtCentre(beside));
    // The copy icon shows only on hover at rest.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return shown.icon().get_opacity() == 0; }));

    click();
    EXPECT_EQ(clipboard->text(), "ann.berg@example.com");
    EXPECT_TRUE(shown.isCopied());
    EXPECT_EQ(shown.shownText().get_text(), "Copied");
    EXPECT_EQ(shown.icon().icon().glyph, MorphGlyph::done);
    EXPECT_EQ(shown.icon().get_opacity(), 1);  // the check shows without the pointer
    EXPECT_EQ(naturalWidth(), width);  // the confirmation neither widens nor narrows the label

    after(1000ms);
    click();  // a second copy at 1.0 s
    // Now at 2.199 s: the first copy's 1.2 s are long over, so "Copied" can only remain because
    // the second copy began a new period, ending at 1.0 + 1.2 = 2.2 s.
    after(1199ms);
    EXPECT_TRUE(shown.isCopied());
    EXPECT_EQ(shown.shownText().get_text(), "Copied");
    after(1ms);  // 2.2 s
    EXPECT_FALSE(shown.isCopied());
    EXPECT_EQ(shown.shownText().get_text(), "Ann Berg");
    EXPECT_EQ(shown.icon().icon().glyph, MorphGlyph::copy);
}

TEST_F(CopyableAddressTest, TheMenuCopiesNameAndAddressAsMailWritesThem) {
    // A comma in a name forces quotes in mail syntax; a name that equals the address but for case,
    // or an empty one, leaves the address alone.
    const struct {
        Participant participant;
        std::string copied;
    } cases[] = {
        {{"Berg, Dudu", "dudu@example.com"}, "\"Berg, Dudu\" <dudu@example.com>"},
        {{"Dudu Berg", "dudu@example.com"}, "Dudu Berg <dudu@example.com>"},
        {{"DUDU@example.COM", "dudu@example.com"}, "dudu@example.com"},
        {{"", "dudu@example.com"}, "dudu@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copied);
        auto& shown = make(c.participant, c.participant.email);
        shown.menuActions()->activate_action("copy-name");
        EXPECT_EQ(clipboard->text(), c.copied);
        // The last two cases expect the same text, so the clipboard can't show that the fourth one
        // copied; this flag can, since each case makes a new address.
        EXPECT_TRUE(shown.isCopied());
    }
    make({"Ann", "ann@example.com"}, "Ann").menuActions()->activate_action("copy");
    EXPECT_EQ(clipboard->text(), "ann@example.com");
}

TEST_F(CopyableAddressTest, WritingAndSearchingGoThroughTheInstalledActionsAndNeverCopy) {
    auto& shown = make({"Ann", "ann@example.com"}, "Ann");
    show();
    const auto newMail = [&] {
        return std::dynamic_pointer_cast<Gio::SimpleAction>(shown.menuActions()->lookup_action("new-mail"));
    };

    // Without installed actions "New mail to" is disabled and showing mail does nothing.
    shown.openMenu();
    EXPECT_FALSE(newMail()->get_enabled());
    shown.menu().popdown();
    shown.showMail();
    shown.newMail();

    std::vector<std::string> written;
    std::vector<std::string> searched;
    // Installed on the parent box, so the lookup has to climb from the address to find them.
    installAddressActions(holder, {true, [&](const Participant& to) { written.push_back(to.email); },
                                   [&](const Participant& from) { searched.push_back(from.email); }});
    // Opening again is needed: openMenu() is what enables the action, and a disabled GSimpleAction
    // ignores activation.
    shown.openMenu();
    EXPECT_TRUE(newMail()->get_enabled());
    shown.menu().popdown();
    shown.menuActions()->activate_action("new-mail");
    shown.menuActions()->activate_action("show-mail");
    EXPECT_EQ(written, std::vector<std::string>{"ann@example.com"});
    EXPECT_EQ(searched, std::vector<std::string>{"ann@example.com"});
    EXPECT_FALSE(clipboard->text());
    EXPECT_FALSE(shown.isCopied());
}

TEST_F(CopyableAddressTest, HangingGroundReachesPastTheTextWithoutTakingLayoutSpace) {
    for (const bool hangs : {true, false}) {
        SCOPED_TRACE(hangs);
        auto& shown = make({"", "ann@example.com"}, "ann@example.com", hangs);
        int minimum = 0, natural = 0, ignored = 0, buttonNatural = 0, height = 0, buttonHeight = 0;
        shown.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        shown.button().measure(Gtk::Orientation::HORIZONTAL, -1, ignored, buttonNatural, ignored, ignored);
        shown.measure(Gtk::Orientation::VERTICAL, -1, ignored, height, ignored, ignored);
        shown.button().measure(Gtk::Orientation::VERTICAL, -1, ignored, buttonHeight, ignored, ignored);
        // Compared with the button's own size, so the font doesn't matter: 16 is 8 on each side,
        // dropped only when hanging, and the 6 below is 3 above and 3 beneath in either case.
        EXPECT_EQ(natural, buttonNatural - (hangs ? 16 : 0));
        EXPECT_EQ(height, buttonHeight - 6);
    }
}

}  // namespace
}  // namespace velmo
