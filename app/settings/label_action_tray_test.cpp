/*
 * Drives the label trays the way a user meets them, and checks what they show and what they ask
 * Gmail to do. A test delivers a label list through the scripted source, opens a step on the
 * labels model, then takes the tray drawn by the settings window's host. Presses and typing go
 * from the widgets to the model, whose change refreshes the tray, and confirmed actions end up in
 * the source's list of actions. Model work runs when the manual executor is drained, while focus
 * and layout need turns of the GTK main loop, so the tests use both kinds of waiting. The last
 * test builds its own models and checks the accessible roles, names and states instead.
 */
#include "app/settings/label_action_tray.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <cstdio>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/switch_control.hpp"
#include "app/settings/labels_window_fixture.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/settings/settings_trays.hpp"
#include "app/settings/settings_view.hpp"
#include "core/actions/label_action_error.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using SettingsTray = SettingsModel::Tray;

// Builds a label of account "1", the one account these tests use. Without the last two arguments
// the label has no inbox stack and no space, so the confirm and rename sentences leave those parts
// out.
LabelOverview trayOverview(std::string id, std::string name, std::int64_t threads,
                           std::optional<Stack> stack = std::nullopt, bool hasSpace = false) {
    return {.accountID = "1", .labelID = std::move(id), .name = std::move(name), .threadCount = threads,
            .inboxStack = stack, .hasSpace = hasSpace};
}

// Emits GTK's clicked signal on the inner button, so the handlers have run when this returns. An
// emitted signal does not ask whether the button is sensitive, which is why the tests check
// get_sensitive separately.
void pressTrayButton(ControlButton& button) { g_signal_emit_by_name(button.button().button().gobj(), "clicked"); }

// The settings window on the accounts section over one account's labels, as the user meets the
// trays: opened from the labels model, drawn by the settings window's tray host at the row.
struct LabelActionTrayTest : LabelsWindowFixture {
    // Built in SetUp once the account exists and destroyed in TearDown, ahead of the window and
    // models the fixture owns.
    std::unique_ptr<SettingsView> view;

    // The work started by open() is drained before the account list is set by hand, and the view
    // is built after that, so it starts with the account in place. The last drain lets the
    // presented window settle before a test delivers labels.
    void SetUp() override {
        settings->open();
        main.runUntilIdle();
        settings->accounts().set({AccountSummary{.id = "1", .email = "ann@example.com"}});
        view = std::make_unique<SettingsView>(settings, SettingsView::Environment{.labels = labels});
        window.set_default_size(900, 800);
        window.set_child(*view);
        window.present();
        main.runUntilIdle();
    }
    // The view goes before the fixture ends the labels' work and the window.
    void TearDown() override {
        labels->stop();
        // The window lets go of the view before the view is destroyed, so it never holds a child
        // that is gone.
        window.unset_child();
        view.reset();
    }

    // Returns with the model's queued work done, so a test can open a tray on the new list at
    // once. A failed ASSERT in here ends only this helper, not the test that called it.
    void deliver(std::vector<LabelOverview> list) {
        ASSERT_TRUE(source->deliver("1", std::move(list)));
        main.runUntilIdle();
    }
    // The label tray the settings window draws, once it is placed at its row.
    LabelActionTray& shownTray() {
        // Waits for two things: the host has an area for the tray, which comes with layout, and
        // the tray it draws is the label one. It turns the GTK main loop because draining the
        // executor alone would not lay out the window.
        EXPECT_TRUE(iterateMainLoopUntil([&] {
            return view->trayHost().trayArea().has_value() &&
                   dynamic_cast<LabelActionTray*>(view->trayHost().trayView()) != nullptr;
        }));
        return *dynamic_cast<LabelActionTray*>(view->trayHost().trayView());
    }
    // The window's keyboard is in the widget (an entry hands it to its text inside).
    bool holdsFocus(Gtk::Widget& widget) {
        // A descendant counts as well as the widget itself, so the same check serves one entry and
        // a whole tray. With no focus in the window the answer is false.
        Gtk::Widget* focus = window.get_focus();
        return focus != nullptr && (focus == &widget || focus->is_ancestor(widget));
    }
    // The open tray is recorded twice, in the labels model and in the settings model, and both
    // must be empty. Nothing is waited for here, so the caller has to drain any action first.
    void expectBothTraysClosed() {
        EXPECT_EQ(labels->labelTray.get(), std::nullopt);
        EXPECT_EQ(settings->tray().get(), std::nullopt);
    }
    // Answers an action as done by echoing its account and label. The title is just the
    // operation's name, as these tests do not read it.
    LabelReceipt receiptFor(const ScriptedGmailLabels::Action& action) {
        return LabelReceipt{.id = "r-" + action.labelID, .accountID = action.accountID, .labelID = action.labelID,
                            .title = action.operation};
    }
};

