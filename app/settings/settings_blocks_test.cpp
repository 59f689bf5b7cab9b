/*
 * Tests the widgets that settings pages are put together from: texts, modules, switch rows, well
 * fields, note editors and the notes per account. Widgets are built as locals, driven through GTK
 * signals, buffer edits or real keys, and read back through their accessors and what their
 * callbacks recorded. Where layout or focus matters, the fixture's window shows the widget, the
 * test waits on the main loop for the state it needs, and the widget leaves the window before it
 * dies. The account tests keep their texts in the fixture, which plays the part of the settings
 * model.
 */
#include "app/settings/settings_blocks.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/focus_stop.hpp"
#include "app/design/stack_dot.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/switch_control.hpp"
#include "app/design/text_well.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/settings/note_editors.hpp"

namespace velmo {
namespace {

// Members are built in the order they stand here, and a Gtk::Window needs GTK to be initialised,
// so the guard comes before the window.
struct SettingsBlocksTest : ::testing::Test {
    GtkStarted started;
    Gtk::Window window;

    ~SettingsBlocksTest() override {
        // A failed ASSERT returns from a test before the test's own unset_child, so the child is
        // dropped here as well. GTK holds a reference to each toplevel until it is destroyed,
        // hence the explicit destroy.
        window.unset_child();
        window.destroy();
    }
    void present(Gtk::Widget& widget) {
        window.set_default_size(600, 500);
        window.set_child(widget);
        window.present();
        // Layout comes in a later turn of the main loop; a width above zero shows that the widget
        // has been given its size. ASSERT returns from this helper alone, so after a failed wait
        // the calling test still goes on.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return widget.get_width() > 0; }));
    }
};

TEST_F(SettingsBlocksTest, TextsShowOnlyWhatIsGivenAndModulesWithoutTitleBeginWithTheirCard) {
    const OptionText alone("Title");
    // The same child is first and last, so no empty labels were added for the detail and the note
    // that were left out.
    EXPECT_EQ(alone.get_first_child(), alone.get_last_child());
    OptionText noted("Title", std::nullopt, "A note");
    ASSERT_NE(noted.noteLabel(), nullptr);
    EXPECT_EQ(noted.detailLabel(), nullptr);
    // The note follows the title directly.
    EXPECT_EQ(noted.titleLabel().get_next_sibling(), noted.noteLabel());
    EXPECT_TRUE(noted.noteLabel()->get_wrap());

    SettingsModule plain;
    EXPECT_EQ(plain.title(), nullptr);
    EXPECT_EQ(plain.get_first_child(), &plain.card());
    SettingsModule titled("Group");
    ASSERT_NE(titled.title(), nullptr);
    EXPECT_EQ(titled.get_first_child(), titled.title());

    SectionHeader header(SettingsModel::Section::privacy);
    EXPECT_EQ(header.get_first_child(), &header.titleLabel());
    EXPECT_EQ(header.titleLabel().get_text(), "Privacy");
    EXPECT_TRUE(header.subtitleLabel().get_wrap());
    EXPECT_EQ(header.subtitleLabel().get_text(), "What this computer loads, and what leaves it.");
}

TEST_F(SettingsBlocksTest, ASwitchRowOnlyAsksAndShowsWhatItIsGiven) {
    std::vector<bool> asked;
    SwitchRow row("Sounds", "Plays a sound.", false, std::nullopt, [&](bool on) { asked.push_back(on); });
    // The callback runs before the activation returns, so the request can be checked without
    // turning the main loop. The row asks for the opposite of what it shows: off asks for true.
    gtk_widget_activate(GTK_WIDGET(row.control().gobj()));
    EXPECT_EQ(asked, std::vector<bool>{true});
    // The maker did not pass the new value back: the switch still shows off.
    EXPECT_FALSE(row.control().isOn());
    // Plays the maker's part by handing the new value back. The next activation then asks for
    // false, and asked ends with two entries rather than three because setOn does not call the
    // callback itself.
    row.setOn(true);
    gtk_widget_activate(GTK_WIDGET(row.control().gobj()));
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_EQ(SwitchRow::hint("Plays a sound.", std::nullopt), "Plays a sound.");
    // The two texts are joined by one space; without the second, the first stands alone with
    // nothing trailing.
    EXPECT_EQ(SwitchRow::hint("Plays a sound.", "Also in the dark."), "Plays a sound. Also in the dark.");
}

TEST_F(SettingsBlocksTest, AWellFieldSubmitsOnReturnMasksWhenSecureAndKnowsItsFocus) {
    int submitted = 0;
    std::vector<bool> focus;
    WellField field({.label = "Key", .prompt = "sk-", .isSecure = true, .onSubmit = [&] { ++submitted; },
                     .onFocusChange = [&](bool focused) { focus.push_back(focused); }});
    present(field);
    EXPECT_FALSE(field.entry().get_visibility());
    // GTK emits activate on an entry when Return is pressed, so emitting it here reaches onSubmit
    // without a real key.
    g_signal_emit_by_name(field.entry().gobj(), "activate");
    EXPECT_EQ(submitted, 1);
    field.setFocused(true);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return field.isFocused(); }));
    field.setFocused(false);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !field.isFocused(); }));
    // One gain and one loss of the keyboard must give exactly two calls; a change reported twice
    // would leave an extra entry.
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));
    // The field is a local and dies before the fixture's window does, so it is taken out while
    // both still exist.
    window.unset_child();
}

