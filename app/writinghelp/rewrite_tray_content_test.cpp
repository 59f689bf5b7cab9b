#include "app/writinghelp/rewrite_tray_content.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/tray_choice_fixture.hpp"
#include "app/trays/tray_field.hpp"
#include "app/writinghelp/rewrite_rows.hpp"
#include "app/writinghelp/writing_notes_form.hpp"
#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/store_writing_notes.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/design/motion.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

using TrayStepOf = WritingHelpModel::Step;
using TrayPhaseOf = WritingHelpModel::Phase;

void clickRewriteRow(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

// A writing-help model over a real notes database, its state set directly, shown in a window.
class RewriteTrayContentTest : public NoteRowsTest {
protected:
    void SetUp() override {
        help->onTake = [this](std::string taken) { this->taken.push_back(std::move(taken)); };
        help->onClose = [this] { ++closes; };
        open(TrayStepOf::disclosure);
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
        content.reset();
        help.reset();
        iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
        main.runUntilNoWork();
    }
    void open(TrayStepOf step, TrayPhaseOf phase = TrayPhaseOf::idle(), std::string draft = "Thanks for the samples.") {
        help->context.set(WritingHelpModel::Context{.accountID = "a1", .accountTitle = "Work", .draft = std::move(draft)});
        help->phase.set(std::move(phase));
        help->step.set(step);
    }
    RewriteTrayContent& show(bool reduceMotion = false) {
        if (content) window.unset_child();
        content = std::make_unique<RewriteTrayContent>(help, reduceMotion);
        window.set_child(*content);
        window.set_default_size(500, 700);
        window.present();
        iterateMainLoopUntil([&] { return content->get_width() > 0; });
        return *content;
    }
    static std::vector<std::string> longWordings(int count) {
        std::vector<std::string> texts;
        for (int at = 0; at < count; ++at) {
            texts.push_back("Alternative wording " + std::to_string(at + 1) +
                            ": Thursday works for me, and I will bring the printed samples along with the notes "
                            "from the last meeting so that we can go through them together.");
        }
        return texts;
    }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<WritingHelpModel> help =
        WritingHelpModel::make(nullptr, std::make_shared<StoreWritingNotes>(store), main.executor());
    std::unique_ptr<RewriteTrayContent> content;
    Gtk::Window window;
    std::vector<std::string> taken;
    int closes = 0;
};

TEST_F(RewriteTrayContentTest, TheDisclosureRowsShowTheirKeysAndNotNowClosesTheTray) {
    auto& tray = show();
    EXPECT_EQ(tray.get_width(), 384);
    ASSERT_EQ(tray.rows().size(), 2U);
    EXPECT_EQ(tray.rows()[0]->titleLabel().get_text(), "Rewrite");
    ASSERT_NE(tray.rows()[0]->keyHint(), nullptr);
    EXPECT_EQ(tray.rows()[0]->keyHint()->key(), "Enter");
    EXPECT_EQ(tray.rows()[1]->keyHint()->key(), "Esc");
    // Both caps show: Rewrite's as it is highlighted, Not now's always.
    EXPECT_EQ(tray.rows()[0]->keyHint()->get_opacity(), 1);
    EXPECT_EQ(tray.rows()[1]->keyHint()->get_opacity(), 1);
    EXPECT_FALSE(tray.instructionField()->get_visible());
    clickRewriteRow(tray.rows()[1]->button());
    EXPECT_EQ(closes, 1);
}

TEST_F(RewriteTrayContentTest, AStepChangeMovesOnTheTraySpringOrTheReducedEaseOut) {
    auto& tray = show();
    EXPECT_EQ(tray.stepAnimation(), std::nullopt) << "the opening is the host's to animate";
    help->step.set(TrayStepOf::rewrite);
    EXPECT_EQ(tray.stepAnimation(), Motion::tray.animation(false));
    // The instruction field comes into view and takes the keyboard.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return tray.instructionField()->hasKeyboard(); }));

    auto& reduced = show(true);
    help->step.set(TrayStepOf::notes);
    EXPECT_EQ(reduced.stepAnimation(), Motion::reducedAnimation());
    ASSERT_NE(reduced.notesForm(), nullptr);
    EXPECT_FALSE(reduced.instructionField()->get_visible());
    EXPECT_EQ(reduced.notesRow(), nullptr);
}

TEST_F(RewriteTrayContentTest, TheHighlightMovesInPlaceThePointerMovesItAndAClickTakesTheWording) {
    open(TrayStepOf::rewrite, TrayPhaseOf::alternatives({"One", "Two", "Three"}));
    auto& tray = show();
    ASSERT_EQ(tray.alternativeRows().size(), 3U);
    AlternativeRow* second = tray.alternativeRows()[1].get();
    EXPECT_EQ(tray.alternativeRows()[0]->keyHint().get_opacity(), 1);
    help->moveHighlight(1);
    EXPECT_EQ(tray.alternativeRows()[1].get(), second) << "the same row, so the one under the pointer stays";
    EXPECT_TRUE(second->alternative().isHighlighted);
    EXPECT_EQ(second->keyHint().get_opacity(), 1);
    EXPECT_EQ(tray.alternativeRows()[0]->keyHint().get_opacity(), 0);

    enterTrayChoice(*tray.alternativeRows()[2]);
    EXPECT_EQ(help->highlight.get(), 2);
    ASSERT_NE(tray.notesRow(), nullptr);
    enterTrayChoice(*tray.notesRow());
    EXPECT_EQ(help->highlight.get(), 3);
    EXPECT_TRUE(tray.notesRow()->row().isHighlighted);

    clickRewriteRow(tray.alternativeRows()[2]->button());
    EXPECT_EQ(taken, std::vector<std::string>{"Three"});
}

TEST_F(RewriteTrayContentTest, TenLongAlternativesStayWithinTheListHeightAndScroll) {
    open(TrayStepOf::rewrite, TrayPhaseOf::alternatives(longWordings(10)));
    auto& tray = show();
    auto adjustment = tray.alternativesList().get_vadjustment();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return adjustment->get_upper() > adjustment->get_page_size(); }));
    EXPECT_LE(tray.alternativesList().get_height(), 320);
    EXPECT_GT(tray.alternativesList().get_height(), 200);
    EXPECT_EQ(tray.get_width(), 384);
    // Every wording is shown whole on its row: each row is taller than one line.
    for (const auto& row : tray.alternativeRows()) EXPECT_GT(row->get_height(), 50);
    adjustment->set_value(adjustment->get_upper());
    EXPECT_GT(adjustment->get_value(), 0);
}

