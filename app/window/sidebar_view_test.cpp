#include "app/window/sidebar_view.hpp"

#include <giomm/simpleactiongroup.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/hover_hint.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/window/main_window.hpp"
#include "app/window/sidebar_marks.hpp"
#include "app/window/sidebar_row.hpp"
#include "app/window/window_columns_view.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using Fill = ControlState::Fill;

// A sidebar row holding a named button beside a tinted icon, and a sidebar button outside any row.
class SidebarRowTest : public testing::Test {
protected:
    void SetUp() override {
        row.content().append(icon);
        row.content().append(button);
        box.append(row);
        box.append(loose);
        row.set_size_request(200, -1);
        window.set_decorated(false);
        window.set_child(box);
        ASSERT_TRUE(presentForInput(window, row));
    }
    void TearDown() override {
        xdotool("mouseup 1");
        window.unset_child();
        window.destroy();
    }

    GtkStarted started;
    Gtk::Window window;
    Gtk::Box box{Gtk::Orientation::VERTICAL, 20};
    SidebarRow row;
    IconMark icon{Icon::label, false, false, SpaceTint::sage};
    SidebarName name{"Inbox", false};
    int clicks = 0;
    SidebarLabel button{name, [this] { ++clicks; }};
    Gtk::Label looseText{"Loose"};
    int looseClicks = 0;
    SidebarLabel loose{looseText, [this] { ++looseClicks; }};
};

TEST_F(SidebarRowTest, HoldingTheButtonHoldsItsRowAndRaisesTheMarks) {
    EXPECT_EQ(row.look(), (SidebarRowLook{Fill::none, false}));
    EXPECT_EQ(name.color(), ColorToken::textTertiary);

    ASSERT_TRUE(pointAtCentre(button));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row.look().isRaised; }));
    EXPECT_EQ(row.look().fill, Fill::quiet);
    EXPECT_EQ(name.color(), ColorToken::textSecondary);
    EXPECT_EQ(icon.color(), ColorToken::spaceSage);

    ASSERT_TRUE(xdotool("mousedown 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row.isPressed(); }));
    EXPECT_EQ(row.look().fill, Fill::strong);
    EXPECT_EQ(icon.color(), ColorToken::spaceSage);
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !row.isPressed() && clicks == 1; }));

    // Selected and left by the pointer: the strong ground stays, the marks are bright but not raised.
    row.setSelected(true);
    name.setName("Inbox", true);
    ASSERT_TRUE(pointAtCentre(looseText));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !row.look().isRaised; }));
    EXPECT_EQ(row.look().fill, Fill::strong);
    EXPECT_EQ(name.color(), ColorToken::textPrimary);
    EXPECT_EQ(icon.color(), ColorToken::spaceSage);
}

TEST_F(SidebarRowTest, ASpaceIconButtonBrightensUnderThePointerAndFillsWhileHeld) {
    int opened = 0;
    sidebar::IconButtonStyle iconButton(Icon::label, false, SpaceTint::none, [&] { ++opened; });
    box.append(iconButton);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return iconButton.get_width() > 0; }));
    EXPECT_FALSE(iconButton.mark().isSelected());
    EXPECT_EQ(iconButton.mark().color(), ColorToken::textTertiary);

    ASSERT_TRUE(pointAtCentre(iconButton));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return iconButton.mark().isSelected(); }));
    EXPECT_FALSE(iconButton.mark().isFilled());
    EXPECT_EQ(iconButton.mark().color(), ColorToken::textPrimary);
    ASSERT_TRUE(xdotool("mousedown 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return iconButton.mark().isFilled(); }));
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return opened == 1 && !iconButton.mark().isFilled(); }));

    // A tint outlasts every state.
    iconButton.setStyle(Icon::label, true, SpaceTint::rose);
    EXPECT_TRUE(iconButton.mark().isFilled());
    EXPECT_EQ(iconButton.mark().color(), ColorToken::spaceRose);
    box.remove(iconButton);
}

TEST_F(SidebarRowTest, AButtonOutsideARowIsAPlainButton) {
    ASSERT_TRUE(clickCentre(loose));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return looseClicks == 1; }));
    EXPECT_FALSE(row.isPressed());
    EXPECT_EQ(clicks, 0);
}