TEST_F(SettingsBlocksTest, ANoteEditorReportsEachEditAndHidesItsPromptForASpace) {
    std::vector<std::string> edits;
    NoteEditor editor("Note", "Write here", "", 120, [&](const std::string& text) { edits.push_back(text); });
    EXPECT_TRUE(editor.placeholder().get_visible());
    // A prompt that took pointer events would swallow clicks meant for the editor.
    EXPECT_FALSE(editor.placeholder().get_can_target());
    // A text view takes Tab as a character by default; refusing it leaves Tab free to move the
    // keyboard to the next control.
    EXPECT_FALSE(editor.editor().get_accepts_tab());
    EXPECT_EQ(editor.editor().get_left_margin(), 8);
    EXPECT_EQ(editor.editor().get_top_margin(), 8);
    auto buffer = editor.editor().get_buffer();
    buffer->insert_at_cursor(" ");
    // What counts is whether the buffer is empty, not whether it looks blank: a single space is
    // already text.
    EXPECT_FALSE(editor.placeholder().get_visible());
    buffer->insert_at_cursor("a");
    // Both entries hold the whole text after the edit, not the piece inserted, so the second
    // begins with the space typed first.
    EXPECT_EQ(edits, (std::vector<std::string>{" ", " a"}));
    // The maker's own text arrives without an echo.
    editor.setText("");
    EXPECT_TRUE(editor.placeholder().get_visible());
    EXPECT_EQ(edits.size(), 2u);
}

// The callbacks from options() capture this fixture, so an AccountNotes made from them must not
// outlive it. A local in a test body is gone before the fixture is.
struct AccountNotesTest : SettingsBlocksTest {
    // Account 1's text begins with two empty lines, which the editor has to keep; account 2's is
    // empty, which calls for the preview of an empty text.
    std::map<std::string, std::string> texts{{"1", "\n\nThird line"}, {"2", ""}};
    std::vector<std::pair<std::string, std::string>> saved;
    int accessories = 0;
    // Refreshed at each save, as the settings' signature section does when the model changes.
    AccountNotes* refreshing = nullptr;

    AccountNotes::Options options() {
        return {.label = "Signature",
                .prompt = "Write a signature",
                .emptyPreview = "None",
                .height = 96,
                .text = [this](const AccountSummary& account) { return texts[account.id]; },
                .setText =
                    [this](const std::string& text, const AccountSummary& account) {
                        // The text is stored before the refresh because the refresh reads it back
                        // through the text callback. The other way round, typing "A" would refresh
                        // with the text from before the key.
                        texts[account.id] = text;
                        saved.emplace_back(account.id, text);
                        if (refreshing) refreshing->refresh();
                    },
                .emptyPreviewFor = [](const AccountSummary& account) -> std::optional<std::string> {
                    if (account.id == "2") return "Nothing yet";
                    return std::nullopt;
                },
                .accessory = [this](const AccountSummary&) -> std::unique_ptr<Gtk::Widget> {
                    // Counts how often an accessory is built, which shows whether closed accounts
                    // get one too.
                    ++accessories;
                    return std::make_unique<Gtk::Label>("accessory");
                }};
    }
};

const AccountSummary kNotesAnn{.id = "1", .email = "ann@example.com"};
const AccountSummary kNotesBob{.id = "2", .email = "bob@example.com"};

