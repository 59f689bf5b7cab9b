/*
 * Runs the quick switch's layer in a real window over a button, with a scripted inbox behind it,
 * and checks geometry, highlight, scrolling and clicks. Each test calls make() first, then
 * present(), since the list's height depends on the allocated height of the host. Changes show
 * only once the main loop has run, so the tests wait on a condition where something must happen
 * and call drain() where nothing should.
 */
#include "app/palette/account_quick_switch_host.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/palette/account_quick_switch_view.hpp"
#include "app/trays/tray_option_row.hpp"
#include "app/trays/tray_panel.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/palette_recents.hpp"

namespace velmo {
namespace {

// A window whose content is one button counting its clicks, under the quick switch's layer, over
// an inbox listing `accounts` accounts "a0", "a1" ...
class AccountQuickSwitchHostTest : public testing::Test {
protected:
    void make(int accounts) {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        SidebarSnapshot snapshot;
        for (int index = 0; index < accounts; ++index) {
            snapshot.accounts.push_back(listedAccount("a" + std::to_string(index),
                                                      "ann" + std::to_string(index) + "@example.com", std::nullopt, index));
        }
        model->sidebar.set(std::move(snapshot));
        quickSwitch = AccountQuickSwitch::make({.inbox = model, .recents = recents, .mainExecutor = main.executor()});
        host = std::make_unique<AccountQuickSwitchHost>(quickSwitch, *Locale::named("en_US"));
        // Counts the clicks that get past the layer to the content below.
        under.signal_clicked().connect([this] { ++underClicks; });
        overlay.set_child(under);
        overlay.add_overlay(*host);
        window.set_decorated(false);
        window.set_child(overlay);
    }
    // The host is owned by the fixture, not by the overlay, so it must leave the overlay before it
    // is destroyed. It is null if make() was never called. Work still queued on the manual
    // executor runs last, once the switch has been released.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        if (host) overlay.remove_overlay(*host);
        host.reset();
        quickSwitch.reset();
        main.runUntilNoWork();
    }
    void present(int height) {
        window.set_default_size(800, height);
        ASSERT_TRUE(presentForInput(window, under));
        // The window has no decorations, so the host should end up exactly as high as the window
        // asks.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return host->get_height() == height; }));
    }
    // Two presses: the switch is under way and its panel shows at once.
    AccountQuickSwitchView& show() {
        quickSwitch->advance(true);
        quickSwitch->advance(true);
        // Waiting for a height above 0 means that the panel has been allocated, so bounds read
        // afterwards are real. The returned reference is good while the panel shows; a later
        // show() gives a new view.
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->view() && host->panel()->get_height() > 0; }));
        return *host->view();
    }
    // Iterates until no source is pending, which gives an unwanted effect the chance to appear
    // before it is checked for.
    void drain() { iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); }); }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<PaletteRecents> recents = std::make_shared<PaletteRecents>(nullptr, "recent", 16);
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<AccountQuickSwitch> quickSwitch;
    std::unique_ptr<AccountQuickSwitchHost> host;
    Gtk::Window window;
    Gtk::Overlay overlay;
    Gtk::Button under{"Under"};
    int underClicks = 0;
};

TEST_F(AccountQuickSwitchHostTest, ShowsTheAccountsCentredAndNamedWithTheirHints) {
    make(2);
    present(600);
    EXPECT_EQ(host->panel(), nullptr);
    AccountQuickSwitchView& view = show();
    EXPECT_GE(host->panel()->get_width(), 392);
    // The hints spell their keys out: the panel widens to hold them, the last cap within its edge.
    const Gdk::Rectangle hints = placedIn(view.hintRow(), *host->panel());
    EXPECT_GT(hints.get_x(), 0);
    EXPECT_LE(hints.get_x() + hints.get_width(), host->panel()->get_width() - 8);
    Gtk::Widget* esc = view.hintRow().get_last_child();
    ASSERT_NE(esc, nullptr);
    // The last hint is measured inside the hint row, and the row inside the panel, so together the
    // two checks keep the cap within the panel's right edge.
    const Gdk::Rectangle cap = placedIn(*esc, view.hintRow());
    EXPECT_LE(cap.get_x() + cap.get_width(), hints.get_width());
    // Three entries at a step of 40, less the gap after the last one: 116.
    EXPECT_DOUBLE_EQ(view.listHeight(), 3 * 40 - 4) << "all accounts and the two";
    EXPECT_EQ(view.rows().size(), 3u);
    // Comparing all rows with the model's index also catches a second row left marked.
    for (std::size_t index = 0; index < view.rows().size(); ++index) {
        EXPECT_EQ(view.rows()[index]->isHighlighted(), static_cast<int>(index) == quickSwitch->highlight.get());
    }
    EXPECT_EQ(view.hintTexts(),
              (std::vector<std::string>{"Ctrl+Tab", "Next", "Ctrl+Shift+Tab", "Back", "Let go to switch", "Esc"}));
    // What the panel and its list say of themselves is kept only by an accessibility backend,
    // which this program starts without: read in a process that has one.
    expectInAccessibleProcess([&] {
        GtkAccessible* panel = GTK_ACCESSIBLE(host->panel()->gobj());
        // The GTK check returns null when the property matches and a description of the mismatch
        // otherwise.
        EXPECT_EQ(gtk_test_accessible_check_property(panel, GTK_ACCESSIBLE_PROPERTY_LABEL, "Switch account"), nullptr);
        // GTK wraps the rows' box in a viewport inside the scroller; the box is the named list.
        GtkWidget* scrolled = gtk_scrolled_window_get_child(view.scroller().gobj());
        GtkWidget* rows = GTK_IS_VIEWPORT(scrolled) ? gtk_viewport_get_child(GTK_VIEWPORT(scrolled)) : scrolled;
        EXPECT_EQ(gtk_test_accessible_check_property(GTK_ACCESSIBLE(rows), GTK_ACCESSIBLE_PROPERTY_LABEL, "Accounts"),
                  nullptr);
        // The checks above are non-fatal expectations, so their outcome is handed back as the
        // result of the callback.
        return !testing::Test::HasFailure();
    });
    // The next press moves the mark.
    quickSwitch->advance(true);
    for (std::size_t index = 0; index < view.rows().size(); ++index) {
        EXPECT_EQ(view.rows()[index]->isHighlighted(), static_cast<int>(index) == quickSwitch->highlight.get());
    }
    quickSwitch->cancel();
    drain();
    EXPECT_EQ(host->panel(), nullptr);
}

