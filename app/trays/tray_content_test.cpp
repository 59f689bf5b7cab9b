#include "app/trays/tray_content.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/fixed.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/icon_picker_grid.hpp"
#include "app/trays/inbox_trays.hpp"
#include "app/trays/tray_host_fixture.hpp"
#include "app/trays/tray_option_row.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/window/main_window.hpp"
#include "app/window/sidebar_view.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

const InboxTray kAccountsTray{InboxTray::Accounts{}};
const InboxTray kFromTray{InboxTray::From{}};
const InboxTray kIconTray{InboxTray::SpaceIcon{"s1"}};

// Senders whose address holds the typed text.
class KnownSendersSource : public ScriptedInboxSource {
public:
    asio::awaitable<std::vector<Participant>> senders(std::string matching, int) override {
        std::vector<Participant> found;
        for (const Participant& person : {Participant{"Ann", "ann@example.com"}, Participant{"Ben", "ben@example.com"}}) {
            if (person.email.find(matching) != std::string::npos) found.push_back(person);
        }
        co_return found;
    }
};

// The main window's trays over the fixture's window, with one trigger whose place sets the room
// below it (800 − its bottom − 24).
class TrayContentTest : public TrayHostFixture {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<KnownSendersSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        install(makeInboxTrayHost(model));
    }
    void TearDown() override {
        TrayHostFixture::TearDown();
        model.reset();
        main.runUntilNoWork();
    }
    void showAccounts(int count) {
        SidebarSnapshot sidebar = model->sidebar.get();
        for (int n = 1; n <= count; ++n) {
            AccountSummary account;
            account.id = "a" + std::to_string(n);
            account.email = "person" + std::to_string(n) + "@example.com";
            account.unreadCount = n;
            sidebar.accounts.push_back(std::move(account));
        }
        sidebar.spaces = {{"s1", "Work", Icon::inbox, SpaceTint::none, 0}};
        model->sidebar.set(std::move(sidebar));
    }
    // Opens the tray by a trigger with `roomBelow` under it, and waits until it is drawn.
    TrayContent& open(const InboxTray& tray, int roomBelow) {
        Gtk::Box& trigger = addBox(20, 800 - 24 - roomBelow - 20, 100, 20);
        trayTrigger(trigger, tray);
        EXPECT_TRUE(presentForInput(window, area));
        model->trays.openTray(tray);
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->isShowingTray() && host->trayView()->get_height() > 0; }));
        return dynamic_cast<TrayContent&>(*host->trayView());
    }
    bool fieldHasKeyboard(TrayContent& content) {
        return iterateMainLoopUntil([&] {
            GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window.gobj()));
            return focus != nullptr && gtk_widget_is_ancestor(focus, GTK_WIDGET(content.field().gobj()));
        });
    }
    int listHeight(TrayContent& content) {
        return iterateMainLoopUntil([&] { return content.accountList()->get_height() > 0; })
                   ? content.accountList()->get_height()
                   : -1;
    }
    // Lets the layout catch up with the model's latest state.
    void settle() {
        main.runUntilIdle();
        iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
    }

    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
};

TEST_F(TrayContentTest, TheAccountsTrayIsA392WideDialogWhoseFieldTakesTheKeyboard) {
    showAccounts(4);
    TrayContent& tray = open(kAccountsTray, 500);
    EXPECT_EQ(tray.kind(), TrayContent::Kind::account);
    EXPECT_EQ(tray.label(), "Switch account");
    EXPECT_EQ(tray.get_width(), 392);
    EXPECT_TRUE(fieldHasKeyboard(tray));
    EXPECT_EQ(std::string(tray.field().get_placeholder_text()), "Name or address");
    // All accounts and the four accounts, all accounts current and highlighted.
    ASSERT_EQ(tray.rows().size(), 5u);
    EXPECT_TRUE(tray.rows()[0]->isHighlighted());
    EXPECT_EQ(tray.rows()[2]->spokenLabel(), "person2@example.com, 2 unread");
    EXPECT_EQ(listHeight(tray), 196);
    ASSERT_NE(tray.accountFooter(), nullptr);
    EXPECT_TRUE(tray.accountFooter()->get_visible());

    // Typing narrows the rows; a text that matches nothing leaves only the note.
    tray.field().set_text("person3");
    ASSERT_EQ(tray.rows().size(), 1u);
    EXPECT_EQ(tray.rows()[0]->option().id, "a3");
    tray.field().set_text("zzzz");
    EXPECT_TRUE(tray.rows().empty());
    EXPECT_TRUE(tray.emptyText().get_visible());
    EXPECT_EQ(std::string(tray.emptyText().get_text()), "No account with that name.");
    EXPECT_FALSE(tray.accountList()->get_visible());
    // A text the model takes while the field lacks the keyboard shows in the field.
    model->trays.accountSearch.set("person4");
    EXPECT_EQ(std::string(tray.field().get_text()), "person4");
}

TEST_F(TrayContentTest, ManyAccountsScrollInWhatTheRoomBelowAllows) {
    showAccounts(30);
    TrayContent& tray = open(kAccountsTray, 300);
    EXPECT_EQ(listHeight(tray), 208);
}