TEST_F(AccountNotesTest, OpensTheFirstAccountUntilAHeaderIsUsedAndPreviewsTheClosedOnes) {
    AccountNotes notes(options(), {kNotesAnn, kNotesBob});
    present(notes);
    EXPECT_EQ(notes.openID(), "1");
    ASSERT_NE(notes.editor(), nullptr);
    EXPECT_EQ(notes.editor()->text(), "\n\nThird line");
    // Two accounts but one accessory: it is built for the open editor alone.
    EXPECT_EQ(accessories, 1);
    const auto headers = notes.headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_TRUE(headers[0]->isOpen());
    EXPECT_FALSE(headers[0]->previewLabel().get_visible());
    EXPECT_EQ(headers[1]->previewLabel().get_text(), "Nothing yet");
    EXPECT_EQ(headers[0]->chevron().turn(), 0);
    EXPECT_EQ(headers[1]->chevron().turn(), -90);

    // Typing saves the whole text at each change.
    notes.editor()->editor().get_buffer()->set_text("Best");
    // Replacing the text of a filled buffer is a removal and an insertion, which may be saved
    // separately, so the last save is the one compared.
    EXPECT_EQ(saved.back(), (std::pair<std::string, std::string>{"1", "Best"}));

    // Closing the open one leaves none open, and a later account opens nothing.
    g_signal_emit_by_name(headers[0]->button().button().gobj(), "clicked");
    EXPECT_EQ(notes.openID(), std::nullopt);
    EXPECT_EQ(notes.editor(), nullptr);
    // These header pointers were taken before the typing and the click, so this also relies on the
    // headers being kept and updated rather than built anew.
    EXPECT_EQ(headers[0]->previewLabel().get_text(), "Best");
    notes.setAccounts({kNotesAnn, kNotesBob, {.id = "3", .email = "cy@example.com"}});
    EXPECT_EQ(notes.openID(), std::nullopt);
    window.unset_child();
}

TEST_F(AccountNotesTest, ARefreshReadsTheTextsAgainAndTheOpenEditorKeepsTheKeyboard) {
    AccountNotes notes(options(), {kNotesAnn, kNotesBob});
    present(notes);
    ASSERT_NE(notes.editor(), nullptr);
    // The reference is kept across the refreshes below, and its address is compared later to show
    // that the editor was not replaced.
    PlainTextEditor& editor = notes.editor()->editor();
    ASSERT_TRUE(editor.grab_focus());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return editor.has_focus(); }));
    // Taken off the window and back, the editor dropped the keys typed after the first one.
    int unmapped = 0;
    // The handler writes to a local that is declared after the notes and so dies before them. The
    // unset_child at the end unmaps the editor while the counter still exists.
    editor.signal_unmap().connect([&] { ++unmapped; });
    // Emptied before refreshing is set, so this save does not cause a refresh.
    editor.get_buffer()->set_text("");

    // Each save of a typed character comes back as a refresh while the key is handled, as does
    // another computer's change.
    refreshing = &notes;
    // The insertion saves "A", and the save refreshes the notes before insert_at_cursor returns.
    // The second key has to land after the first, giving "An", which fails if the refresh moves
    // the cursor or drops the editor.
    editor.get_buffer()->insert_at_cursor("A");
    editor.get_buffer()->insert_at_cursor("n");
    refreshing = nullptr;
    EXPECT_EQ(saved.back(), (std::pair<std::string, std::string>{"1", "An"}));
    texts["2"] = "Bob's";
    notes.refresh();
    EXPECT_EQ(&notes.editor()->editor(), &editor);
    EXPECT_EQ(unmapped, 0);
    EXPECT_TRUE(editor.has_focus());
    EXPECT_EQ(notes.headers()[1]->previewLabel().get_text(), "Bob's");
    // Now the open account's own text changes from outside: the editor must take it over in place,
    // again without being unmapped.
    texts["1"] = "Ann";
    notes.refresh();
    EXPECT_EQ(notes.editor()->text(), "Ann");
    EXPECT_EQ(unmapped, 0);
    window.unset_child();
}

TEST_F(AccountNotesTest, AnOpenedAccountThatLeavesTheListLeavesNoneOpen) {
    AccountNotes notes(options(), {kNotesAnn, kNotesBob});
    present(notes);
    g_signal_emit_by_name(notes.headers()[1]->button().button().gobj(), "clicked");
    EXPECT_EQ(notes.openID(), "2");
    EXPECT_FALSE(notes.headers()[0]->isOpen());
    // Account 1 is still there, but it does not open in place of the one that left.
    notes.setAccounts({kNotesAnn});
    EXPECT_EQ(notes.openID(), std::nullopt);
    EXPECT_EQ(notes.editor(), nullptr);
    window.unset_child();
}

TEST_F(AccountNotesTest, AHeaderPressedFromTheKeyboardKeepsItAsItsEditorOpensAndCloses) {
    AccountNotes notes(options(), {kNotesAnn, kNotesBob});
    present(notes);
    // xdotool sends real key events, which go to whatever holds the keyboard, so the window has to
    // have it first.
    ASSERT_TRUE(focusForKeys(window));
    FocusStop& bob = notes.headers()[1]->stop();
    ASSERT_TRUE(bob.grab_focus());
    // Each key once the one before has opened or closed the editor, and a frame has gone by: GTK
    // moves a keyboard that was taken off the window after the frame.
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "opening" : "closing");
        // Return opens Bob's editor and Space closes it, so both keys that press a button are
        // covered.
        ASSERT_TRUE(xdotool(opens ? "key Return" : "key space"));
        const std::optional<std::string> open = opens ? std::optional<std::string>("2") : std::nullopt;
        ASSERT_TRUE(iterateMainLoopUntil([&] { return notes.openID() == open; }));
        waitForFrames(notes);
        EXPECT_TRUE(bob.has_focus());
    }
    window.unset_child();
}

