/*
 * Plays a scripted key into a window by offering it to one taker after another: the main window's
 * keyboard controller, then the application's accelerators, then the focused widget. The first
 * taker that reports the key as used ends the walk, so a shortcut doesn't also type its letter. A
 * window without MainWindow content starts at the accelerators. The last stage makes no GDK event;
 * it changes text, cursor and focus through GTK calls, choosing them by the kind of widget that
 * has the focus.
 */
#include "app/debug/script_input.hpp"

#include <gtk/gtk.h>
#include <gtkmm/window.h>

#include "app/window/keyboard_controller.hpp"
#include "app/window/main_window.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// A character key has no named counterpart and becomes other, so only the event's text and
// characters tell "a" from "b".
KeyEvent::Key eventKey(ScriptKeyRole role) {
    switch (role) {
        case ScriptKeyRole::return_: return KeyEvent::Key::return_;
        case ScriptKeyRole::tab: return KeyEvent::Key::tab;
        case ScriptKeyRole::space: return KeyEvent::Key::space;
        case ScriptKeyRole::backSpace: return KeyEvent::Key::backSpace;
        case ScriptKeyRole::escape: return KeyEvent::Key::escape;
        case ScriptKeyRole::left: return KeyEvent::Key::left;
        case ScriptKeyRole::right: return KeyEvent::Key::right;
        case ScriptKeyRole::down: return KeyEvent::Key::down;
        case ScriptKeyRole::up: return KeyEvent::Key::up;
        case ScriptKeyRole::character: break;
    }
    return KeyEvent::Key::other;
}

// With Control held nothing is typed: Ctrl+K leaves an entry's text as it was.
bool typesText(const ScriptKey& key) {
    return !key.control && (key.role == ScriptKeyRole::character || key.role == ScriptKeyRole::space);
}

// An entry's text: the selection is replaced, as typing does.
void typeIntoEditable(GtkEditable* editable, const ScriptKey& key) {
    int start = 0;
    int end = 0;
    const bool selected = gtk_editable_get_selection_bounds(editable, &start, &end);
    int position = gtk_editable_get_position(editable);
    if (typesText(key)) {
        if (selected) gtk_editable_delete_selection(editable);
        // Read again because deleting the selection can move the cursor: with all of "hello"
        // selected and the cursor at 5, the text now goes in at 0.
        position = gtk_editable_get_position(editable);
        // GTK moves position past what it inserted, so "a" typed at 2 leaves 3 for the cursor.
        gtk_editable_insert_text(editable, key.text.c_str(), -1, &position);
        gtk_editable_set_position(editable, position);
    } else if (key.role == ScriptKeyRole::backSpace) {
        if (selected) {
            gtk_editable_delete_selection(editable);
        } else if (position > 0) {
            // Positions count characters, not bytes, so an accented letter goes in one press. At
            // position 0 there is nothing before the cursor to delete.
            gtk_editable_delete_text(editable, position - 1, position);
        }
    } else if (key.role == ScriptKeyRole::left || key.role == ScriptKeyRole::right) {
        // GTK reads a position of -1 as the end of the text, so without the lower bound a left key
        // at 0 would jump to the end.
        gtk_editable_set_position(editable, std::max(0, position + (key.role == ScriptKeyRole::left ? -1 : 1)));
    } else if (key.role == ScriptKeyRole::return_) {
        gtk_widget_activate(GTK_WIDGET(editable));
    }
}

void typeIntoBuffer(GtkTextView* view, const ScriptKey& key) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    // Passed to each edit below as the default for text whose tags don't say otherwise, so a
    // read-only view keeps its text.
    const bool editable = gtk_text_view_get_editable(view);
    if (typesText(key) || key.role == ScriptKeyRole::return_ || key.role == ScriptKeyRole::tab) {
        const char* text = key.role == ScriptKeyRole::return_ ? "\n" : key.text.c_str();
        gtk_text_buffer_delete_selection(buffer, TRUE, editable);
        gtk_text_buffer_insert_interactive_at_cursor(buffer, text, -1, editable);
    } else if (key.role == ScriptKeyRole::backSpace) {
        // A deleted selection is the whole effect of the key; going on would also take the
        // character before it.
        if (gtk_text_buffer_delete_selection(buffer, TRUE, editable)) return;
        GtkTextIter cursor;
        gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
        gtk_text_buffer_backspace(buffer, &cursor, TRUE, editable);
    } else if (key.role == ScriptKeyRole::left || key.role == ScriptKeyRole::right) {
        GtkTextIter cursor;
        gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
        if (key.role == ScriptKeyRole::left) {
            // Steps by cursor position rather than by character, so the cursor doesn't land
            // between a letter and its combining accent.
            gtk_text_iter_backward_cursor_position(&cursor);
        } else {
            gtk_text_iter_forward_cursor_position(&cursor);
        }
        // Moves the insertion point and the selection bound together, which drops a selection.
        gtk_text_buffer_place_cursor(buffer, &cursor);
    }
}

