/*
 * Drives the writing notes form in a presented window with synthesised keys and clicks, and checks
 * what the editor behind it then holds. State flows both ways through that shared editor: a test
 * sets targets and notes on it and reads the form, or acts on the form and reads the editor. In
 * the tests below, targets are set before the form is built. The accessibility tests build the
 * form without showing it and boil their checks down to one bool. Changes reach the widgets
 * through the main loop, so checks after an action wait for a condition or drain the loop first.
 */
#include "app/writinghelp/writing_notes_form.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/composer/remove_button.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/edit_measuring_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/widget_bounds_fixture.hpp"
#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/store_writing_notes.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

const WritingNoteLevel kFormThread = WritingNoteLevel::thread("a1", "t1");
const WritingNoteLevel kFormAccount = WritingNoteLevel::account("a1");

// The form over an editor of a real notes database, in a window that takes real keys and clicks.
class WritingNotesFormTest : public NoteRowsTest {
protected:
    // The order matters. The window lets go of the form before the form is destroyed, because the
    // fixture owns the form and the window merely shows it. Pending main loop work then runs while
    // the editor still exists, and the executor is emptied last, after the fixture has dropped its
    // share of the editor.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        form.reset();
        iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
        editor.reset();
        main.runUntilNoWork();
    }
    // Needs at least one target, since the first one's level becomes the selected level.
    void target(std::vector<WritingNotesEditor::Target> targets) {
        editor->targets.set(std::move(targets));
        editor->selected.set(editor->targets->front().level);
    }
    // Replaces the whole map of notes, so a note set earlier for another level is gone, and the
    // thread's brief becomes empty.
    void tags(std::vector<std::string> shown) { editor->notes.set({{kFormThread, WritingNote("", std::move(shown))}}); }
    // Can be called again within a test: the old form leaves the window before the assignment
    // destroys it, and the reference the earlier call returned is dead from then on. The
    // presentation is checked with EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    WritingNotesForm& show(bool focusesBrief = true) {
        if (form) window.unset_child();
        form = std::make_unique<WritingNotesForm>(editor, focusesBrief);
        window.set_child(*form);
        window.set_default_size(400, 600);
        EXPECT_TRUE(presentForInput(window, *form));
        return *form;
    }
    // Runs the saves the edits started.
    void settle() {
        // Two queues are involved: the executor runs the saves, for at most ten seconds, and the
        // GTK loop is drained afterwards so that widgets catch up with the result.
        EXPECT_TRUE(main.runUntil([this] { return editor->unsaved->empty(); }, std::chrono::milliseconds(10'000)));
        iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
    }
    // The entry hands the keyboard to the text inside it.
    bool holdsKeyboard(Gtk::Widget& field) {
        // For an entry the focus widget is its inner text widget, not the entry, so comparing with
        // the field alone would give false while the user types in it. is_ancestor asks whether
        // the focus lies somewhere inside the field.
        Gtk::Widget* focus = window.get_focus();
        return focus != nullptr && (focus == &field || focus->is_ancestor(field));
    }
    // The text is put between single quotes, so it must hold none itself.
    bool typed(const std::string& text) { return xdotool("type --delay 30 '" + text + "'"); }
    bool pressed(const std::string& key) { return xdotool("key " + key); }

    // Members are built in this order and destroyed in reverse: GTK is started before the window
    // exists, and the executor is there before the editor that takes it and until after the editor
    // is gone.
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<WritingNotesEditor> editor = WritingNotesEditor::make(
        std::make_shared<StoreWritingNotes>(store), WritingNotesEditor::kBriefDelay, main.executor());
    std::unique_ptr<WritingNotesForm> form;
    Gtk::Window window;
};

// One target gives no picker, two give one chip each in the order of the targets. A tone chip is a
// toggle, so its second click leaves the note without a tone.
TEST_F(WritingNotesFormTest, ThePickerShowsFromTwoTargetsWithTheSelectedChipPressedAndAToneChipToggles) {
    target({{kFormThread, "This thread"}});
    auto& single = show();
    EXPECT_FALSE(single.showsPicker());

    target({{kFormThread, "This thread"}, {kFormAccount, "Work"}});
    // From here `single` refers to a destroyed form and must not be used.
    auto& shown = show();
    ASSERT_TRUE(shown.showsPicker());
    ASSERT_EQ(shown.levelChips().size(), 2U);
    EXPECT_TRUE(shown.levelChips()[0]->isToggled());
    EXPECT_FALSE(shown.levelChips()[1]->isToggled());
    // The click travels from the chip to the editor's selection, and the pressed look is read
    // after the editor has changed.
    ASSERT_TRUE(clickCentre(*shown.levelChips()[1]));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return editor->selected.get() == kFormAccount; }));
    EXPECT_TRUE(shown.levelChips()[1]->isToggled());

    ASSERT_GE(shown.toneChips().size(), 5U);
    ASSERT_TRUE(clickCentre(*shown.toneChips()[1]));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return editor->currentNote().tone == WritingTone::warm; }));
    EXPECT_TRUE(shown.toneChips()[1]->isToggled());
    // The same chip again: the tone goes from warm to no value, not to another tone.
    ASSERT_TRUE(clickCentre(*shown.toneChips()[1]));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !editor->currentNote().tone; }));
    EXPECT_FALSE(shown.toneChips()[1]->isToggled());
    // The tone edits started saves, which are finished here before the fixture is taken down.
    settle();
}

