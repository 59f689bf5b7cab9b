#include "app/window/sidebar_spaces_section.hpp"

#include <giomm/menumodel.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/hover_hint.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/window/sidebar_context_menu.hpp"
#include "app/window/sidebar_marks.hpp"
#include "app/window/sidebar_row.hpp"
#include "app/window/sidebar_view.hpp"
#include "app/window/sync_status_footer.hpp"
#include "app/window/window_actions_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/sources/space_editing.hpp"

namespace velmo {
namespace {

// Space editing that answers at once; the sidebar only needs it to exist.
class SidebarSectionEditing final : public SpaceEditing {
public:
    bool offersTemplates() const override { return false; }
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string) override {
        co_return std::vector<SpaceRuleSummary>{};
    }
    asio::awaitable<bool> saveSpace(SpaceEdit) override { co_return true; }
    asio::awaitable<void> addRule(SpaceRuleSummary, std::string) override { co_return; }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate) override {
        co_return std::nullopt;
    }
};

// The sidebar alone in a window, over a scripted inbox with space editing.
class SidebarSpacesTest : public testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .spaceEditing = std::make_shared<SidebarSectionEditing>(),
            .mainExecutor = main.executor(),
        });
        showSpaces({{"w", "Work", Icon::mailAlt, SpaceTint::rose, 4}, {"h", "Home", Icon::label, SpaceTint::none, 0}});
        view = std::make_unique<SidebarView>(model);
        view->setForm({.hasSettings = true, .hasToggle = true});
        view->set_size_request(232, 700);
        hints.setContent(view.get());
        window.set_decorated(false);
        window.set_child(hints);
        // The menu's items name the table's actions, which the application window holds.
        actions = std::make_unique<WindowActionsFixture>(window, model->commands);
        ASSERT_TRUE(presentForInput(window, *view));
    }
    void TearDown() override {
        xdotool("mouseup 1");
        view->contextMenu().close();
        window.unset_child();
        window.destroy();
        hints.setContent(nullptr);
        view.reset();
        actions.reset();
        model.reset();
        main.runUntilNoWork();
    }
    void showSpaces(std::vector<SpaceSummary> spaces, std::vector<AccountSummary> accounts = {}) {
        SidebarSnapshot snapshot;
        snapshot.spaces = std::move(spaces);
        snapshot.accounts = std::move(accounts);
        snapshot.allUnreadCount = 7;
        model->sidebar.set(std::move(snapshot));
    }
    SidebarSpacesSection& spaces() { return view->spaces(); }
    bool isOpen(const InboxTray& tray) const { return model->trays.tray.get() == tray; }
    static bool laidOut(Gtk::Widget& widget) { return iterateMainLoopUntil([&] { return widget.get_width() > 0; }); }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
    Gtk::Window window;
    HoverHintHost hints;
    std::unique_ptr<SidebarView> view;
    std::unique_ptr<WindowActionsFixture> actions;
};

TEST_F(SidebarSpacesTest, TheSectionListsAllTheSpacesAndNewSpaceAsTheModelAllows) {
    EXPECT_EQ(spaces().spokenNames(), (std::vector<std::string>{"All, 7 unread threads", "Work, 4 unread threads",
                                                                "Home", "New space"}));
    EXPECT_EQ(spaces().iconLabel("w"), "Icon of Work: mail alt. Change icon");
    EXPECT_EQ(spaces().nameButton("w")->get_tooltip_text(), "Work");
    EXPECT_TRUE(spaces().row(std::nullopt)->isSelected());

    // Moved spaces keep their rows; the order follows the sidebar.
    SidebarRow* work = spaces().row("w");
    showSpaces({{"h", "Home", Icon::label, SpaceTint::none, 0}, {"w", "Work", Icon::mailAlt, SpaceTint::rose, 1}});
    EXPECT_EQ(spaces().row("w"), work);
    EXPECT_EQ(spaces().spokenNames(),
              (std::vector<std::string>{"All, 7 unread threads", "Home", "Work, 1 unread thread", "New space"}));
    EXPECT_EQ(work->get_prev_sibling(), spaces().row("h"));

    // No spaces: only "New space"; and without editing nothing, gap and all.
    showSpaces({});
    EXPECT_EQ(spaces().spokenNames(), std::vector<std::string>{"New space"});
    EXPECT_EQ(spaces().row("w"), nullptr);
    model->triageModel.spaceEditing = nullptr;
    model->sidebar.edit([](SidebarSnapshot&) {});
    EXPECT_FALSE(view->spacesBlock().get_visible());
}

