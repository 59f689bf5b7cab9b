#include "app/reading/thread_toolbar_view.hpp"

#include <giomm/simpleactiongroup.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/window/window_commands.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

using Action = ThreadPaneAction;

ThreadSummary toolbarThread(std::string id) {
    ThreadSummary made;
    made.id = {"a", std::move(id)};
    made.subject = "Subject";
    return made;
}

struct ToolbarModels {
    ManualMainExecutor main;
    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<InboxModel> model = InboxModel::make({
        .source = source,
        .calendar = *Calendar::gregorian("UTC"),
        .locale = *Locale::named("en_US"),
        .mainExecutor = main.executor(),
    });

    ~ToolbarModels() {
        model.reset();
        main.runUntilNoWork();
    }
    // Three threads listed, the middle one open.
    void openMiddle() {
        model->sections.set({{ThreadSection::ID::stack(StackKind::mustSee), "Stack",
                              ThreadSlice({toolbarThread("t1"), toolbarThread("t2"), toolbarThread("t3")})}});
        model->rebuildLayout();
        model->selectRow(*model->layout->rowOfThread(1, 0), true);
    }
};

class ThreadToolbarViewTest : public testing::Test {
protected:
    void TearDown() override {
        window.unset_child();
        window.destroy();
        view.reset();
    }
    ThreadToolbarView& present() {
        // The buttons name the window's actions of the command table, as the application window
        // holds them.
        commands.follow(&models.model->commands);
        auto actions = Gio::SimpleActionGroup::create();
        for (const auto& action : commands.windowActions()) actions->add_action(action);
        window.insert_action_group("win", actions);
        view = std::make_unique<ThreadToolbarView>(models.model, models.model->threadPane);
        window.set_default_size(900, 200);
        // At the top of a taller window, as above the thread: the bar takes its own height.
        view->set_valign(Gtk::Align::START);
        window.set_child(*view);
        window.present();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return view->get_width() > 0; }));
        return *view;
    }
    std::vector<Action> shownActions() const {
        std::vector<Action> actions;
        for (auto* button : view->buttons()) actions.push_back(button->item().action);
        return actions;
    }

    GtkStarted gtk;
    ToolbarModels models;
    WindowCommands commands;
    Gtk::Window window;
    std::unique_ptr<ThreadToolbarView> view;
};

TEST_F(ThreadToolbarViewTest, WithoutAThreadTheBarKeepsItsHeightAndShowsNoButtons) {
    auto& bar = present();
    EXPECT_EQ(bar.get_height(), ThreadToolbarView::kHeight);
    EXPECT_TRUE(bar.buttons().empty());
    EXPECT_EQ(bar.content().get_first_child(), nullptr);
}

TEST_F(ThreadToolbarViewTest, ShowsEveryButtonDisablingWhatCannotRunAndTheToDoOnlyWhenAvailable) {
    models.openMiddle();
    models.model->threadPane->hostActions.set({Action::archive, Action::reply});
    auto& bar = present();
    EXPECT_EQ(bar.get_height(), ThreadToolbarView::kHeight);
    EXPECT_EQ(shownActions(), (std::vector<Action>{Action::archive, Action::trash, Action::toggleRead, Action::snooze,
                                                   Action::addToSpace, Action::reply, Action::replyAll, Action::forward,
                                                   Action::previous, Action::next, Action::expand}));
    // The divider stands between the triage and the reply groups.
    EXPECT_EQ(bar.divider().get_prev_sibling(), bar.button(Action::addToSpace));
    EXPECT_EQ(bar.divider().get_next_sibling(), bar.button(Action::reply));
    EXPECT_TRUE(bar.button(Action::archive)->button().get_sensitive());
    auto* trash = bar.button(Action::trash);
    EXPECT_FALSE(trash->button().get_sensitive());
    EXPECT_EQ(trash->hintLabel(), (InlineHintLabel{"Trash", std::string("Delete"), std::string("Not available yet")}));
    EXPECT_EQ(bar.button(Action::replyAll)->hintLabel().key, "Shift+R");
    EXPECT_EQ(bar.button(Action::archive)->hintLabel().note, std::nullopt);

    models.model->threadPane->hostActions.set({Action::archive, Action::todo});
    ASSERT_NE(bar.button(Action::todo), nullptr);
    EXPECT_EQ(shownActions()[4], Action::todo);
    EXPECT_FALSE(bar.button(Action::reply)->button().get_sensitive());
}

TEST_F(ThreadToolbarViewTest, SnoozedAndTheActiveLookFollowTheThreadsSnoozeTime) {
    models.openMiddle();
    models.model->threadPane->hostActions.set({Action::snooze});
    auto& bar = present();
    EXPECT_EQ(bar.button(Action::snooze)->item().label, "Snooze");
    EXPECT_FALSE(bar.button(Action::snooze)->item().isActive);
    auto snoozed = *models.model->threadPane->thread.get();
    snoozed.snoozedUntil = ThreadSummary::Date(std::chrono::hours(1));
    models.model->threadPane->thread.set(snoozed);
    EXPECT_EQ(bar.button(Action::snooze)->item().label, "Snoozed");
    const auto& style = std::get<IconButtonStyle>(bar.button(Action::snooze)->button().style());
    EXPECT_TRUE(style.isActive);
    EXPECT_EQ(style.size, 20);
    EXPECT_EQ(style.side, 28);
}

TEST_F(ThreadToolbarViewTest, PreviousAndNextMoveTheListSelectionAndOtherButtonsGoToThePane) {
    models.openMiddle();
    auto& bar = present();
    const auto selected = [&] { return models.model->layout->thread(*models.model->selectedRow.get())->id.threadID; };
    g_signal_emit_by_name(bar.button(Action::next)->button().button().gobj(), "clicked");
    EXPECT_EQ(selected(), "t3");
    g_signal_emit_by_name(bar.button(Action::previous)->button().button().gobj(), "clicked");
    g_signal_emit_by_name(bar.button(Action::previous)->button().button().gobj(), "clicked");
    EXPECT_EQ(selected(), "t1");

    // The reply buttons run the table's commands, which hand them to the pane.
    std::vector<Action> performed;
    models.model->threadPane->hostActions.set({Action::archive, Action::reply});
    models.model->threadPane->performHostAction = [&](Action action) { performed.push_back(action); };
    g_signal_emit_by_name(bar.button(Action::reply)->button().button().gobj(), "clicked");
    EXPECT_EQ(performed, std::vector<Action>{Action::reply});
    // Without thread actions the table cannot archive, so neither can the button its item enables;
    // it still looks and reads as the item says, and its hint still shows.
    auto* archive = bar.button(Action::archive);
    EXPECT_FALSE(archive->button().button().is_sensitive());
    EXPECT_TRUE(archive->button().is_sensitive());
    g_signal_emit_by_name(archive->button().button().gobj(), "clicked");
    EXPECT_EQ(performed, std::vector<Action>{Action::reply});
    // An action nobody performs asks the pane for its hint, which the button then shows forced.
    models.model->threadPane->hint(Action::forward);
    EXPECT_TRUE(bar.button(Action::forward)->hint().isShown());
    EXPECT_FALSE(bar.button(Action::reply)->hint().isShown());
    models.model->threadPane->clearHint();
    EXPECT_FALSE(bar.button(Action::forward)->hint().isShown());
}

// A tray keeps the reply keys from the thread behind it, not the toolbar's buttons: each runs while
// the pane can answer the thread, and stays off for an action the pane does not offer.
TEST_F(ThreadToolbarViewTest, UnderAnOpenTrayTheReplyButtonsStillRunWhatThePaneOffers) {
    models.openMiddle();
    std::vector<Action> performed;
    models.model->threadPane->hostActions.set({Action::reply, Action::replyAll});
    models.model->threadPane->performHostAction = [&](Action action) { performed.push_back(action); };
    auto& bar = present();
    models.model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    for (const Action action : {Action::reply, Action::replyAll}) {
        Gtk::Button& button = bar.button(action)->button().button();
        EXPECT_TRUE(button.is_sensitive());
        g_signal_emit_by_name(button.gobj(), "clicked");
    }
    EXPECT_EQ(performed, (std::vector<Action>{Action::reply, Action::replyAll}));
    Gtk::Button& forward = bar.button(Action::forward)->button().button();
    EXPECT_FALSE(forward.is_sensitive());
    g_signal_emit_by_name(forward.gobj(), "clicked");
    EXPECT_EQ(performed.size(), 2u);
}

TEST_F(ThreadToolbarViewTest, ALargerInsetNarrowsTheColumnAndWidensThePadding) {
    models.openMiddle();
    auto& bar = present();
    window.set_default_size(1200, 200);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return bar.get_width() >= 1100; }));
    const auto column = [&] {
        graphene_rect_t bounds;
        EXPECT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(const_cast<Gtk::Box&>(bar.content()).gobj()),
                                              GTK_WIDGET(bar.gobj()), &bounds));
        return bounds;
    };
    EXPECT_EQ(column().size.width, 696);
    EXPECT_EQ(column().origin.x, (bar.get_width() - 696 - 52) / 2 + 24);
    bar.setInset(40);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return column().size.width == 616; }));
    EXPECT_EQ(column().origin.x, (bar.get_width() - 616 - 52 - 80) / 2 + 64);
}

TEST(ThreadToolbarViewAccessibility, IsOneGroupWhoseButtonsSayTheirKeys) {
    expectInAccessibleProcess([] {
        ToolbarModels models;
        models.openMiddle();
        models.model->threadPane->hostActions.set({Action::archive});
        bool held = true;
        {
            ThreadToolbarView bar(models.model, models.model->threadPane);
            auto* group = GTK_ACCESSIBLE(bar.gobj());
            held = held && gtk_test_accessible_has_role(group, GTK_ACCESSIBLE_ROLE_GROUP);
            held = held && gtk_test_accessible_check_property(group, GTK_ACCESSIBLE_PROPERTY_LABEL, "Thread actions") == nullptr;
            auto* archive = GTK_ACCESSIBLE(bar.button(Action::archive)->button().button().gobj());
            held = held && gtk_test_accessible_check_property(archive, GTK_ACCESSIBLE_PROPERTY_LABEL, "Archive") == nullptr;
            held = held && gtk_test_accessible_check_property(archive, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Key A") == nullptr;
            auto* trash = GTK_ACCESSIBLE(bar.button(Action::trash)->button().button().gobj());
            held = held && gtk_test_accessible_check_property(trash, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Trash, not available yet") == nullptr;
            held = held && gtk_test_accessible_check_property(trash, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Key Delete") == nullptr;
            auto* replyAll = GTK_ACCESSIBLE(bar.button(Action::replyAll)->button().button().gobj());
            held = held && gtk_test_accessible_check_property(replyAll, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                              "Key Shift R") == nullptr;
        }
        return held;
    });
}

}  // namespace
}  // namespace velmo
