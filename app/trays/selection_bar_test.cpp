#include "app/trays/selection_bar.hpp"

#include <gtest/gtest.h>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/snapshot.h>

#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/trays/keyed_bar_button.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/trays/triage_bar_fixture.hpp"
#include "app/window/window_commands.hpp"
#include "ui/trays/triage_bar_look.hpp"

namespace velmo {
namespace {

class SelectionBarTest : public TriageBarFixture {
protected:
    static void press(KeyedBarButton& button) { g_signal_emit_by_name(button.button().button().gobj(), "clicked"); }
    // The window's actions of the command table, held by the bar's window as the application
    // window holds them, so the buttons' actions reach the model's commands.
    void holdWindowActions(Gtk::Widget& bar) {
        commands.follow(&model->commands);
        auto group = Gio::SimpleActionGroup::create();
        for (const auto& action : commands.windowActions()) group->add_action(action);
        window.insert_action_group("win", group);
        window.set_child(bar);
    }
    static std::vector<std::string> buttons(SelectionBar& bar) {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < bar.buttonCount(); ++i) {
            shown.push_back(bar.button(i).title() + "|" + bar.button(i).keyHint().key());
        }
        return shown;
    }

    WindowCommands commands;
};

TEST_F(SelectionBarTest, ShowsTheWideRowWhereItFitsAndTheCountAloneWhereItDoesNot) {
    select({"t0", "t1", "t2"});
    TriageBarValues values(*model);
    SelectionBar bar(values.selectionBar());
    EXPECT_EQ(buttons(bar), (std::vector<std::string>{"Archive|A", "Snooze|S", "Space|space", "Unread|U"}));
    EXPECT_LT(bar.rowWidth(false), bar.rowWidth(true));

    present(bar, bar.rowWidth(true) + 40);
    EXPECT_TRUE(bar.showsWide());
    EXPECT_EQ(bar.shownCount(), "3 selected");
    EXPECT_EQ(bar.get_height(), 36);

    // One point short of the wide row: the count stands alone.
    window.set_default_size(bar.rowWidth(true) - 1, 200);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !bar.showsWide(); }));
    EXPECT_EQ(bar.shownCount(), "3");
    EXPECT_EQ(bar.countNumber().get_text(), "3");
}

TEST_F(SelectionBarTest, OneTargetShowsNoCountAndTheTitlesFollowTheTargets) {
    select({"t0"});
    TriageBarValues values(*model);
    SelectionBar bar(values.selectionBar());
    EXPECT_FALSE(bar.countNumber().get_visible());
    EXPECT_EQ(bar.shownCount(), "");
    EXPECT_EQ(bar.rowWidth(true), bar.rowWidth(false));
    EXPECT_EQ(bar.button(3).title(), "Unread");
    select({"t2", "t3"});
    EXPECT_EQ(bar.button(3).title(), "Read");
    EXPECT_TRUE(bar.countNumber().get_visible());
    EXPECT_EQ(bar.shownCount(), "2 selected");
}

TEST_F(SelectionBarTest, SpaceNeedsASpaceOrAWayToMakeOne) {
    select({"t0", "t1"});
    TriageBarValues values(*model);
    SelectionBar bar(values.selectionBar());
    holdWindowActions(bar);
    KeyedBarButton& space = bar.button(2);
    EXPECT_FALSE(space.button().get_sensitive());
    press(space);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);

    model->sidebar.edit([](SidebarSnapshot& sidebar) { sidebar.spaces.push_back(SpaceSummary{.id = "s1", .name = "Work"}); });
    EXPECT_TRUE(space.button().get_sensitive());
    press(space);
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Space{}});
    // The other buttons are never disabled by the bar.
    for (const std::size_t other : {0u, 1u, 3u}) EXPECT_TRUE(bar.button(other).button().get_sensitive());
}