TEST_F(SidebarSpacesTest, TheIconOpensItsTrayBesideItAndTheNameShowsTheSpace) {
    auto* icon = spaces().iconButton("w");
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(laidOut(*icon));
    const InboxTray iconTray{InboxTray::SpaceIcon{"w"}};
    ASSERT_TRUE(clickCentre(*icon));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return isOpen(iconTray); }));
    EXPECT_EQ(model->query->spaceID, std::nullopt);
    EXPECT_EQ(view->trayAnchor(iconTray), icon);
    ASSERT_TRUE(clickCentre(*icon));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));

    ASSERT_TRUE(clickCentre(*spaces().nameButton("w")));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->query->spaceID == "w"; }));
    EXPECT_TRUE(spaces().row("w")->isSelected());
    EXPECT_FALSE(spaces().row(std::nullopt)->isSelected());
    EXPECT_TRUE(spaces().nameButton("w")->isAccessibleSelected());
    EXPECT_EQ(view->trayAnchor(InboxTray{InboxTray::RemoveSpace{"w"}}), spaces().row("w"));
}

TEST_F(SidebarSpacesTest, NewSpaceClosesItsOwnEditorAndReplacesAnotherSpacesEditor) {
    auto& button = spaces().newSpaceButton();
    ASSERT_TRUE(laidOut(button));
    const InboxTray newEditor{InboxTray::SpaceEditor{}};
    model->triageModel.openSpaceEditor(std::string("w"), SpaceEditorState::Field::name);
    ASSERT_TRUE(isOpen(InboxTray{InboxTray::SpaceEditor{"w"}}));
    EXPECT_EQ(view->trayAnchor(InboxTray{InboxTray::SpaceEditor{"w"}}), spaces().row("w"));
    ASSERT_TRUE(clickCentre(button));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return isOpen(newEditor); }));
    EXPECT_EQ(view->trayAnchor(newEditor), &spaces().newSpaceRow());
    EXPECT_FALSE(spaces().newSpaceRow().isSelected());
    ASSERT_TRUE(clickCentre(button));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
}

TEST_F(SidebarSpacesTest, TheCompactFormShowsOneButtonWithItsHintAndAnchorsTheIconTrayThere) {
    view->setForm({.isCompact = true, .hasSettings = true, .hasToggle = true});
    SidebarLabel* work = spaces().compactButton("w");
    ASSERT_NE(work, nullptr);
    EXPECT_FALSE(spaces().nameButton("w")->get_visible());
    EXPECT_EQ(spaces().hoverHintOf(*work),
              std::make_pair(HoverHintContent{"Work", "4 unread", "Ctrl+1", HorizontalEdge::trailing}, true));
    EXPECT_EQ(spaces().hoverHintOf(*spaces().compactButton(std::nullopt)).first.key, "Ctrl+0");
    EXPECT_EQ(spaces().hoverHintOf(spaces().newSpaceButton()).second, true);
    ASSERT_TRUE(laidOut(*work));
    ASSERT_TRUE(pointAtCentre(*work));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return hints.shown().has_value(); }));
    EXPECT_EQ(hints.shown()->content.detail, "4 unread");

    EXPECT_EQ(view->trayAnchor(InboxTray{InboxTray::SpaceIcon{"w"}}), work);
    ASSERT_TRUE(clickCentre(*work));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->query->spaceID == "w"; }));
    EXPECT_FALSE(model->trays.tray.get());
    // No foot notice and no sync line in the compact form.
    view->setFootNoticeInputs(FootUpdate{true, [] {}}, std::nullopt);
    EXPECT_FALSE(view->footNotice());
}

TEST_F(SidebarSpacesTest, ContextMenusOfferTheModelsItemsWithTheirKeys) {
    SidebarRow& work = *spaces().row("w");
    ASSERT_TRUE(laidOut(work));
    ASSERT_TRUE(pointAtCentre(*spaces().nameButton("w")));
    ASSERT_TRUE(xdotool("click 3"));
    SidebarContextMenu& menu = view->contextMenu();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return menu.isOpen(); }));
    EXPECT_EQ(menu.target(), SidebarMenu::Target::space("w"));

    // Read back from the menu the toolkit draws: titles, accelerators and sections.
    auto drawn = menu.popover().get_menu_model();
    std::vector<std::string> lines;
    std::string removeAction;
    GVariant* removeTarget = nullptr;
    for (int section = 0; section < drawn->get_n_items(); ++section) {
        if (section > 0) lines.emplace_back("|");
        auto items = drawn->get_item_link(section, Gio::MenuModel::Link::SECTION);
        for (int index = 0; index < items->get_n_items(); ++index) {
            gchar* title = nullptr;
            gchar* accel = nullptr;
            g_menu_model_get_item_attribute(items->gobj(), index, G_MENU_ATTRIBUTE_LABEL, "s", &title);
            std::string line = title ? title : "";
            if (g_menu_model_get_item_attribute(items->gobj(), index, "accel", "s", &accel)) line += std::string(" ") + accel;
            if (line == "Remove space") {
                gchar* action = nullptr;
                g_menu_model_get_item_attribute(items->gobj(), index, G_MENU_ATTRIBUTE_ACTION, "s", &action);
                removeAction = action ? action : "";
                g_free(action);
                removeTarget = g_menu_model_get_item_attribute_value(items->gobj(), index, G_MENU_ATTRIBUTE_TARGET, nullptr);
            }
            g_free(title);
            g_free(accel);
            lines.push_back(line);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Open <Control>1", "Rename", "Change icon", "Edit rules", "Move down",
                                               "|", "Remove space"}));

    // The item the toolkit draws runs through the table's action on the real model; the toolkit
    // closes its menu after a click on the item.
    EXPECT_TRUE(gtk_widget_activate_action_variant(GTK_WIDGET(menu.popover().gobj()), removeAction.c_str(), removeTarget));
    if (removeTarget) g_variant_unref(removeTarget);
    EXPECT_TRUE(isOpen(InboxTray{InboxTray::RemoveSpace{"w"}}));
    menu.close();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !menu.isOpen(); }));
    // The closed menu settles where the keyboard goes next (back to its row, or into the tray its
    // item opened) once the toolkit has moved it out of the menu; only then is it moved by hand.
    auto* root = GTK_ROOT(view->get_root()->gobj());
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        GtkWidget* focus = gtk_root_get_focus(root);
        return focus != nullptr && !gtk_widget_is_ancestor(focus, GTK_WIDGET(menu.popover().gobj()));
    }));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }

    // The keyboard opens the focused row's menu; the blank list offers its own.
    ASSERT_TRUE(spaces().nameButton(std::nullopt)->button().grab_focus());
    ASSERT_TRUE(xdotool("key shift+F10"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return menu.isOpen(); }));
    EXPECT_EQ(menu.target(), SidebarMenu::Target::all());
    menu.close();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !menu.isOpen(); }));
    EXPECT_TRUE(menu.open(SidebarMenu::Target::emptySpace(), view->placeList()));
    EXPECT_EQ(menu.lines().size(), 2U);  // "New space", "Show All mail"
    menu.choose(SidebarMenu::Item::newSpace);
    EXPECT_TRUE(isOpen(InboxTray{InboxTray::SpaceEditor{}}));
}

TEST_F(SidebarSpacesTest, TheFootNoticeFadesInActsAndAnchorsWhatsNewWhileItShowsThatLine) {
    EXPECT_FALSE(view->footNoticeRow().get_visible());
    int restarts = 0;
    int toggles = 0;
    view->setFootNoticeInputs(FootUpdate{true, [&] { ++restarts; }},
                              FootWhatsNew{"New in 2.1", true, [&] { ++toggles; }});
    auto& row = view->footNoticeRow();
    EXPECT_TRUE(row.get_visible());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row.get_opacity() >= 1; }));
    EXPECT_EQ(view->footNoticeButton().accessibleLabel(), "Update ready, restart to install");
    ASSERT_TRUE(clickCentre(view->footNoticeButton()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return restarts == 1; }));
    EXPECT_EQ(view->trayAnchor(InboxTray{InboxTray::WhatsNew{}}), &view->footBar());

    view->setFootNoticeInputs(std::nullopt, FootWhatsNew{"New in 2.1", true, [&] { ++toggles; }});
    model->trays.openTray(InboxTray{InboxTray::WhatsNew{}});
    EXPECT_TRUE(row.isSelected());
    EXPECT_EQ(view->trayAnchor(InboxTray{InboxTray::WhatsNew{}}), &row);
    ASSERT_TRUE(clickCentre(view->footNoticeButton()));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return toggles == 1; }));

    view->setFootNoticeInputs(std::nullopt, std::nullopt);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !row.get_visible(); }));
    EXPECT_EQ(view->trayAnchor(InboxTray{InboxTray::WhatsNew{}}), &view->footBar());
}

TEST_F(SidebarSpacesTest, TheSyncLineTakesNoRoomWithoutALineAndWrapsALongOne) {
    SyncStatusFooter& footer = view->syncStatusFooter();
    EXPECT_FALSE(footer.get_visible());
    showSpaces({}, {listedAccount("a", "a@example.com")});
    EXPECT_EQ(footer.line(), "Up to date");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return footer.get_visible() && footer.get_width() > 0; }));
    const int oneLine = footer.get_height();

    AccountSummary stuck = listedAccount("a", "someone.with.a.rather.long.address@example.com");
    stuck.syncState = AccountSyncState::needsReauth;
    showSpaces({}, {stuck});
    ASSERT_TRUE(footer.line().has_value());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return footer.get_height() > oneLine; }));
    EXPECT_GT(footer.get_layout()->get_line_count(), 1);
    EXPECT_LE(footer.get_width(), view->get_width());
}

}  // namespace
}  // namespace velmo
