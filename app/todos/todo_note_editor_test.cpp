#include "app/todos/todo_note_editor.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

// A note editor above a field in a 400-wide window that takes real keys; the note's model is a
// string that each edit writes and that goes back to the editor, as the pane does.
class TodoNoteEditorTest : public testing::Test {
protected:
    void SetUp() override {
        editor = std::make_unique<TodoNoteEditor>(content());
        column.append(*editor);
        column.append(after);
        column.set_valign(Gtk::Align::START);
        window.set_decorated(false);
        window.set_default_size(400, 500);
        window.set_child(column);
        ASSERT_TRUE(presentForInput(window, *editor));
        // The window hands its first focusable widget the keyboard as it opens; each test starts
        // with the editor idle.
        gtk_root_set_focus(GTK_ROOT(window.gobj()), nullptr);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !editor->isEditing(); }));
        begins = ends = 0;
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
        if (editor) column.remove(*editor);
        editor.reset();
    }

    TodoNoteEditor::Content content(bool wantsFocus = false) {
        return {.text = note,
                .label = "Add a note",
                .wantsFocus = wantsFocus,
                .onChange =
                    [this](const std::string& text) {
                        note = text;
                        ++changes;
                        // The model's answer comes straight back, as the pane's next update.
                        editor->update(content());
                    },
                .onBegin = [this] { ++begins; },
                .onEnd = [this] { ++ends; }};
    }
    bool focusEditor() {
        editor->grab_focus();
        return iterateMainLoopUntil([&] { return editor->isEditing(); });
    }
    [[nodiscard]] int caret() const {
        const auto buffer = editor->get_buffer();
        return buffer->get_insert()->get_iter().get_offset();
    }
    bool showsText(const std::string& text) {
        return iterateMainLoopUntil([&] { return editor->text() == text; });
    }

    GtkStarted started;
    std::string note;
    int changes = 0;
    int begins = 0;
    int ends = 0;
    Gtk::Window window;
    Gtk::Box column{Gtk::Orientation::VERTICAL};
    std::unique_ptr<TodoNoteEditor> editor;
    Gtk::Entry after;
};

TEST_F(TodoNoteEditorTest, GrowsWithItsLaidOutText) {
    EXPECT_EQ(editor->get_height(), TodoNoteEditor::kMinimumHeight);
    EXPECT_EQ(editor->heightFor(0), TodoNoteEditor::kMinimumHeight);
    // One line's height as the view itself lays the text out.
    note = "one";
    editor->update(content());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return editor->get_height() > 0; }));
    int lineY = 0;
    int lineHeight = 0;
    gtk_text_view_get_line_yrange(editor->gobj(), editor->get_buffer()->begin().gobj(), &lineY, &lineHeight);
    ASSERT_GT(lineHeight, 0);

    note = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
    editor->update(content());
    const int expected = static_cast<int>(std::ceil(10.0 * lineHeight + 2 * TodoNoteEditor::kVerticalInset));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return std::abs(editor->get_height() - expected) <= 1; }))
        << editor->get_height() << " against " << expected;
    EXPECT_EQ(editor->heightFor(editor->get_width()), editor->get_height());
    // A long line wraps at the width it is given, and the proposal without one is 696 wide.
    note = std::string(400, 'x');
    editor->update(content());
    EXPECT_GT(editor->heightFor(200), editor->heightFor(0));
    EXPECT_EQ(editor->heightFor(0), editor->heightFor(TodoNoteEditor::kDefaultWidth));
}

TEST_F(TodoNoteEditorTest, TypingGoesThroughTheModelAndKeepsTheCaret) {
    ASSERT_TRUE(focusEditor());
    EXPECT_EQ(begins, 1);
    ASSERT_TRUE(xdotool("type --delay 30 ac"));
    ASSERT_TRUE(showsText("ac"));
    ASSERT_TRUE(xdotool("key Left"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return caret() == 1; }));
    ASSERT_TRUE(xdotool("type b"));
    ASSERT_TRUE(showsText("abc"));
    EXPECT_EQ(note, "abc");
    EXPECT_EQ(caret(), 2);
    // Return breaks the line.
    ASSERT_TRUE(xdotool("key End Return"));
    ASSERT_TRUE(xdotool("type d"));
    ASSERT_TRUE(showsText("abc\nd"));
    EXPECT_EQ(note, "abc\nd");
    EXPECT_EQ(ends, 0);
}

TEST_F(TodoNoteEditorTest, TabMovesOnAndEscapeEndsEditingOnce) {
    ASSERT_TRUE(focusEditor());
    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !editor->isEditing(); }));
    EXPECT_TRUE(after.has_focus() || (after.get_state_flags() & Gtk::StateFlags::FOCUS_WITHIN) != Gtk::StateFlags{});
    EXPECT_EQ(editor->text(), "");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ends, 1);
    ASSERT_TRUE(xdotool("key shift+Tab"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return editor->isEditing(); }));
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(editor->text(), "");

    ASSERT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !editor->isEditing(); }));
    EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(window.gobj())), nullptr);
    // Let late events in: still one end for the one edit.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    iterateMainLoopUntil([&] { return std::chrono::steady_clock::now() >= settled; });
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(begins, 2);
}

TEST_F(TodoNoteEditorTest, TheModelsTextShowsOnlyWhileTheEditorIsIdle) {
    note = "from elsewhere";
    editor->update(content());
    EXPECT_EQ(editor->text(), "from elsewhere");
    EXPECT_EQ(changes, 0);  // the model's own text is no edit

    ASSERT_TRUE(focusEditor());
    note = "changed meanwhile";
    editor->update(content());
    EXPECT_EQ(editor->text(), "from elsewhere");
    ASSERT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !editor->isEditing(); }));
    editor->update(content());
    EXPECT_EQ(editor->text(), "changed meanwhile");
}

TEST_F(TodoNoteEditorTest, AFocusRequestIsQueuedOnceAndOnlyWhenNeeded) {
    editor->update(content(true));
    EXPECT_TRUE(editor->hasQueuedFocus());
    editor->update(content(true));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return editor->isEditing(); }));
    EXPECT_FALSE(editor->hasQueuedFocus());
    EXPECT_EQ(begins, 1);
    // Already holding the keyboard: nothing is queued.
    editor->update(content(true));
    EXPECT_FALSE(editor->hasQueuedFocus());

    // An editor in no window drops its request.
    int strayBegins = 0;
    TodoNoteEditor stray({.text = "", .label = "Add a note", .wantsFocus = true, .onBegin = [&] { ++strayBegins; }});
    EXPECT_TRUE(stray.hasQueuedFocus());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !stray.hasQueuedFocus(); }));
    EXPECT_EQ(strayBegins, 0);
    EXPECT_TRUE(editor->isEditing());
}

TEST_F(TodoNoteEditorTest, RemovingItWhileEditingEndsTheEditOnce) {
    ASSERT_TRUE(focusEditor());
    column.remove(*editor);
    editor.reset();
    EXPECT_EQ(ends, 1);
    // Destroyed while it still stands in the window, too.
    editor = std::make_unique<TodoNoteEditor>(content());
    column.prepend(*editor);
    ASSERT_TRUE(focusEditor());
    editor.reset();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(begins, 2);
}

TEST_F(TodoNoteEditorTest, PastedRichTextArrivesAsText) {
    // Another text view's bold run and image, copied in this process.
    auto rich = Gtk::TextBuffer::create();
    rich->set_text("bold ");
    const auto bold = rich->create_tag("bold");
    bold->property_weight() = 700;
    rich->apply_tag(bold, rich->begin(), rich->end());
    auto image = Gdk::Texture::create_for_pixbuf(Gdk::Pixbuf::create(Gdk::Colorspace::RGB, true, 8, 4, 4));
    auto end = rich->end();
    gtk_text_buffer_insert_paintable(rich->gobj(), end.gobj(), GDK_PAINTABLE(image->gobj()));
    end = rich->end();
    rich->insert(end, "text");
    rich->select_range(rich->begin(), rich->end());
    rich->copy_clipboard(editor->get_clipboard());

    ASSERT_TRUE(focusEditor());
    ASSERT_TRUE(xdotool("key ctrl+v"));
    ASSERT_TRUE(showsText("bold text"));
    EXPECT_EQ(note, "bold text");
    EXPECT_EQ(editor->get_buffer()->get_char_count(), 9);
}

TEST(TodoNoteEditorAccessibility, IsATextFieldNamedByItsLabel) {
    expectInAccessibleProcess(
        [] {
            bool held = false;
            {
                TodoNoteEditor editor({.text = "Bring the forms", .label = "Add a note"});
                Gtk::Window window;
                window.set_title("Velmo");
                window.set_child(editor);
                window.present();
                if (!iterateMainLoopUntil([&] { return editor.get_width() > 0; })) return false;
                const std::string tree = readOwnAccessibility("tree");
                std::cerr << tree;
                held = tree.find("\ttext\tAdd a note\t") != std::string::npos;
                window.unset_child();
                window.destroy();
            }
            return held;
        },
        "atspi");
}

}  // namespace
}  // namespace velmo