// The sidebar alone in a window, over a scripted inbox.
class SidebarViewTest : public testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        showSidebar(1);
        view = std::make_unique<SidebarView>(model);
        view->setForm({.hasSettings = true, .hasToggle = true});
        view->set_size_request(232, 700);
        // The foot's buttons name the window's and the application's actions, which the
        // application window reaches as these groups.
        auto windowActions = Gio::SimpleActionGroup::create();
        windowActions->add_action("toggle-sidebar", [this] { ++toggles; });
        auto applicationActions = Gio::SimpleActionGroup::create();
        applicationActions->add_action("settings", [this] { ++settingsOpened; });
        window.insert_action_group("win", windowActions);
        window.insert_action_group("app", applicationActions);
        hints.setContent(view.get());
        window.set_decorated(false);
        window.set_child(hints);
        ASSERT_TRUE(presentForInput(window, *view));
    }
    void TearDown() override {
        xdotool("mouseup 1");
        window.unset_child();
        window.destroy();
        hints.setContent(nullptr);
        view.reset();
        model.reset();
        main.runUntilNoWork();
    }
    void showSidebar(int accounts) {
        SidebarSnapshot snapshot;
        for (int index = 0; index < accounts; ++index) {
            const std::string id(1, static_cast<char>('a' + index));
            snapshot.accounts.push_back(listedAccount(id, id + "@example.com", index == 0 ? std::optional<std::string>("Work") : std::nullopt));
        }
        snapshot.stackCounts = {{StackKind::mustSee, 2}, {StackKind::low, 1}};
        model->sidebar.set(std::move(snapshot));
    }
    SidebarLabel& button(StackKind stack) { return view->destinationButton(Destination::stack(stack)); }
    SidebarLabel& inbox() { return view->destinationButton(Destination::inbox()); }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
    int toggles = 0;
    int settingsOpened = 0;
    Gtk::Window window;
    HoverHintHost hints;
    std::unique_ptr<SidebarView> view;
};

TEST_F(SidebarViewTest, RowsSpeakTheirCountsAndTheHeaderComesWithASecondAccount) {
    EXPECT_EQ(inbox().accessibleLabel(), "Inbox, 3 threads");
    EXPECT_EQ(button(StackKind::low).accessibleLabel(), "Low priority, 1 thread");
    EXPECT_EQ(button(StackKind::fyi).accessibleLabel(), "FYI");
    EXPECT_TRUE(inbox().isAccessibleSelected());
    EXPECT_FALSE(view->headerRow().get_visible());
    EXPECT_FALSE(view->trayAnchor(InboxTray{InboxTray::Accounts{}}));
    EXPECT_EQ(view->trayAnchor(InboxTray{InboxTray::WhatsNew{}}), &view->footBar());

    showSidebar(2);
    EXPECT_TRUE(view->headerRow().get_visible());
    EXPECT_EQ(view->headerButton().accessibleLabel(), "Showing all accounts");
    EXPECT_EQ(view->headerButton().accessibleHint(), "Switch account");
    EXPECT_EQ(view->headerButton().get_tooltip_text(), "All accounts");
    EXPECT_EQ(view->trayAnchor(InboxTray{InboxTray::Accounts{}}), &view->headerRow());
    model->showPlace(Place::account("a"));
    EXPECT_EQ(view->headerButton().accessibleLabel(), "Showing Work");

    // The header opens the account tray and is selected while it is open.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->headerButton().get_width() > 0; }));
    ASSERT_TRUE(clickCentre(view->headerButton()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.tray.get().has_value(); }));
    EXPECT_TRUE(std::holds_alternative<InboxTray::Accounts>(model->trays.tray.get()->value));
    EXPECT_TRUE(view->headerRow().isSelected());
}

TEST_F(SidebarViewTest, AClickShowsTheDestinationAndTheRingFollowsTheKeyboard) {
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    model->showsFocusRing.set(true);
    ASSERT_TRUE(clickCentre(button(StackKind::low)));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->query->destination == Destination::stack(StackKind::low); }));
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::sidebar);

    std::vector<std::string> selected;
    for (const Destination& destination : {Destination::inbox(), Destination::stack(StackKind::mustSee),
                                           Destination::stack(StackKind::fyi), Destination::stack(StackKind::low),
                                           Destination::later()}) {
        if (view->destinationRow(destination).isSelected()) selected.push_back(view->destinationButton(destination).accessibleLabel());
        EXPECT_EQ(view->destinationButton(destination).isAccessibleSelected(), view->destinationRow(destination).isSelected());
    }
    EXPECT_EQ(selected, std::vector<std::string>{"Low priority, 1 thread"});
    auto& low = view->destinationRow(Destination::stack(StackKind::low));
    EXPECT_TRUE(low.showsFocusRing());
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    EXPECT_FALSE(low.showsFocusRing());
    model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    model->showsFocusRing.set(false);
    EXPECT_FALSE(low.showsFocusRing());
}