TEST_F(SelectionBarTest, SnoozeTogglesItsTrayAnchoredAtTheButton) {
    select({"t0", "t1"});
    TriageBarValues values(*model);
    SelectionBar bar(values.selectionBar());
    holdWindowActions(bar);
    const InboxTray snooze{InboxTray::Snooze{}};
    const auto anchors = collectTrayAnchors(bar);
    ASSERT_TRUE(anchors.triggers.contains(snooze));
    EXPECT_EQ(anchors.triggers.at(snooze), static_cast<Gtk::Widget*>(&bar.button(1).button()));
    EXPECT_EQ(anchors.triggers.at(InboxTray{InboxTray::Space{}}), static_cast<Gtk::Widget*>(&bar.button(2).button()));

    press(bar.button(1));
    EXPECT_EQ(model->trays.tray.get(), snooze);
    press(bar.button(1));
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
}

TEST_F(SelectionBarTest, ArchiveAndReadActOnTheTargetsThroughTheModel) {
    select({"t2", "t3"});
    TriageBarValues values(*model);
    SelectionBar bar(values.selectionBar());
    holdWindowActions(bar);
    press(bar.button(3));  // one of them is unread
    press(bar.button(0));
    main.runUntilIdle();
    ASSERT_EQ(actions->calls.size(), 2u);
    EXPECT_EQ(actions->calls[0].action, ThreadAction::markRead());
    EXPECT_EQ(actions->calls[1].action, ThreadAction::archive());
    EXPECT_EQ(actions->calls[1].threads, (std::vector<ThreadID>{{"a", "t2"}, {"a", "t3"}}));
}

// The capsule floats over the list, which every triage step repaints: on the software renderer its
// shadow comes from a kept image, not a shadow the renderer would blur again on each frame.
TEST_F(SelectionBarTest, OnTheSoftwareRendererTheCapsulesShadowIsAKeptImage) {
    select({"t0", "t1"});
    TriageBarValues values(*model);
    SelectionBar bar(values.selectionBar());
    present(bar, bar.rowWidth(true) + 40);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return bar.get_mapped() && bar.get_width() > 0; }));
    if (!GSK_IS_CAIRO_RENDERER(gtk_native_get_renderer(GTK_NATIVE(window.gobj())))) {
        GTEST_SKIP() << "the images are for the software renderer only";
    }
    auto snapshot = Gtk::Snapshot::create();
    gtk_widget_snapshot_child(GTK_WIDGET(window.gobj()), GTK_WIDGET(bar.gobj()), snapshot->gobj());
    GskRenderNode* drawn = gtk_snapshot_to_node(snapshot->gobj());
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(renderNodes(drawn, GSK_OUTSET_SHADOW_NODE).empty());
    EXPECT_FALSE(renderNodes(drawn, GSK_CAIRO_NODE).empty());
    gsk_render_node_unref(drawn);
}

class SelectionBarAccessibility : public TriageBarFixture {};

TEST_F(SelectionBarAccessibility, IsOneGroupNamedForItsThreadsWithKeyedButtons) {
    expectInAccessibleProcess([this] {
        const auto has = [](Gtk::Widget& widget, GtkAccessibleProperty property, const char* text) {
            return gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()), property, text) == nullptr;
        };
        select({"t0", "t1", "t2"});
        TriageBarValues values(*model);
        SelectionBar three(values.selectionBar());
        bool held = gtk_test_accessible_has_role(GTK_ACCESSIBLE(three.gobj()), GTK_ACCESSIBLE_ROLE_GROUP);
        held = held && has(three, GTK_ACCESSIBLE_PROPERTY_LABEL, "Actions for 3 threads");
        held = held && has(three.countNumber(), GTK_ACCESSIBLE_PROPERTY_LABEL, "3 selected");
        held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(three.countSuffix().gobj()),
                                                     GTK_ACCESSIBLE_STATE_HIDDEN);
        const char* hints[] = {"Key A", "Key S", "Key space", "Key U"};
        for (std::size_t i = 0; i < three.buttonCount(); ++i) {
            Gtk::Widget& button = three.button(i).button().button();
            const std::string spoken = three.button(i).title() + ", 3 threads";
            held = held && has(button, GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str());
            held = held && has(button, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, hints[i]);
        }
        select({"t4"});
        held = held && has(three, GTK_ACCESSIBLE_PROPERTY_LABEL, "Actions for the selected thread");
        return held;
    });
}

}  // namespace
}  // namespace velmo