// A comma and a space both end a tag, so "a,b " gives the chips a and b and leaves the field
// empty.
TEST_F(WritingNotesFormTest, TypedTagsBecomeChipsBackSpaceTakesTheLastAndReturnKeepsWhatHoldsNoTag) {
    target({{kFormThread, "This thread"}});
    // Built without focus on the brief, so that the click below is what moves the keyboard.
    auto& shown = show(false);
    // A click in the box's empty part gives the field the keyboard.
    const Gdk::Rectangle box(0, 0, shown.tagBox().get_width(), shown.tagBox().get_height());
    // The point lies 6 pixels inside the box's right edge at half its height, given in the box's
    // coordinates and translated to the window's.
    double x = 0;
    double y = 0;
    ASSERT_TRUE(shown.tagBox().translate_coordinates(window, box.get_width() - 6.0, box.get_height() / 2.0, x, y));
    // The window's drawing may start inside its X window.
    double frameX = 0;
    double frameY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window.gobj()), &frameX, &frameY);
    x += frameX;
    y += frameY;
    // Without this check the click would prove nothing, as the field might have had the keyboard
    // all along.
    EXPECT_FALSE(holdsKeyboard(shown.tagField()));
    ASSERT_TRUE(clickWindowAt(window, static_cast<int>(x), static_cast<int>(y)));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return holdsKeyboard(shown.tagField()); }));

    ASSERT_TRUE(typed("a,b "));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown.tagChips().size() == 2; }));
    EXPECT_EQ(editor->currentNote().tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(shown.tagField().get_text(), "");

    // The field is empty at this point, so BackSpace takes the last chip, b, instead of a letter.
    ASSERT_TRUE(pressed("BackSpace"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown.tagChips().size() == 1; }));
    EXPECT_EQ(editor->currentNote().tags, std::vector<std::string>{"a"});

    ASSERT_TRUE(typed("#"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown.tagField().get_text() == "#"; }));
    ASSERT_TRUE(pressed("Return"));
    // Return is expected to change nothing, so there is no condition to wait for; the loop is
    // drained and the state compared.
    iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
    EXPECT_EQ(shown.tagField().get_text(), "#");
    EXPECT_EQ(shown.tagChips().size(), 1U);
    settle();
}

// Four tags keep the field and hide the count; the fifth swaps them.
TEST_F(WritingNotesFormTest, TheFieldGoesAtFiveTagsWhereTheCountShowsAndALongTagIsCutToItsWidth) {
    target({{kFormThread, "This thread"}});
    tags({"a", "b", "c", "d"});
    auto& shown = show(false);
    EXPECT_TRUE(shown.tagField().get_visible());
    EXPECT_FALSE(shown.countLine().get_visible());
    tags({"a", "b", "c", "d", std::string(60, 'x')});
    // A new chip has no width until it is laid out, so the wait covers its width as well as the
    // number of chips.
    iterateMainLoopUntil([&] { return shown.tagChips().size() == 5 && shown.tagChips()[4]->get_width() > 0; });
    EXPECT_FALSE(shown.tagField().get_visible());
    EXPECT_TRUE(shown.countLine().get_visible());
    EXPECT_EQ(shown.countLine().get_text(), "5 of 5 tags");
    // Normalised, the tag keeps 32 characters: still wider than a chip may be.
    EXPECT_LE(shown.tagChips()[4]->get_width(), 160);
    // The lower bound keeps a collapsed chip from passing the upper one.
    EXPECT_GT(shown.tagChips()[4]->get_width(), 100);
}