TEST_F(LabelActionTrayTest, RenameOpensAtTheRowWithTheCursorInTheFieldAndRenamesOnlyToAnotherName) {
    deliver({trayOverview("L1", "Receipts", 12), trayOverview("L2", "Clients", 3, std::nullopt, true)});
    labels->beginRename("1", "L1");
    // The anchor is made of the account and label: beginRename("1", "L1") opens the settings tray
    // at "row/1/L1".
    EXPECT_EQ(settings->tray().get(), SettingsTray::label("row/1/L1"));
    RenameLabelTray* rename = shownTray().renameTray();
    ASSERT_NE(rename, nullptr);
    // The focus arrives in a later turn of the main loop, so it is waited for rather than read at
    // once.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return holdsFocus(rename->field().entry()); }));
    EXPECT_EQ(rename->titleLabel().get_text(), "Rename Receipts in Gmail");
    EXPECT_EQ(rename->detailLabel().get_text(), "Gmail and your other devices show the new name.");
    EXPECT_EQ(rename->field().text(), "Receipts");
    EXPECT_EQ(rename->field().entry().get_placeholder_text(), "Receipts");
    EXPECT_EQ(rename->cancelButton().title().keyHint()->key(), "Esc");
    EXPECT_EQ(rename->renameButton().title().keyHint()->key(), "Enter");
    EXPECT_EQ(view->trayHost().trayArea()->get_width(), 320);

    // The button compares the trimmed draft with the current name, and case counts. "receipts" is
    // therefore another name and enables it, while " Receipts " trims to the same name and does
    // not.
    const struct {
        const char* typed;
        bool canRename;
    } drafts[] = {{"Bills", true}, {"  \n", false}, {"receipts", true}, {" Receipts ", false}};
    for (const auto& draft : drafts) {
        SCOPED_TRACE(draft.typed);
        // Setting the text runs the whole round trip before it returns: the field writes the draft
        // to the model, and the model's change refreshes the tray. The draft keeps its spaces and
        // line break as typed; it is not trimmed on the way.
        rename->field().entry().set_text(draft.typed);
        ASSERT_EQ(shownTray().renameTray(), rename) << "typing keeps the tray, and with it the cursor";
        EXPECT_EQ(std::get<LabelTray::Rename>(labels->labelTray.get()->value).draft, draft.typed);
        EXPECT_EQ(rename->renameButton().get_sensitive(), draft.canRename);
    }

    // Enter with the unchanged name closes both trays and renames nothing.
    rename->field().entry().set_text("Receipts");
    // GtkEntry emits activate for Enter. This path does not go through the Rename button, which is
    // insensitive for the unchanged name.
    g_signal_emit_by_name(rename->field().entry().gobj(), "activate");
    main.runUntilIdle();
    expectBothTraysClosed();
    EXPECT_TRUE(source->actions.empty());

    // A label with a space says the space follows it.
    labels->beginRename("1", "L2");
    EXPECT_EQ(shownTray().renameTray()->detailLabel().get_text(),
              "Gmail and your other devices show the new name. The space follows it.");
}