TEST_F(AccountNotesTest, ReachesEightBeyondItsContainerOnEachSide) {
    AccountNotes notes(options(), {kNotesAnn});
    present(notes);
    Gtk::Widget* rows = notes.get_first_child();
    ASSERT_NE(rows, nullptr);
    // Eight on each side makes the rows 16 wider than the notes: notes 584 wide would hold rows
    // 600 wide.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return rows->get_width() == notes.get_width() + 16; }));
    graphene_point_t origin{0, 0};
    graphene_point_t inNotes{};
    // Maps the rows' top left corner into the notes' coordinates; an x of -8 shows that the extra
    // width is shared out and does not all lie on the trailing side.
    ASSERT_TRUE(gtk_widget_compute_point(rows->gobj(), GTK_WIDGET(notes.gobj()), &origin, &inNotes));
    EXPECT_EQ(inNotes.x, -8);
    window.unset_child();
}

TEST_F(AccountNotesTest, EachHeadersAddressStartsAtTheLeadingEdgeOpenOrClosed) {
    AccountNotes notes(options(), {kNotesAnn, kNotesBob});
    present(notes);
    const auto headers = notes.headers();
    ASSERT_TRUE(headers[0]->isOpen());
    // Header 0 is open and header 1 closed; the wait is on the closed one, whose address must have
    // a size before its position means anything.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return headers[1]->addressLabel().get_width() > 0; }));
    for (auto* header : headers) {
        graphene_point_t origin{0, 0};
        graphene_point_t inHeader{};
        auto* address = GTK_WIDGET(header->addressLabel().gobj());
        ASSERT_TRUE(gtk_widget_compute_point(address, GTK_WIDGET(header->gobj()), &origin, &inHeader));
        // Past the chevron only: an open header once drew its address in the middle of the row.
        EXPECT_LT(inHeader.x, 40) << header->addressLabel().get_text() << (header->isOpen() ? " open" : " closed");
    }
    window.unset_child();
}

TEST(SettingsBlocksAccessibility, SwitchRowsAndNoteHeadersReadAsOneElement) {
    expectInAccessibleProcess([] {
        SwitchRow row("Sounds", "Plays a sound.", true, "Quiet at night.", [](bool) {});
        auto* control = GTK_ACCESSIBLE(row.control().gobj());
        bool held = gtk_test_accessible_has_role(control, GTK_ACCESSIBLE_ROLE_SWITCH);
        // The check functions return null when the value matches and a description of the
        // difference otherwise, so null is the passing answer. Every result is folded into held,
        // the single value this block returns.
        held = held && gtk_test_accessible_check_property(control, GTK_ACCESSIBLE_PROPERTY_LABEL, "Sounds") == nullptr;
        held = held && gtk_test_accessible_check_property(control, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                          "Plays a sound. Quiet at night.") == nullptr;
        // The switch already carries the row's words as its label and description; left visible to
        // assistive technology, the text would be read a second time.
        held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(row.text().gobj()), GTK_ACCESSIBLE_STATE_HIDDEN);
        // Group labels and section titles are headings.
        GroupLabel group("Sounds and motion");
        held = held && gtk_test_accessible_has_role(GTK_ACCESSIBLE(group.label().gobj()), GTK_ACCESSIBLE_ROLE_HEADING);
        SectionHeader header(SettingsModel::Section::view);
        held = held &&
               gtk_test_accessible_has_role(GTK_ACCESSIBLE(header.titleLabel().gobj()), GTK_ACCESSIBLE_ROLE_HEADING);

        AccountNoteHeader closed({.id = "1", .email = "ann@example.com"}, "Best", false, [] {});
        // The keyboard stop is what a screen reader meets as the header's button.
        auto* button = GTK_ACCESSIBLE(closed.stop().gobj());
        held = held && gtk_test_accessible_check_property(button, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "ann@example.com, Best") == nullptr;
        held = held && gtk_test_accessible_check_state(button, GTK_ACCESSIBLE_STATE_EXPANDED, FALSE) == nullptr;
        closed.show({.id = "1", .email = "ann@example.com"}, "Best", true);
        held = held && gtk_test_accessible_check_property(button, GTK_ACCESSIBLE_PROPERTY_LABEL, "ann@example.com") ==
                           nullptr;
        held = held && gtk_test_accessible_check_state(button, GTK_ACCESSIBLE_STATE_EXPANDED, TRUE) == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo
