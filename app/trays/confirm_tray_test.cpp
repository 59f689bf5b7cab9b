/*
 * Checks the remove-space panel against a real InboxModel. The fixture opens a remove-space tray
 * in the model and builds the matching panel beside it, then the tests press the panel's buttons
 * or send the model commands, and read the result from the model and from the ids the source was
 * asked to delete. Removal is asynchronous, so its results are asserted after the manual executor
 * has run. The tests outside the fixture check the accessible role, name and modal state, and fold
 * their findings into one bool for expectInAccessibleProcess.
 */
#include "app/trays/confirm_tray.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/tray_host.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/window/main_window.hpp"
#include "app/window/window_columns_view.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

// Keeps the spaces the model asks it to delete.
class RemovalRecordingSource final : public ScriptedInboxSource {
public:
    // An awaitable's body starts when it is awaited, so an id appears in `removals` once the
    // model's work has run, not at the moment of the click. It finishes without an exception,
    // which the model sees as a successful removal.
    asio::awaitable<void> removeSpace(std::string spaceID) override {
        removals.push_back(std::move(spaceID));
        co_return;
    }
    std::vector<std::string> removals;
};

// The calendar and locale are fixed so that results don't depend on the machine. Only the spaces
// of the model's current sidebar are replaced. "w" has a short name and "h" one too long for a
// line, which gives the layout test two heights to compare.
std::shared_ptr<InboxModel> modelWithSpaces(ManualMainExecutor& main, const std::shared_ptr<InboxSource>& source) {
    auto model = InboxModel::make({
        .source = source,
        .calendar = *Calendar::gregorian("UTC"),
        .locale = *Locale::named("en_US"),
        .mainExecutor = main.executor(),
    });
    SidebarSnapshot sidebar = model->sidebar.get();
    sidebar.spaces = {{"w", "Work", Icon::label, SpaceTint::none, 0},
                      {"h", "A space whose long name runs on well past the width of one line", Icon::label,
                       SpaceTint::none, 0}};
    model->applySidebarSnapshot(std::move(sidebar));
    return model;
}

// Looks at the direct children of the view's hosts only, and gives null when none of them is a
// TrayHost.
TrayHost* trayHostOf(MainWindow& view) {
    for (Gtk::Widget* child = view.hosts()->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (auto* host = dynamic_cast<TrayHost*>(child)) return host;
    }
    return nullptr;
}

// GTK's check returns null when the property matches and otherwise a newly allocated description
// of the actual value, which the caller frees. The expected value travels as a variadic pointer,
// so this helper suits string properties only.
bool confirmPropertyHolds(GtkAccessible* node, GtkAccessibleProperty property, const char* value) {
    char* wrong = gtk_test_accessible_check_property(node, property, value);
    const bool held = wrong == nullptr;
    g_free(wrong);
    return held;
}

// The modal property is a boolean, which has to be passed as an int, so it is checked here
// directly and not through confirmPropertyHolds.
bool isModalDialog(Gtk::Widget& widget, const char* label) {
    auto* node = GTK_ACCESSIBLE(widget.gobj());
    char* notModal = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE);
    const bool modal = notModal == nullptr;
    g_free(notModal);
    return gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_DIALOG) && modal &&
           confirmPropertyHolds(node, GTK_ACCESSIBLE_PROPERTY_LABEL, label);
}

class ConfirmTrayTest : public testing::Test {
protected:
    // The panel goes before the model, and the executor is drained last, while it still exists, so
    // that work left queued by either is not carried past the test.
    void TearDown() override {
        tray.reset();
        model.reset();
        main.runUntilNoWork();
    }
    // No host is involved: the model's open tray and the panel are set up separately, and
    // confirming works only while the two agree. A second call replaces the earlier panel.
    void openRemoval(const std::string& spaceID) {
        model->trays.openTray(InboxTray{InboxTray::RemoveSpace{spaceID}});
        tray = std::make_unique<RemoveSpaceTray>(model, spaceID);
    }
    // What a click on a button does.
    static void press(ControlButton& button) { g_signal_emit_by_name(button.button().button().gobj(), "clicked"); }

    // Members are built in this order and destroyed in reverse: the toolkit comes before any
    // widget, and `main` and `source` before the model whose initialiser uses them.
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<RemovalRecordingSource> source = std::make_shared<RemovalRecordingSource>();
    std::shared_ptr<InboxModel> model = modelWithSpaces(main, source);
    std::unique_ptr<RemoveSpaceTray> tray;
};

TEST_F(ConfirmTrayTest, TheQuestionNamesTheSpaceAndTheKeyCapsShowTheKeysTheModelTakes) {
    openRemoval("w");
    EXPECT_EQ(tray->titleLabel().get_text(), "Remove Work?");
    EXPECT_EQ(tray->texts().confirmTitle, "Remove space");
    EXPECT_EQ(tray->cancelButton().title().title(), "Cancel");
    EXPECT_EQ(tray->cancelButton().title().keyHint()->key(), "Esc");
    EXPECT_EQ(tray->confirmButton().title().keyHint()->key(), "Enter");
    // No space has this id, so the model has no name to give and the question falls back to "this
    // space".
    openRemoval("gone");
    EXPECT_EQ(tray->titleLabel().get_text(), "Remove this space?");
}

TEST_F(ConfirmTrayTest, CancelClosesAndConfirmRemovesOnlyWhileItsTrayIsStillOpen) {
    openRemoval("w");
    press(tray->cancelButton());
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_TRUE(model->sidebarItems.hasSpace("w"));

    // Another tray took its place: the stale panel's confirmation does nothing.
    openRemoval("w");
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    press(tray->confirmButton());
    // The snooze tray must also stay open: a stale confirmation may neither remove the space nor
    // close the tray that replaced its own.
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    EXPECT_TRUE(model->sidebarItems.hasSpace("w"));

    // Removing the space in view shows all mail.
    model->showPlace(Place::space("w"));
    openRemoval("w");
    press(tray->confirmButton());
    // Confirming only starts the removal; the source records it when the executor runs.
    main.runUntilIdle();
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_FALSE(model->sidebarItems.hasSpace("w"));
    EXPECT_EQ(model->query->spaceID, std::nullopt);
    // The list covers the whole test, so its single entry also shows that the cancelled and the
    // stale attempts never reached the source.
    EXPECT_EQ(source->removals, std::vector<std::string>{"w"});
}

TEST_F(ConfirmTrayTest, ReturnAndEscapeReachTheTrayThroughTheModel) {
    openRemoval("h");
    model->perform(InboxCommand::close);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    openRemoval("h");
    // A command that doesn't answer the question must leave the space alone; `open` then confirms
    // it, as Enter would.
    model->perform(InboxCommand::selectNext);
    EXPECT_TRUE(model->sidebarItems.hasSpace("h"));
    model->perform(InboxCommand::open);
    main.runUntilIdle();
    EXPECT_FALSE(model->sidebarItems.hasSpace("h"));
    EXPECT_EQ(source->removals, std::vector<std::string>{"h"});
}

TEST_F(ConfirmTrayTest, ALongQuestionWrapsInsideTheFixedWidthWithTheButtonsAtTheTrailingEdge) {
    openRemoval("w");
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    tray->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    // Measured through the public calls, without a window: the short question and the long one
    // must give the same width.
    EXPECT_EQ(natural, 320);
    tray->measure(Gtk::Orientation::VERTICAL, 320, minimum, natural, ignored, ignored);
    const int shortHeight = natural;

    openRemoval("h");
    tray->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    EXPECT_EQ(natural, 320);
    tray->measure(Gtk::Orientation::VERTICAL, 320, minimum, natural, ignored, ignored);
    // With the width held at 320, the longer name can only add lines, so the panel grows in
    // height.
    EXPECT_GT(natural, shortHeight);
    // Nothing lays the panel out here, so it is allocated by hand before bounds can be computed.
    // The confirm button must then end at 320 - 16 = 304 across, and 16 above the bottom.
    tray->size_allocate(Gtk::Allocation(0, 0, 320, natural), -1);
    graphene_rect_t confirm;
    ASSERT_TRUE(gtk_widget_compute_bounds(tray->confirmButton().gobj(), tray->gobj(), &confirm));
    EXPECT_EQ(std::lround(confirm.origin.x + confirm.size.width), 320 - 16);
    EXPECT_EQ(std::lround(confirm.origin.y + confirm.size.height), natural - 16);
}

TEST(ConfirmTrayAccessibility, ThePanelsAreModalDialogsLabelledEvenWhenTheLabelIsEmpty) {
    expectInAccessibleProcess([] {
        // Each check is joined with `held &&`, so the first failure skips the later ones and
        // becomes the result.
        bool held = true;
        ConfirmTray confirm("Delete “Receipts”?", "Its mail keeps its other labels.", "Delete label", [] {}, [] {});
        held = held && isModalDialog(confirm, "Delete label");
        auto panel = trayPanel(std::make_unique<Gtk::Box>(), "");
        held = held && isModalDialog(*panel, "");
        // A label that reads like a key of a translation table is used as it stands.
        auto keyed = trayPanel(std::make_unique<Gtk::Box>(), "tray.snooze.title", 392);
        held = held && isModalDialog(*keyed, "tray.snooze.title");
        return held;
    });
}

TEST(ConfirmTrayAtspi, TheRemoveSpaceTrayOnTheMainWindowIsAModalDialogWithItsTwoButtons) {
    expectInAccessibleProcess(
        [] {
            ManualMainExecutor main;
            auto model = modelWithSpaces(main, std::make_shared<ScriptedInboxSource>());
            bool held = false;
            {
                // This scope ends the view and its window before the model is released and the
                // executor drained below.
                MainWindow view;
                view.show({0, model, nullptr, nullptr});
                Gtk::Window window;
                window.set_title("Velmo");
                window.set_decorated(false);
                window.set_default_size(1280, 800);
                window.set_child(view);
                window.present();
                // The sidebar stands in for the space's row that opens the tray.
                trayTrigger(view.columns()->sidebarColumn(), InboxTray{InboxTray::RemoveSpace{"w"}});
                model->trays.openTray(InboxTray{InboxTray::RemoveSpace{"w"}});
                TrayHost* host = trayHostOf(view);
                // The panel reaches the window through the host's reaction to the model, so the
                // main loop runs until the tray shows; without a host or a shown tray the test
                // fails here.
                if (host == nullptr || !iterateMainLoopUntil([&] { return host->isShowingTray(); })) return false;
                const std::string tree = readOwnAccessibility("tree");
                const std::string states = readOwnAccessibility("states", {"dialog", "Remove space"});
                std::cerr << tree << states;
                // The tabs make role and name match as whole neighbouring fields, so "Remove
                // space" as a dialog is told apart from the button of the same name. The space put
                // before `states` lets "modal" match even as the first word.
                held = tree.find("\tdialog\tRemove space\t") != std::string::npos &&
                       tree.find("\tpush button\tCancel\t") != std::string::npos &&
                       tree.find("\tpush button\tRemove space\t") != std::string::npos &&
                       (" " + states).find(" modal") != std::string::npos;
                // The view lives on the stack, so it is taken out of the window before the window
                // is destroyed.
                window.unset_child();
                window.destroy();
            }
            model.reset();
            main.runUntilNoWork();
            return held;
        },
        "atspi");
}

}  // namespace
}  // namespace velmo