TEST_F(LabelActionTrayTest, AFailingRenameKeepsTheTextAndShowsTheProblemUntilTheTextChanges) {
    deliver({trayOverview("L1", "Receipts", 12), trayOverview("L2", "Bills", 3)});
    // The source refuses each action by throwing, as if Gmail already had a label called Bills.
    source->answersActions = [](const ScriptedGmailLabels::Action&) -> LabelReceipt {
        throw LabelActionError::nameTaken("Bills");
    };
    labels->beginRename("1", "L1");
    RenameLabelTray* rename = shownTray().renameTray();
    ASSERT_NE(rename, nullptr);
    EXPECT_FALSE(rename->problemLabel().get_visible());
    rename->field().entry().set_text("bills");
    pressTrayButton(rename->renameButton());
    main.runUntilIdle();
    ASSERT_EQ(source->actions.size(), 1u);
    // The typed "bills" goes out unchanged, while the message below says "Bills": that name comes
    // from the error, not from the field.
    EXPECT_EQ(source->actions[0].argument, "bills");
    // The same tray must survive the failure. A new one would lose the typed text's cursor and
    // leave this pointer stale.
    ASSERT_EQ(shownTray().renameTray(), rename);
    EXPECT_TRUE(rename->problemLabel().get_visible());
    EXPECT_EQ(rename->problemLabel().get_text(), "Bills is taken. Merge into it instead.");
    EXPECT_EQ(rename->field().text(), "bills");
    EXPECT_EQ(settings->tray().get(), SettingsTray::label("row/1/L1"));

    // The problem belongs to the refused text, so the first change of the draft hides it, without
    // another request.
    rename->field().entry().set_text("bills 2");
    EXPECT_FALSE(rename->problemLabel().get_visible());
    EXPECT_EQ(rename->field().text(), "bills 2");
}

TEST_F(LabelActionTrayTest, ASuccessfulActionClosesBothTraysAndLeavesTheNextClickToTheWindow) {
    deliver({trayOverview("L1", "Receipts", 12)});
    // Without an answer set here the rename would have no receipt to close on; the receipt is what
    // counts as success.
    source->answersActions = [this](const ScriptedGmailLabels::Action& action) { return receiptFor(action); };
    labels->beginRename("1", "L1");
    RenameLabelTray* rename = shownTray().renameTray();
    ASSERT_NE(rename, nullptr);
    rename->field().entry().set_text("Bills");
    pressTrayButton(rename->renameButton());
    main.runUntilIdle();
    ASSERT_EQ(source->actions.size(), 1u);
    EXPECT_EQ(source->actions[0].operation, "renameLabel");
    expectBothTraysClosed();
    // The host may need some turns of the main loop to stop catching the pointer after the tray
    // closes, so this waits for it.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !view->trayHost().catchesPointer(); }));
}