// Compares the places of the prompt, the well around it and the text field, all measured in the
// form's coordinates so that they can be set against each other.
TEST_F(WritingNotesFormTest, TheEmptyBriefsPromptRunsTheFieldsWidthAndStaysInsideIt) {
    target({{kFormThread, "This thread"}});
    auto& shown = show(false);
    // Before the first layout the widths are zero and the comparisons below would mean nothing.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown.briefPrompt().get_width() > 0; }));
    const Gdk::Rectangle well = placedIn(shown.briefWell(), shown);
    const Gdk::Rectangle prompt = placedIn(shown.briefPrompt(), shown);
    const Gdk::Rectangle field = placedIn(shown.briefField(), shown);
    EXPECT_GE(well.get_width(), 360) << "the field takes the form's width";
    // Its leading and trailing padding only: no column of letters.
    EXPECT_EQ(prompt.get_width(), well.get_width() - 24);
    EXPECT_EQ(shown.briefPrompt().get_layout()->get_line_count(), 1);
    EXPECT_LE(prompt.get_y() + prompt.get_height(), well.get_y() + well.get_height()) << "the prompt ends inside the field";
    EXPECT_EQ(field.get_width(), well.get_width());
}

// The same window shows both forms in turn. The second case looks for something that must not
// happen, so it drains the loop before checking that neither field took the keyboard.
TEST_F(WritingNotesFormTest, TheTraysFormTakesTheBriefAndTheSettingsFormLeavesTheFocusAlone) {
    target({{kFormThread, "This thread"}});
    auto& tray = show(true);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return tray.briefField().has_focus(); }));
    auto& settings = show(false);
    iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
    EXPECT_FALSE(holdsKeyboard(settings.briefField()));
    EXPECT_FALSE(holdsKeyboard(settings.tagField()));
}