TEST_F(AccountQuickSwitchHostTest, TwentyAccountsScrollInATallHostAndKeepThreeRowsInAShortOne) {
    make(19);  // with all accounts, twenty entries
    present(500);
    AccountQuickSwitchView& view = show();
    // Twenty entries would need 20 * 40 - 4 = 796, so at 400 the list has to scroll.
    EXPECT_DOUBLE_EQ(view.listHeight(), 400);
    // Stepping back from the first entries reaches the last, which scrolls into view.
    quickSwitch->advance(false);
    quickSwitch->advance(false);
    quickSwitch->advance(false);
    drain();
    const int highlight = quickSwitch->highlight.get();
    // At scroll offset 0 the 400 px view holds the entries 0 to 9. An index above 10 is therefore
    // out of sight unless the list has scrolled, and the checks below cannot pass by chance.
    ASSERT_GT(highlight, 10);
    const auto adjustment = view.scroller().get_vadjustment();
    // The entry spans from 40 times its index to 36 below that: index 18 would cover 720 to 756.
    // Both edges must lie within the visible page.
    const double top = 40.0 * highlight;
    EXPECT_LE(adjustment->get_value(), top);
    EXPECT_GE(adjustment->get_value() + adjustment->get_page_size(), top + 36);
    quickSwitch->cancel();
    drain();

    window.set_default_size(800, 200);
    // The panel is gone by now, so the next show() builds its view for a host that is already 200
    // high.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->get_height() == 200; }));
    AccountQuickSwitchView& shorter = show();
    // Three steps of 40: the short host still gets room for three entries.
    EXPECT_DOUBLE_EQ(shorter.listHeight(), 120);
}

TEST_F(AccountQuickSwitchHostTest, ABackdropClickCancelsOnlyASwitchUnderWayAndARowClickSwitches) {
    make(3);
    present(600);
    // Shown but not active: the click does nothing.
    quickSwitch->isVisible.set(true);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->panel() != nullptr; }));
    // The corner lies outside the centred panel, so the press lands on the backdrop.
    ASSERT_TRUE(clickWindowAt(window, 10, 10));
    drain();
    EXPECT_TRUE(quickSwitch->isVisible.get());
    // The layer takes the press even when there is nothing to cancel, so the button below gets no
    // click.
    EXPECT_EQ(underClicks, 0);
    quickSwitch->isVisible.set(false);
    drain();

    show();
    ASSERT_TRUE(clickWindowAt(window, 10, 10));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !quickSwitch->isActive.get(); }));
    EXPECT_EQ(model->currentPlace(), Place::all()) << "cancelled: no switch";

    AccountQuickSwitchView& view = show();
    const int highlight = quickSwitch->highlight.get();
    // Three accounts and the entry for all of them make indexes 0 to 3. Taking 3, or 2 when 3 is
    // highlighted, picks an account that is not the highlighted one, so the result must come from
    // the click and not from the mark.
    const std::size_t other = highlight == 3 ? 2 : 3;
    // Copied before the click, so the expected id does not depend on what the entries hold
    // afterwards.
    const std::string chosen = quickSwitch->entries.get()[other].id;
    ASSERT_TRUE(clickCentre(*view.rows()[other]));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !quickSwitch->isActive.get(); }));
    EXPECT_EQ(model->currentPlace(), Place::account(chosen));
}

}  // namespace
}  // namespace velmo