TEST_F(TrayContentTest, TheListScrollsJustEnoughToShowTheHighlightedRow) {
    showAccounts(30);
    TrayContent& tray = open(kAccountsTray, 150);
    ASSERT_EQ(listHeight(tray), 120);  // three rows
    auto scrolled = tray.accountList()->get_vadjustment();
    EXPECT_EQ(scrolled->get_value(), 0);
    for (int step = 0; step < 3; ++step) model->perform(InboxCommand::selectNext);
    ASSERT_EQ(model->trays.trayHighlight.get(), 3);
    // Row 3 spans 120 to 156: its bottom comes just into view.
    EXPECT_EQ(scrolled->get_value(), 36);
    model->perform(InboxCommand::selectPrevious);
    EXPECT_EQ(scrolled->get_value(), 36);  // row 2 is in view already
    model->perform(InboxCommand::selectPrevious);
    model->perform(InboxCommand::selectPrevious);
    EXPECT_EQ(scrolled->get_value(), 0);
}

TEST_F(TrayContentTest, TheSenderTrayListsItsRowsWithoutScrolling) {
    TrayContent& tray = open(kFromTray, 500);
    EXPECT_EQ(tray.label(), "Filter by sender");
    EXPECT_EQ(tray.accountList(), nullptr);
    EXPECT_EQ(tray.accountFooter(), nullptr);
    settle();
    EXPECT_EQ(tray.rows().size(), 2u);  // everyone for an empty text
    tray.field().set_text("ann");
    settle();
    ASSERT_EQ(tray.rows().size(), 1u);
    EXPECT_EQ(tray.rows()[0]->spokenLabel(), "Ann, ann@example.com");
    tray.field().set_text("nobody");
    settle();
    EXPECT_TRUE(tray.rows().empty());
    EXPECT_EQ(std::string(tray.emptyText().get_text()), "No sender found.");
    EXPECT_TRUE(tray.emptyText().get_visible());

    // Enter chooses the highlighted sender: the tray closes and the list is narrowed.
    tray.field().set_text("ben");
    settle();
    model->perform(InboxCommand::open);
    EXPECT_FALSE(model->trays.tray.get().has_value());
    ASSERT_TRUE(model->query->filters.from.has_value());
    EXPECT_EQ(model->query->filters.from->email, "ben@example.com");
}

TEST_F(TrayContentTest, TheIconTrayShowsItsGridUnderTheIconNameField) {
    showAccounts(2);
    TrayContent& tray = open(kIconTray, 500);
    EXPECT_EQ(tray.label(), "Choose an icon");
    ASSERT_NE(tray.iconGrid(), nullptr);
    EXPECT_EQ(tray.iconGrid()->cells().size(), 25u);
    EXPECT_EQ(std::string(tray.field().get_placeholder_text()), "Search icons");
    EXPECT_TRUE(fieldHasKeyboard(tray));
    tray.field().set_text("trash");
    EXPECT_EQ(model->trays.iconSearch.get(), "trash");
    EXPECT_EQ(tray.iconGrid()->cells().size(), 1u);
}

// The main window with its keyboard handling, over a scripted inbox with one space.
class ChooserTrayKeysTest : public testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        view->show({0, model,
                    SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()}),
                    nullptr});
        window.set_decorated(false);
        window.set_default_size(1280, 800);
        window.set_child(*view);
        ASSERT_TRUE(presentForInput(window, *view));
        SidebarSnapshot sidebar = model->sidebar.get();
        sidebar.spaces = {{"s1", "Work", Icon::inbox, SpaceTint::none, 0}};
        model->sidebar.set(std::move(sidebar));
        // The space rows' icons are not drawn here: the sidebar stands in as the tray's trigger.
        ASSERT_NE(view->sidebar(), nullptr);
        addTrayTrigger(*view->sidebar(), kIconTray);
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
        view.reset();
        model.reset();
        main.runUntilNoWork();
    }
    // Presses a key as a person would and waits for the highlight to land.
    bool press(const std::string& key, int highlight) {
        return xdotool("key " + key) && iterateMainLoopUntil([&] {
                   main.runUntilIdle();
                   return model->trays.trayHighlight.get() == highlight;
               });
    }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
    Gtk::Window window;
    std::unique_ptr<MainWindow> view = std::make_unique<MainWindow>();
};

TEST_F(ChooserTrayKeysTest, TheIconTrayMovesByOneSidewaysAndByARowUpAndDownAndEnterGivesTheIcon) {
    model->trays.openTray(kIconTray);
    auto* tray = [&]() -> TrayContent* {
        TrayContent* found = nullptr;
        iterateMainLoopUntil([&] {
            auto* root = window.get_focus();
            for (Gtk::Widget* widget = root; widget != nullptr; widget = widget->get_parent()) {
                if ((found = dynamic_cast<TrayContent*>(widget))) return true;
            }
            return false;
        });
        return found;
    }();
    ASSERT_NE(tray, nullptr) << "the tray's field never took the keyboard";
    ASSERT_EQ(model->trays.trayHighlight.get(), 0);  // the space's own icon
    EXPECT_TRUE(press("Right", 1));
    EXPECT_TRUE(press("Down", 7));
    EXPECT_TRUE(press("Left", 6));
    EXPECT_TRUE(press("Up", 0));
    EXPECT_TRUE(press("Up", 0));  // no row above: nothing moves
    EXPECT_TRUE(press("Down", 6));
    EXPECT_TRUE(press("Right", 7));
    EXPECT_TRUE(tray->iconGrid()->cells()[7]->isHighlighted());
    ASSERT_TRUE(xdotool("key Return"));
    EXPECT_TRUE(iterateMainLoopUntil([&] {
        main.runUntilIdle();
        return !model->trays.tray.get().has_value();
    }));
    EXPECT_EQ(model->sidebar->spaces[0].icon, spaceChoices()[7]);
}

}  // namespace
}  // namespace velmo