TEST_F(SidebarViewTest, TheCompactFormHintsItsIconsAndStacksTheFoot) {
    showSidebar(2);
    EXPECT_FALSE(view->hoverHintOf(inbox()).second);
    EXPECT_TRUE(view->hoverHintOf(view->settingsButton()).second);
    // In full, a button spans its row inside the padding, so counts stand at the trailing edge.
    auto& inboxRow = view->destinationRow(Destination::inbox());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return inbox().get_width() > 0; }));
    EXPECT_EQ(inbox().get_width(), inboxRow.get_width() - 16);

    view->setForm({.isCompact = true, .hasSettings = true, .hasToggle = true});
    EXPECT_EQ(view->hoverHintOf(button(StackKind::mustSee)),
              std::make_pair(HoverHintContent{"Must see", "2", "1", HorizontalEdge::trailing}, true));
    EXPECT_EQ(view->hoverHintOf(view->headerButton()),
              std::make_pair(HoverHintContent{"All accounts", std::nullopt, "G", HorizontalEdge::trailing}, true));
    EXPECT_FALSE(view->headerButton().get_has_tooltip());
    EXPECT_EQ(view->footBar().get_orientation(), Gtk::Orientation::VERTICAL);
    EXPECT_EQ(view->toggleButton().accessibleLabel(), "Expand sidebar");
    // The key is each button's shortcut, not what it is said to be.
    EXPECT_EQ(view->toggleButton().keyShortcuts(), "F9");
    EXPECT_EQ(view->settingsButton().keyShortcuts(), "Control+comma");
    EXPECT_EQ(view->settingsButton().accessibleLabel(), "Settings");
    EXPECT_EQ(view->settingsButton().accessibleHint(), "");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->get_width() > 0 && inbox().get_width() > 0; }));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return inbox().get_width() < inboxRow.get_width() - 16; }));
    ASSERT_TRUE(pointAtCentre(inbox()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return hints.shown().has_value(); }));
    EXPECT_EQ(hints.shown()->content, (HoverHintContent{"Inbox", "3", std::nullopt, HorizontalEdge::trailing}));

    // The open account tray speaks for itself: the header's hint waits.
    model->trays.toggleTray(InboxTray{InboxTray::Accounts{}});
    EXPECT_FALSE(view->hoverHintOf(view->headerButton()).second);

    ASSERT_TRUE(clickCentre(view->toggleButton()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return toggles == 1; }));
    ASSERT_TRUE(clickCentre(view->settingsButton()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return settingsOpened == 1; }));

    // Without the settings screen only the sidebar button is left.
    view->setForm({.isCompact = true, .hasToggle = true});
    EXPECT_FALSE(view->settingsRow().get_visible());
    EXPECT_TRUE(view->toggleRow().get_visible());
    view->setForm({});
    EXPECT_FALSE(view->toggleRow().get_visible());
    EXPECT_EQ(view->footBar().get_orientation(), Gtk::Orientation::HORIZONTAL);
}

// The main window puts the sidebar in its first column and hands it the form of its width.
TEST(SidebarInMainWindow, TheWindowChoosesTheFormAndTheToggleFollowsIt) {
    GtkStarted started;
    ManualMainExecutor main;
    auto model = InboxModel::make({
        .source = std::make_shared<ScriptedInboxSource>(),
        .calendar = *Calendar::gregorian("UTC"),
        .locale = *Locale::named("en_US"),
        .mainExecutor = main.executor(),
    });
    auto settings = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
    Gtk::Window window;
    auto content = std::make_unique<MainWindow>();
    // The window's actions, as the application window holds them: the foot's toggle names one.
    auto actions = Gio::SimpleActionGroup::create();
    for (const auto& action : content->windowActions()) actions->add_action(action);
    window.insert_action_group("win", actions);
    content->show({0, model, settings, nullptr});
    window.set_decorated(false);
    window.set_default_size(1280, 800);
    window.set_child(*content);
    ASSERT_TRUE(presentForInput(window, *content));
    SidebarView* sidebar = content->sidebar();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->get_parent(), &content->columns()->sidebarColumn());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return sidebar->toggleRow().get_visible(); }));
    EXPECT_FALSE(sidebar->isCompact());
    EXPECT_EQ(sidebar->toggleButton().accessibleLabel(), "Collapse sidebar");

    ASSERT_TRUE(clickCentre(sidebar->toggleButton()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return sidebar->isCompact(); }));
    EXPECT_EQ(sidebar->toggleButton().accessibleLabel(), "Expand sidebar");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return content->columns()->sidebarColumn().get_width() == 64; }));

    window.unset_child();
    window.destroy();
    content.reset();
    model.reset();
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