// The form is built inside the lambda, never put in a window, and destroyed there too before the
// result is returned.
TEST_F(WritingNotesFormTest, AssistiveTechnologiesMeetTheFormAsAGroupAndEachChipsRemoveButton) {
    expectInAccessibleProcess([this] {
        target({{kFormThread, "This thread"}});
        tags({"travel"});
        form = std::make_unique<WritingNotesForm>(editor, false);
        bool held = gtk_test_accessible_has_role(GTK_ACCESSIBLE(form->gobj()), GTK_ACCESSIBLE_ROLE_GROUP);
        // GTK's check returns null when the value matches and otherwise an allocated text that the
        // caller frees. g_free accepts null, so both outcomes take the same path.
        char* wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(form->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                         "Writing notes");
        held = held && wrong == nullptr;
        g_free(wrong);
        wrong = gtk_test_accessible_check_property(
            GTK_ACCESSIBLE(form->tagChips()[0]->removeButton().button().button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
            "Remove tag travel");
        held = held && wrong == nullptr;
        g_free(wrong);
        form.reset();
        return held;
    });
}

// The space and the account are both titled Atelier, so their labels gain the kind, while the
// thread's unique title stays as it is. The descriptions use the bare title throughout.
TEST_F(WritingNotesFormTest, LevelChipsNameTheirKindWhereAnAccountAndASpaceShareATitle) {
    expectInAccessibleProcess([this] {
        target({{kFormThread, "This thread"}, {WritingNoteLevel::space("s1"), "Atelier"}, {kFormAccount, "Atelier"}});
        form = std::make_unique<WritingNotesForm>(editor, false);
        const std::pair<const char*, const char*> expected[] = {
            {"This thread", "Edits the notes for This thread"},
            {"Atelier, space", "Edits the notes for Atelier"},
            {"Atelier, account", "Edits the notes for Atelier"},
        };
        // The count is part of the loop's condition, so a wrong number of chips ends the test as
        // failed without indexing past either list.
        bool held = form->levelChips().size() == std::size(expected);
        for (std::size_t at = 0; held && at < std::size(expected); ++at) {
            // The toolkit button inside the chip is the control a screen reader meets.
            auto* chip = GTK_ACCESSIBLE(form->levelChips()[at]->button().gobj());
            char* wrong = gtk_test_accessible_check_property(chip, GTK_ACCESSIBLE_PROPERTY_LABEL, expected[at].first);
            // The description is checked once the label has matched, so at most one text is held
            // and freed per chip.
            if (wrong == nullptr) {
                wrong = gtk_test_accessible_check_property(chip, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                           expected[at].second);
            }
            if (wrong != nullptr) std::cerr << wrong << "\n";
            held = wrong == nullptr;
            g_free(wrong);
        }
        form.reset();
        return held;
    });
}

// The loop checks that the accessible state agrees with isToggled; the check after it pins down
// which level chips are on.
TEST_F(WritingNotesFormTest, LevelAndToneChipsAreCheckBoxesCheckedWhileOn) {
    expectInAccessibleProcess([this] {
        target({{kFormThread, "This thread"}, {kFormAccount, "Work"}});
        form = std::make_unique<WritingNotesForm>(editor, false);
        // Borrowed pointers into the form's own chips, valid until the form is reset below.
        std::vector<StyledButton*> chips;
        for (const auto& chip : form->levelChips()) chips.push_back(chip.get());
        for (const auto& chip : form->toneChips()) chips.push_back(chip.get());
        bool held = form->levelChips().size() == 2 && !form->toneChips().empty();
        for (StyledButton* chip : chips) {
            auto* shown = GTK_ACCESSIBLE(chip->button().gobj());
            char* wrong = gtk_test_accessible_check_state(
                shown, GTK_ACCESSIBLE_STATE_CHECKED,
                chip->isToggled() ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE);
            if (wrong != nullptr) std::cerr << wrong << "\n";
            held = held && wrong == nullptr && gtk_test_accessible_has_role(shown, GTK_ACCESSIBLE_ROLE_CHECKBOX);
            g_free(wrong);
        }
        // The selected level is the first, and no tone is chosen yet.
        held = held && form->levelChips()[0]->isToggled() && !form->levelChips()[1]->isToggled();
        form.reset();
        return held;
    });
}

// A focusable scroller is a keyboard stop with no name of its own.
bool holdsFocusableScroller(Gtk::Widget& widget) {
    // Searches depth first and stops at the first hit. The widget passed in is not tested itself,
    // only what lies below it.
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if ((GTK_IS_SCROLLED_WINDOW(child->gobj()) && child->get_focusable()) || holdsFocusableScroller(*child)) {
            return true;
        }
    }
    return false;
}

// The brief grows to six lines and then scrolls, as the composer's body does: an edit made inside a
// frame is measured before the frame draws it.
TEST_F(WritingNotesFormTest, BriefEditsAreMeasuredBeforeTheFrameDrawsTheScrollBar) {
    target({{kFormThread, "This thread"}});
    // Twelve paragraphs are more than the six lines the brief grows to, so it has to scroll.
    editor->notes.set({{kFormThread, WritingNote(wrappingParagraphs(12), {})}});
    auto& shown = show(false);
    const auto scroll = shown.briefField().get_vadjustment();
    // The brief scrolls once its content (upper) is taller than the visible part (page size). A
    // page size of zero means it is not laid out yet.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return scroll->get_page_size() > 0 && scroll->get_upper() > scroll->get_page_size(); }))
        << "the brief scrolls";
    const EditsInsideFrames edited = editInsideFrames(shown.briefField());
    EXPECT_EQ(edited.changesWhileDrawing, 0) << "the scroll limits changed while the brief was drawn";
    EXPECT_EQ(edited.complaints, 0) << "GTK warned";
}

TEST_F(WritingNotesFormTest, TheBriefTakesTheKeyboardWithoutItsScrollerAsAStopOfItsOwn) {
    target({{kFormThread, "This thread"}});
    auto& shown = show(true);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown.briefField().has_focus(); }));
    // The whole form is searched, so a focusable scroller anywhere in it fails the test.
    EXPECT_FALSE(holdsFocusableScroller(shown));
}

}  // namespace
}  // namespace velmo