TEST_F(RewriteTrayContentTest, TwoLongAlternativesShowWholeWithoutScrolling) {
    open(TrayStepOf::rewrite, TrayPhaseOf::alternatives(longWordings(2)));
    auto& tray = show();
    auto adjustment = tray.alternativesList().get_vadjustment();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return adjustment->get_page_size() > 0; }));
    EXPECT_LE(adjustment->get_upper(), adjustment->get_page_size()) << "two wrapped wordings fit under the list's limit";
}

TEST_F(RewriteTrayContentTest, FailuresShowTheirTextAndAtMostOneRow) {
    open(TrayStepOf::rewrite, TrayPhaseOf::failed(AssistError(AssistError::Case::offline)));
    auto& tray = show();
    EXPECT_EQ(tray.notice().get_text(), "You\u2019re offline. Rewrite needs a connection.");
    ASSERT_EQ(tray.rows().size(), 1U);
    EXPECT_EQ(tray.rows()[0]->titleLabel().get_text(), "Try again");
    help->phase.set(TrayPhaseOf::failed(AssistError(AssistError::Case::dailyLimitReached)));
    EXPECT_TRUE(tray.rows().empty());
    help->phase.set(TrayPhaseOf::failed(AssistError(AssistError::Case::notSignedIn)));
    ASSERT_EQ(tray.rows().size(), 1U);
    EXPECT_EQ(tray.rows()[0]->keyHint(), nullptr);
    int accounts = 0;
    help->openAccounts = [&] { ++accounts; };
    clickRewriteRow(tray.rows()[0]->button());
    EXPECT_EQ(accounts, 1);
}

TEST_F(RewriteTrayContentTest, AssistiveTechnologiesReadTheRowsTheNotesRowAndTheField) {
    expectInAccessibleProcess([this] {
        open(TrayStepOf::rewrite, TrayPhaseOf::alternatives({"One", "Two", "Three"}));
        help->highlight.set(1);
        const auto& editor = help->notes();
        editor->targets.set({{WritingNoteLevel::account("a1"), "Work"}});
        editor->inherits.set(true);
        editor->notes.set({{WritingNoteLevel::account("a1"), WritingNote("", {"travel"}, WritingTone::warm)}});
        auto& tray = show();
        bool held = true;
        const auto check = [&](Gtk::Widget& widget, const std::string& label) {
            char* wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                             label.c_str());
            held = held && wrong == nullptr;
            g_free(wrong);
        };
        const auto selected = [&](Gtk::Widget& widget, bool is) {
            char* wrong = gtk_test_accessible_check_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_SELECTED,
                                                          is ? TRUE : FALSE);
            held = held && wrong == nullptr;
            g_free(wrong);
        };
        check(tray.alternativeRows()[1]->button().button(), "Alternative 2 of 3: Two");
        selected(tray.alternativeRows()[1]->button().button(), true);
        selected(tray.alternativeRows()[0]->button().button(), false);
        check(tray.notesRow()->button().button(), "Notes, Warm \u00B7 travel");
        check(tray.instructionField()->entry(), "Instruction");
        help->context.set(WritingHelpModel::Context{.accountID = "a1", .accountTitle = "Work", .draft = " "});
        check(tray.instructionField()->entry(), "What the mail should say");
        held = held && tray.instructionField()->entry().get_placeholder_text() == "What should the mail say";
        return held;
    });
}

}  // namespace
}  // namespace velmo