TEST_F(LabelActionTrayTest, TheMergeListShowsSixRowsAtMostAndChooseWaitsForAHighlight) {
    // A row is 36 high and the list stops growing at six: one row gives 36, six give 6 * 36 = 216,
    // and twenty stay at 216 and scroll.
    const struct {
        int others;
        int height;
    } lists[] = {{1, 36}, {6, 216}, {20, 216}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.others);
        // The label being merged has the most threads, so it would lead the list if it were
        // offered as its own target. The row count below shows that it is left out.
        std::vector<LabelOverview> overviews{trayOverview("L0", "Receipts", 1000)};
        for (int i = 1; i <= list.others; ++i) {
            // The counts fall as i grows, so the order by threads is also T1, T2, T3 and row n
            // holds T(n + 1).
            overviews.push_back(trayOverview("T" + std::to_string(i), "Target " + std::to_string(i), 100 - i));
        }
        deliver(overviews);
        labels->beginMerge("1", "L0");
        MergeTargetTray* choosing = shownTray().mergeTargetTray();
        ASSERT_NE(choosing, nullptr);
        ASSERT_EQ(choosing->rows().size(), static_cast<std::size_t>(list.others));
        // The height is known only after layout, so it is waited for; the message prints the last
        // height if it never fits.
        EXPECT_TRUE(iterateMainLoopUntil([&] { return choosing->list().get_height() == list.height; }))
            << choosing->list().get_height();
        EXPECT_EQ(choosing->titleLabel().get_text(), "Merge Receipts into");
        EXPECT_EQ(choosing->detailLabel().get_text(), "Choose the label that takes its threads.");
        // The first row is T1, with 100 - 1 = 99 threads.
        EXPECT_EQ(choosing->rows()[0].count->get_text(), "99 threads");
        // Closing the trays here lets the next round deliver its list and open a merge from a
        // clean start.
        pressTrayButton(choosing->cancelButton());
        expectBothTraysClosed();
    }

    // Twenty rows scroll, the least that shows the highlight.
    labels->beginMerge("1", "L0");
    MergeTargetTray* choosing = shownTray().mergeTargetTray();
    ASSERT_NE(choosing, nullptr);
    // All twenty rows must be laid out, 20 * 36 = 720, before the highlight moves. Until then the
    // adjustment's range is too short to scroll to the right place.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return choosing->list().get_vadjustment()->get_upper() >= 720; }));
    // The merge opens with row 0 highlighted, so twelve steps down reach row 12.
    for (int i = 0; i < 12; ++i) labels->moveMergeHighlight(1);
    EXPECT_TRUE(choosing->rows()[12].button->style() ==
                ButtonStyle(RowButtonStyle{.isSelected = true, .radius = 8, .hugsLabel = true}));
    // Row 12 ends at 13 * 36 = 468. Scrolling just far enough puts that edge at the bottom of the
    // 216 high view, so the value is 468 - 216 = 252.
    EXPECT_EQ(choosing->list().get_vadjustment()->get_value(), 13 * 36 - 216);
    // Seven steps up lead from row 12 to row 5. Rows 11 to 7 lie within the view that starts at
    // 252, so only rows 6 and 5 scroll it, and the top of row 5 ends at the view's top, 5 * 36 =
    // 180.
    for (int i = 0; i < 7; ++i) labels->moveMergeHighlight(-1);
    EXPECT_EQ(choosing->list().get_vadjustment()->get_value(), 5 * 36);

    // Without a highlight Choose waits; an arrow highlights a row and enables it.
    labels->labelTray.set(LabelTray{LabelTray::Merge{.accountID = "1", .labelID = "L0", .anchor = "row/1/L0"}});
    choosing = shownTray().mergeTargetTray();
    ASSERT_NE(choosing, nullptr);
    // beginMerge highlights a row by itself, so the tray state was set on the model directly to
    // get a merge without a highlight.
    EXPECT_FALSE(choosing->chooseButton().get_sensitive());
    // From no highlight, one step down lands on the first row, not the second.
    labels->moveMergeHighlight(1);
    EXPECT_TRUE(choosing->chooseButton().get_sensitive());
    EXPECT_TRUE(std::get<RowButtonStyle>(choosing->rows()[0].button->style()).isSelected);
    EXPECT_FALSE(std::get<RowButtonStyle>(choosing->rows()[1].button->style()).isSelected);

    // A click on a row goes straight to the confirming step.
    g_signal_emit_by_name(choosing->rows()[2].button->button().gobj(), "clicked");
    MergeConfirmTray* confirming = shownTray().mergeConfirmTray();
    ASSERT_NE(confirming, nullptr);
    // Row 2 is the third label by threads, T3 with 97. The click chooses it whatever the
    // highlight, which was on row 0.
    EXPECT_EQ(confirming->targetID(), "T3");
    // Choosing a target is only a step of the tray; nothing is asked of Gmail until the merge is
    // confirmed.
    EXPECT_TRUE(source->actions.empty());
    // The keyboard follows into the new step.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return holdsFocus(*confirming); }));
}

