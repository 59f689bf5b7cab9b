#include "app/todos/todo_note_editor.hpp"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/root.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <utility>

#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr const char* kTodoNoteClass = "velmo-todo-note";

// The caret in the accent colour, once per display.
void todoNoteCaret() {
    static bool added = false;
    if (added) return;
    added = true;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(std::string("textview.") + kTodoNoteClass + " > text { caret-color: @" +
                             GtkTokenSheet::colorName(ColorToken::accent) + "; }");
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Images and embedded widgets never enter the note: a paste or drop from another text view of
// this process would bring them along with its text. Both signals carry an iterator and the item.
void todoNoteRefuse(GtkTextBuffer* buffer, const char* signal) {
    g_signal_connect(buffer, signal, G_CALLBACK(+[](GtkTextBuffer* self, gpointer, gpointer, gpointer name) {
                         g_signal_stop_emission_by_name(self, static_cast<const char*>(name));
                     }),
                     const_cast<char*>(signal));
}

}  // namespace

TodoNoteEditor::TodoNoteEditor(Content content) : Glib::ObjectBase("VelmoTodoNoteEditor"), content_(std::move(content)) {
    set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    set_accepts_tab(false);
    set_left_margin(0);
    set_right_margin(0);
    set_top_margin(kVerticalInset);
    set_bottom_margin(kVerticalInset);
    applyTextViewStyle(*this, TextStyle::body, kTodoNoteClass);
    add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    todoNoteCaret();
    get_buffer()->set_enable_undo(true);
    get_buffer()->set_text(content_.text);

    GtkTextBuffer* buffer = get_buffer()->gobj();
    todoNoteRefuse(buffer, "insert-paintable");
    todoNoteRefuse(buffer, "insert-child-anchor");
    get_buffer()->signal_changed().connect([this] {
        if (!applyingModel_ && content_.onChange) content_.onChange(text());
        queue_resize();
    });

    keys_ = Gtk::EventControllerKey::create();
    keys_->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys_->signal_key_pressed().connect(
        [this](guint key, guint, Gdk::ModifierType) {
            if (key != GDK_KEY_Escape) return false;
            // Escape gives the keyboard up; the window keeps no focus widget.
            if (auto* root = get_root()) gtk_root_set_focus(root->gobj(), nullptr);
            return true;
        },
        false);
    add_controller(keys_);

    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, content_.label.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_PLACEHOLDER, content_.label.c_str(), -1);
    rootChanged_ = connect_property_changed("root", [this] { followRoot(); });
    followRoot();
    update(content_);
}

TodoNoteEditor::~TodoNoteEditor() {
    focusRequest_.disconnect();
    rootChanged_.disconnect();
    forgetRoot();
    if (editing_) {
        editing_ = false;
        if (content_.onEnd) content_.onEnd();
    }
}

void TodoNoteEditor::update(Content content) {
    std::string label = std::move(content_.label);
    content_ = std::move(content);
    content_.label = std::move(label);
    if (!holdsFocus() && text() != content_.text) {
        applyingModel_ = true;
        get_buffer()->set_text(content_.text);
        applyingModel_ = false;
        queue_resize();
    }
    if (content_.wantsFocus && !holdsFocus() && !focusRequest_.connected()) {
        focusRequest_ = Glib::signal_idle().connect([this] {
            if (get_realized() && !holdsFocus()) grab_focus();
            return false;
        });
    }
}

std::string TodoNoteEditor::text() const {
    const auto buffer = get_buffer();
    return buffer->get_text(buffer->begin(), buffer->end(), true);
}

bool TodoNoteEditor::holdsFocus() const {
    auto* root = const_cast<TodoNoteEditor*>(this)->get_root();
    if (!root) return false;
    GtkWidget* focus = gtk_root_get_focus(root->gobj());
    auto* self = const_cast<GtkWidget*>(GTK_WIDGET(gobj()));
    return focus != nullptr && (focus == self || gtk_widget_is_ancestor(focus, self));
}

void TodoNoteEditor::followRoot() {
    auto* root = get_root();
    GObject* now = root ? G_OBJECT(root->gobj()) : nullptr;
    if (now != watchedRoot_) {
        forgetRoot();
        watchedRoot_ = now;
        if (now) {
            // A window finalised first clears the pointer, so nothing disconnects from it later.
            g_object_add_weak_pointer(now, reinterpret_cast<gpointer*>(&watchedRoot_));
            focusWatch_ = g_signal_connect_swapped(now, "notify::focus-widget",
                                                   G_CALLBACK(+[](TodoNoteEditor* self) { self->refreshFocus(); }), this);
        }
    }
    refreshFocus();
}

void TodoNoteEditor::forgetRoot() {
    if (!watchedRoot_) return;
    g_signal_handler_disconnect(watchedRoot_, focusWatch_);
    g_object_remove_weak_pointer(watchedRoot_, reinterpret_cast<gpointer*>(&watchedRoot_));
    watchedRoot_ = nullptr;
    focusWatch_ = 0;
}

void TodoNoteEditor::refreshFocus() {
    const bool holds = holdsFocus();
    if (holds == editing_) return;
    editing_ = holds;
    // The newest closures, read at the time of the change.
    const auto call = holds ? content_.onBegin : content_.onEnd;
    if (call) call();
}

Gtk::SizeRequestMode TodoNoteEditor::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void TodoNoteEditor::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    Gtk::TextView::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = heightFor(forSize);
        minimumBaseline = naturalBaseline = -1;
    }
}

int TodoNoteEditor::heightFor(int width) const {
    const int laidOutWidth = width > 0 ? width : kDefaultWidth;
    // The view's own context carries the font its style sheet gives it. The view lays out each
    // paragraph alone and rounds its height to whole pixels, so the sum is taken the same way.
    auto layout = const_cast<TodoNoteEditor*>(this)->create_pango_layout("");
    layout->set_width(laidOutWidth * PANGO_SCALE);
    layout->set_wrap(Pango::WrapMode::WORD_CHAR);
    const std::string note = text();
    int textHeight = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = note.find('\n', start);
        layout->set_text(note.substr(start, end == std::string::npos ? std::string::npos : end - start));
        Pango::Rectangle ink;
        Pango::Rectangle logical;
        layout->get_extents(ink, logical);
        textHeight += PANGO_PIXELS(logical.get_height());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::max(kMinimumHeight, textHeight + 2 * kVerticalInset);
}

}  // namespace velmo