// What the monitor left: the focused widget's own handling of the key.
void handToFocus(Gtk::Window& window, const ScriptKey& key) {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window.gobj()));
    // Comes before the check for a missing focus, since Tab can give a window its first focused
    // widget. A text view keeps Tab as input.
    if (key.role == ScriptKeyRole::tab && !(focus && GTK_IS_TEXT_VIEW(focus))) {
        gtk_widget_child_focus(GTK_WIDGET(window.gobj()), key.shift ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD);
        return;
    }
    if (!focus) return;
    // Text widgets are tested before the activation keys, so a space is typed into an entry but
    // presses a focused button.
    if (GTK_IS_EDITABLE(focus)) {
        typeIntoEditable(GTK_EDITABLE(focus), key);
    } else if (GTK_IS_TEXT_VIEW(focus)) {
        typeIntoBuffer(GTK_TEXT_VIEW(focus), key);
    } else if (key.role == ScriptKeyRole::return_ || key.role == ScriptKeyRole::space) {
        gtk_widget_activate(focus);
    } else if (key.role == ScriptKeyRole::up || key.role == ScriptKeyRole::down || key.role == ScriptKeyRole::left ||
               key.role == ScriptKeyRole::right) {
        const GtkDirectionType direction = key.role == ScriptKeyRole::up     ? GTK_DIR_UP
                                           : key.role == ScriptKeyRole::down ? GTK_DIR_DOWN
                                           : key.role == ScriptKeyRole::left ? GTK_DIR_LEFT
                                                                             : GTK_DIR_RIGHT;
        gtk_widget_child_focus(GTK_WIDGET(window.gobj()), direction);
    }
}

// A Ctrl key the keyboard controller passes on may be one of the application's accelerators
// (Ctrl+Q quits), which GTK's shortcut controllers take from a real key press before any widget.
// The command table's chords (Ctrl+T shows Today) the controller runs itself.
bool activateAccelerator(Gtk::Window& window, const ScriptKey& key) {
    GtkApplication* application = gtk_window_get_application(window.gobj());
    if (!key.control || !application) return false;
    // Shift is part of the looked-up name, so Ctrl+Shift+T doesn't find an action set for Ctrl+T.
    const auto modifiers = static_cast<GdkModifierType>(GDK_CONTROL_MASK | (key.shift ? GDK_SHIFT_MASK : 0));
    gchar* accelerator = gtk_accelerator_name(key.keyval, modifiers);
    gchar** actions = gtk_application_get_actions_for_accel(application, accelerator);
    g_free(accelerator);
    bool activated = false;
    // Several actions can share an accelerator; the loop tries them in turn until one is
    // activated.
    for (gchar** detailed = actions; !activated && detailed && *detailed; ++detailed) {
        gchar* name = nullptr;
        GVariant* target = nullptr;
        if (!g_action_parse_detailed_name(*detailed, &name, &target, nullptr)) continue;
        // The lookup starts at the window, where a name such as win.show-today is resolved.
        activated = gtk_widget_activate_action_variant(GTK_WIDGET(window.gobj()), name, target);
        g_free(name);
        // An action without a parameter has no target, and g_variant_unref, unlike g_free, doesn't
        // take null.
        if (target) g_variant_unref(target);
    }
    g_strfreev(actions);
    return activated;
}

}  // namespace

KeyEvent scriptKeyEvent(const ScriptKey& key) {
    KeyEvent event;
    event.type = KeyEvent::Type::keyDown;
    event.key = eventKey(key.role);
    event.text = key.text;
    // The text keeps its case while characters doesn't: "K" gives text "K" and characters "k".
    event.characters = lowercased(key.text);
    event.modifiers.control = key.control;
    event.modifiers.shift = key.shift;
    return event;
}

KeyEvent scriptReleaseEvent() {
    KeyEvent event;
    event.type = KeyEvent::Type::modifiersChanged;
    return event;
}

void typeScriptKey(Gtk::Window& window, const ScriptKey& key) {
    auto* content = MainWindow::of(window);
    if (content && content->keyboardController().deliver(scriptKeyEvent(key))) return;
    if (activateAccelerator(window, key)) return;
    handToFocus(window, key);
}

// Only the keyboard controller hears of a release; a window without MainWindow content ignores it.
void releaseScriptModifiers(Gtk::Window& window) {
    if (auto* content = MainWindow::of(window)) {
        (void)content->keyboardController().deliver(scriptReleaseEvent());
    }
}

}  // namespace velmo