TEST_F(LabelActionTrayTest, TheConfirmStepSaysWhatTheMergeDoesAndTheSwitchTurnsItIntoDanger) {
    deliver({trayOverview("L1", "Receipts", 12, Stack::fyi, true), trayOverview("L2", "Bills", 30)});
    source->answersActions = [this](const ScriptedGmailLabels::Action& action) { return receiptFor(action); };
    // Naming the target at once skips the choosing step and opens the confirming one.
    labels->beginMerge("1", "L1", "L2");
    MergeConfirmTray* confirming = shownTray().mergeConfirmTray();
    ASSERT_NE(confirming, nullptr);
    EXPECT_EQ(confirming->titleLabel().get_text(), "Merge Receipts into Bills?");
    // Each sentence comes from one property of the label: its 12 threads, its space, and its FYI
    // stack, which the target takes over.
    EXPECT_EQ(confirming->detailLabel().get_text(),
              "Its 12 threads get Bills in Gmail. Its space follows. Bills then counts as inbox, FYI.");
    EXPECT_EQ(confirming->deleteAfterLabel().get_text(), "Delete Receipts in Gmail afterwards");
    EXPECT_EQ(confirming->deleteAfterSwitch().label(), "Delete Receipts in Gmail afterwards");
    EXPECT_FALSE(confirming->isDanger());
    EXPECT_EQ(confirming->mergeButton().title().title(), "Merge");
    // std::get throws if the button has another kind of style, so this also checks that the button
    // is drawn by role.
    const auto roleOf = [](ControlButton& button) {
        return std::get<RoleButtonLabelStyle>(button.button().style()).role;
    };
    EXPECT_EQ(roleOf(confirming->mergeButton()), ControlButtonRole::primary);

    // Copies the token's color before scaling its alpha, so the token itself stays as it is.
    // gdk_rgba_equal compares exactly, so the factor has to be the same float the tray draws with.
    GdkRGBA tint = *tokenColor(ColorToken::danger).gobj();
    tint.alpha *= 0.07F;
    const auto drawsTint = [&] {
        // Renders the tray to a node tree and looks for the tint among its color nodes. Those
        // nodes belong to the tree, so the reference is given up only after the search; there may
        // be no tree at all, hence the null check.
        GskRenderNode* node = widgetRenderNode(*confirming);
        bool found = false;
        for (GskRenderNode* color : renderNodes(node, GSK_COLOR_NODE)) {
            found = found || gdk_rgba_equal(gsk_color_node_get_color(color), &tint);
        }
        if (node != nullptr) gsk_render_node_unref(node);
        return found;
    };
    EXPECT_FALSE(drawsTint());

    // Activates the switch widget itself, so the change travels from the switch to the model and
    // back to the tray. The toggle further down starts at the model, and both ways must leave the
    // tray in the same state.
    gtk_widget_activate(GTK_WIDGET(confirming->deleteAfterSwitch().gobj()));
    // The step, label and target are unchanged, so the tray is refreshed in place and the pointer
    // stays good.
    ASSERT_EQ(shownTray().mergeConfirmTray(), confirming);
    EXPECT_TRUE(confirming->deleteAfterSwitch().isOn());
    EXPECT_TRUE(confirming->isDanger());
    EXPECT_TRUE(drawsTint());
    EXPECT_EQ(confirming->mergeButton().title().title(), "Merge and delete");
    EXPECT_EQ(roleOf(confirming->mergeButton()), ControlButtonRole::danger);
    labels->toggleDeleteAfter();
    EXPECT_FALSE(confirming->isDanger());
    EXPECT_EQ(confirming->mergeButton().title().title(), "Merge");
    EXPECT_EQ(roleOf(confirming->mergeButton()), ControlButtonRole::primary);

    // The switch was turned off just above, so this turns it on again and the action must carry
    // deleteAfter.
    labels->toggleDeleteAfter();
    pressTrayButton(confirming->mergeButton());
    main.runUntilIdle();
    ASSERT_EQ(source->actions.size(), 1u);
    // Compares the whole action: the label that is merged away is labelID, and the target travels
    // as the argument.
    EXPECT_EQ(source->actions[0], (ScriptedGmailLabels::Action{.operation = "mergeLabel", .accountID = "1",
                                                                .labelID = "L1", .argument = "L2",
                                                                .deleteAfter = true}));
    expectBothTraysClosed();
}

TEST_F(LabelActionTrayTest, LabelsGoneFromTheModelReadAsFixedWords) {
    deliver({trayOverview("L1", "Receipts", 1), trayOverview("L2", "Bills", 30), trayOverview("L3", "Team", 2)});
    labels->beginMerge("1", "L1", "L2");
    MergeConfirmTray* confirming = shownTray().mergeConfirmTray();
    ASSERT_NE(confirming, nullptr);
    // One thread gets the singular sentence, without a number.
    EXPECT_EQ(confirming->detailLabel().get_text(), "Its thread gets Bills in Gmail.");
    // The new list drops both labels of the open merge. The tray stays open for the same ids, and
    // only its words change, since there are no names or counts left to show.
    deliver({trayOverview("L3", "Team", 2)});
    ASSERT_EQ(shownTray().mergeConfirmTray(), confirming);
    EXPECT_EQ(confirming->titleLabel().get_text(), "Merge this label into the other label?");
    EXPECT_EQ(confirming->detailLabel().get_text(), "Any threads it has in Gmail get the other label.");
    EXPECT_EQ(confirming->deleteAfterLabel().get_text(), "Delete this label in Gmail afterwards");

    // A label counting as inbox, merged into one that is gone.
    deliver({trayOverview("L1", "Receipts", 3, Stack::low), trayOverview("L3", "Team", 2)});
    // The label is back, so its count and stack are known again, while the target is still gone.
    // Each side is worded on its own.
    EXPECT_EQ(confirming->detailLabel().get_text(),
              "Its 3 threads get the other label in Gmail. The other label then counts as inbox, Low priority.");
}

TEST_F(LabelActionTrayTest, TheDeleteTrayAsksByNameAndShowsWhyItFailed) {
    deliver({trayOverview("L1", "Receipts", 0)});
    // The source refuses the deletion although the delivered list says the label has no threads,
    // so the tray has to show an error it could not foresee.
    source->answersActions = [](const ScriptedGmailLabels::Action&) -> LabelReceipt {
        throw LabelActionError::notEmpty();
    };
    labels->beginDelete("1", "L1");
    DeleteLabelTray* deleting = shownTray().deleteTray();
    ASSERT_NE(deleting, nullptr);
    EXPECT_EQ(deleting->texts().title, "Delete Receipts in Gmail?");
    EXPECT_EQ(deleting->texts().detail,
              "It holds no mail. The label leaves Gmail and every device, after ten seconds in which you can undo.");
    EXPECT_EQ(deleting->texts().confirmTitle, "Delete label");
    EXPECT_EQ(deleting->confirmButton().title().keyHint()->key(), "Enter");
    EXPECT_FALSE(deleting->problemLabel().get_visible());
    EXPECT_TRUE(iterateMainLoopUntil([&] { return holdsFocus(*deleting); }));

    pressTrayButton(deleting->confirmButton());
    main.runUntilIdle();
    ASSERT_EQ(source->actions.size(), 1u);
    EXPECT_EQ(source->actions[0].operation, "deleteLabel");
    // A failed deletion leaves the tray open, so the reason can appear in it.
    ASSERT_EQ(shownTray().deleteTray(), deleting);
    EXPECT_TRUE(deleting->problemLabel().get_visible());
    EXPECT_EQ(deleting->problemLabel().get_text(), "This label still holds mail.");
}

TEST_F(LabelActionTrayTest, EveryCancelClosesTheLabelTrayAndTheSettingsTray) {
    deliver({trayOverview("L1", "Receipts", 0), trayOverview("L2", "Bills", 30)});
    // Each row opens one step and names the Cancel of that step. The lambdas spell out their
    // return type because a deduced one would drop the reference and try to copy the button.
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<ControlButton&(LabelActionTray&)> cancel;
    } trays[] = {
        {"rename", [&] { labels->beginRename("1", "L1"); },
         [](LabelActionTray& tray) -> ControlButton& { return tray.renameTray()->cancelButton(); }},
        {"merge target", [&] { labels->beginMerge("1", "L1"); },
         [](LabelActionTray& tray) -> ControlButton& { return tray.mergeTargetTray()->cancelButton(); }},
        {"merge confirm", [&] { labels->beginMerge("1", "L1", "L2"); },
         [](LabelActionTray& tray) -> ControlButton& { return tray.mergeConfirmTray()->cancelButton(); }},
        {"delete", [&] { labels->beginDelete("1", "L1"); },
         [](LabelActionTray& tray) -> ControlButton& { return tray.deleteTray()->cancelButton(); }},
    };
    for (const auto& tray : trays) {
        SCOPED_TRACE(tray.name);
        tray.open();
        ASSERT_NE(settings->tray().get(), std::nullopt);
        // shownTray() waits until the host draws the tray just opened, so the getter in the row
        // finds its step.
        pressTrayButton(tray.cancel(shownTray()));
        expectBothTraysClosed();
        // Finishes what the closing left queued before the next step is opened.
        main.runUntilIdle();
    }
    // Checked once after all four steps: no Cancel, not even the one for deleting, sent an action.
    EXPECT_TRUE(source->actions.empty());
}

TEST_F(LabelActionTrayTest, DrawsNothingWithoutALabelTrayAndTheHostNothingWithoutALabelsModel) {
    // Built outside the window, as only the empty state matters here: no label tray is open, so
    // there is no child.
    LabelActionTray empty(labels, settings);
    EXPECT_EQ(empty.child(), nullptr);
    EXPECT_EQ(empty.renameTray(), nullptr);
    int minimum = -1;
    int natural = -1;
    int ignored = 0;
    empty.measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, ignored, ignored);
    // The sizes start at -1, so the 0 shows that measure really answered and that an empty tray
    // takes no height.
    EXPECT_EQ(natural, 0);
    // Without a labels model there is no tray at all. With one there is a LabelActionTray even
    // while the model has nothing open; it is merely empty.
    EXPECT_EQ(makeSettingsTray(settings, SettingsTray::label("row/1/L1"), nullptr), nullptr);
    EXPECT_NE(dynamic_cast<LabelActionTray*>(makeSettingsTray(settings, SettingsTray::label("row/1/L1"), labels).get()),
              nullptr);
}

// The body returns one bool instead of using the test macros, so every step prints its number when
// it fails and the later ones still run.
TEST(LabelActionTrayAccessibility, EachStepIsAModalDialogAndTheHighlightedRowIsSelected) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        auto settings =
            SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
        auto source = std::make_shared<ScriptedGmailLabels>();
        // The wait handed to the model ends at once, so nothing in this test depends on real time.
        auto labels = GmailLabelsModel::make(
            source, nullptr, [](GmailLabelsModel::Date) -> asio::awaitable<void> { co_return; }, main.executor());
        // The account is watched, and that work finished, before a list is delivered for it.
        labels->watch({"1"});
        main.runUntilIdle();
        source->deliver("1", {trayOverview("L1", "Receipts", 4), trayOverview("L2", "Bills", 1),
                              trayOverview("L3", "Team", 2)});
        main.runUntilIdle();
        bool held = true;
        const auto step = [&](int number, bool ok) {
            if (!ok) std::fprintf(stderr, "accessibility step %d fails\n", number);
            held = held && ok;
        };
        const auto hasLabel = [](Gtk::Widget& widget, const char* label) {
            // GTK returns null when the property matches and otherwise a new string with the value
            // it found, which has to be freed. g_free accepts null, so both cases share one path.
            char* wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()),
                                                             GTK_ACCESSIBLE_PROPERTY_LABEL, label);
            const bool ok = wrong == nullptr;
            g_free(wrong);
            return ok;
        };
        // A dialog counts only if it is marked modal, has the dialog role and carries the expected
        // name, which is the tray's title.
        const auto isModalDialog = [&](Gtk::Widget& widget, const char* label) {
            char* notModal =
                gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE);
            const bool modal = notModal == nullptr;
            g_free(notModal);
            return modal && gtk_test_accessible_has_role(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_ROLE_DIALOG) &&
                   hasLabel(widget, label);
        };
        {
            // The block ends the tray, and with it its subscriptions, before the labels model is
            // stopped below.
            LabelActionTray tray(labels, settings);
            labels->beginMerge("1", "L1");
            MergeTargetTray* choosing = tray.mergeTargetTray();
            step(0, choosing != nullptr && isModalDialog(*choosing, "Merge Receipts into"));
            // The step above has already failed if the tray is missing; the check keeps the
            // following steps from reaching through a null pointer.
            if (choosing != nullptr) {
                // The list's order: most threads first.
                step(1, hasLabel(choosing->rows()[0].button->button(), "Team, 2 threads"));
                // The merge starts with the first row highlighted, here Team, whose 2 threads put
                // it before Bills with 1.
                step(2, gtk_test_accessible_check_state(GTK_ACCESSIBLE(choosing->rows()[0].button->button().gobj()),
                                                        GTK_ACCESSIBLE_STATE_SELECTED, TRUE) == nullptr);
                labels->moveMergeHighlight(1);
                step(3, gtk_test_accessible_check_state(GTK_ACCESSIBLE(choosing->rows()[1].button->button().gobj()),
                                                        GTK_ACCESSIBLE_STATE_SELECTED, TRUE) == nullptr);
            }
            // This replaces the choosing tray by the confirming one, so the earlier pointer must
            // not be used after it.
            labels->chooseMergeTarget("L2");
            MergeConfirmTray* confirming = tray.mergeConfirmTray();
            step(4, confirming != nullptr && isModalDialog(*confirming, "Merge Receipts into Bills?"));
            if (confirming != nullptr) {
                step(5, hasLabel(confirming->deleteAfterSwitch(), "Delete Receipts in Gmail afterwards"));
            }
            // Opens another action over the confirming step without a Cancel in between; the tray
            // follows the model straight to the rename step.
            labels->beginRename("1", "L1");
            RenameLabelTray* rename = tray.renameTray();
            step(6, rename != nullptr && isModalDialog(*rename, "Rename Receipts in Gmail"));
            if (rename != nullptr) step(7, hasLabel(rename->field().entry(), "New name"));
        }
        // Stops the model and drains what is left while the source and the executor still exist,
        // since they go out of scope on return.
        labels->stop();
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo
