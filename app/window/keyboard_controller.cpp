#include "app/window/keyboard_controller.hpp"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/window.h>

#include <string>
#include <utility>

#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/window/column_divider.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo {
namespace {

using Key = KeyEvent::Key;

Key keyOf(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_ISO_Enter: return Key::return_;
        case GDK_KEY_KP_Enter: return Key::keypadEnter;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
        case GDK_KEY_KP_Tab: return Key::tab;
        case GDK_KEY_space:
        case GDK_KEY_KP_Space: return Key::space;
        case GDK_KEY_BackSpace: return Key::backSpace;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete: return Key::delete_;
        case GDK_KEY_Escape: return Key::escape;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left: return Key::left;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right: return Key::right;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: return Key::down;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: return Key::up;
        case GDK_KEY_F9: return Key::f9;
        case GDK_KEY_F10: return Key::f10;
        case GDK_KEY_Menu: return Key::menu;
        default: return Key::other;
    }
}

// The text a keyval types; empty for keys that type nothing (arrows, function keys, modifiers).
std::string textOf(guint keyval) {
    const gunichar scalar = gdk_keyval_to_unicode(keyval);
    std::string text;
    if (scalar != 0 && scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF)) appendUTF8(text, scalar);
    return text;
}

KeyEvent::Modifiers modifiersOf(GdkModifierType state) {
    return {.control = (state & GDK_CONTROL_MASK) != 0,
            .alt = (state & GDK_ALT_MASK) != 0,
            .shift = (state & GDK_SHIFT_MASK) != 0,
            .super = (state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0};
}

bool isTextWidget(GtkWidget* widget) { return widget && (GTK_IS_TEXT(widget) || GTK_IS_TEXT_VIEW(widget)); }

// A list's rows keep the space bar for the list's command; any other focused widget is a control.
bool isControlFocus(GtkWidget* widget, GtkWidget* window) {
    if (widget == nullptr || widget == window) return false;
    for (const GType list : {GTK_TYPE_LIST_VIEW, GTK_TYPE_COLUMN_VIEW, GTK_TYPE_GRID_VIEW, GTK_TYPE_LIST_BOX}) {
        if (gtk_widget_get_ancestor(widget, list) != nullptr) return false;
    }
    return true;
}

// What a screen reader meets as a button, check box, radio button or switch, which Space and
// Return press: the toolkit's own buttons and every control of ours that takes their role.
bool isButtonFocus(GtkWidget* widget) {
    if (widget == nullptr) return false;
    switch (gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(widget))) {
        case GTK_ACCESSIBLE_ROLE_BUTTON:
        case GTK_ACCESSIBLE_ROLE_CHECKBOX:
        case GTK_ACCESSIBLE_ROLE_RADIO:
        case GTK_ACCESSIBLE_ROLE_SWITCH: return true;
        default: return false;
    }
}

// A text view asks its buffer; a one-line field tells only whether it keeps an undo history at all.
bool textCanUndo(GtkWidget* widget) {
    if (widget && GTK_IS_TEXT_VIEW(widget)) return gtk_text_buffer_get_can_undo(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)));
    return widget && GTK_IS_TEXT(widget) && gtk_editable_get_enable_undo(GTK_EDITABLE(widget));
}

}  // namespace

struct KeyboardController::Installed {
    Glib::RefPtr<Gtk::EventControllerKey> keys = Gtk::EventControllerKey::create();
    Glib::RefPtr<Gtk::GestureClick> clicks = Gtk::GestureClick::create();
    sigc::connection activity;
    sigc::connection focus;
    GtkWidget* composingIn = nullptr;  // the text widget whose preedit is followed
    gulong preedit = 0;
};

KeyboardController::KeyboardController(KeyboardMonitor& monitor, Gtk::Widget& content)
    : monitor_(monitor), content_(content) {
    monitor_.withoutAnimation = [](const std::function<void()>& changes) { withoutAnimation(changes); };
    monitor_.endEditing = [this] {
        if (window_) window_->unset_focus();
    };
}

KeyboardController::~KeyboardController() {
    uninstall();
    if (parkedFocus_) g_object_remove_weak_pointer(G_OBJECT(parkedFocus_), reinterpret_cast<gpointer*>(&parkedFocus_));
    monitor_.withoutAnimation = nullptr;
    monitor_.endEditing = nullptr;
}

KeyEvent KeyboardController::keyEvent(GdkDisplay* display, guint keyval, guint keycode, GdkModifierType state) {
    KeyEvent event;
    event.key = keyOf(keyval);
    event.modifiers = modifiersOf(state);
    event.text = textOf(keyval);
    // The same hardware key in the first group without modifiers: "j" for the key that types "о"
    // on a Cyrillic layout.
    guint firstGroup = 0;
    if (display && gdk_display_translate_key(display, keycode, GdkModifierType(0), 0, &firstGroup, nullptr, nullptr,
                                             nullptr)) {
        event.characters = lowercased(textOf(firstGroup));
    } else {
        event.characters = lowercased(event.text);
    }
    return event;
}

void KeyboardController::fill(KeyEvent& event) const {
    GtkWidget* focus = window_ ? gtk_root_get_focus(GTK_ROOT(window_->gobj())) : nullptr;
    event.hasTextFocus = isTextWidget(focus);
    event.focusInForm = liesInKeyboardForm(focus);
    event.focusInTray = liesInTrayLayer(focus);
    event.textCanUndo = textCanUndo(focus);
    // Only an existing wrapper: the focus can be a removed widget whose C++ side has gone, which
    // Glib::wrap would wrap a second time (with a warning).
    event.focusTakesArrows =
        focus && dynamic_cast<ColumnDivider*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(focus))) != nullptr;
    event.focusOnControl = isControlFocus(focus, window_ ? GTK_WIDGET(window_->gobj()) : nullptr);
    event.focusOnButton = isButtonFocus(focus);
    event.isComposing = isComposing_ && event.hasTextFocus;
}

bool KeyboardController::deliver(KeyEvent event) {
    if (!window_) return false;
    fill(event);
    return handle(event);
}

void KeyboardController::releaseHeldKeys() {
    // Each kept press meets the text focus of its own turn, as a typed one would.
    for (KeyEvent& event : std::exchange(held_, {})) (void)deliver(std::move(event));
}

bool KeyboardController::handle(const KeyEvent& event) {
    if (monitor_.handle(event)) return true;
    return event.type == KeyEvent::Type::keyDown && passedKey_ && passedKey_(event);
}

void KeyboardController::install(Gtk::Window& window) {
    if (window_) return;
    window_ = &window;
    installed_ = std::make_unique<Installed>();
    auto& keys = *installed_->keys;
    keys.set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys.signal_key_pressed().connect(
        [this](guint keyval, guint keycode, Gdk::ModifierType state) {
            KeyEvent event = keyEvent(window_->get_display()->gobj(), keyval, keycode, GdkModifierType(state));
            if (holds_ && holds_()) {
                held_.push_back(std::move(event));
                return true;
            }
            fill(event);
            return handle(event);
        },
        false);
    keys.signal_key_released().connect([this](guint keyval, guint, Gdk::ModifierType state) {
        if (keyval != GDK_KEY_Control_L && keyval != GDK_KEY_Control_R) return;
        // The state is the one before the release, which still holds Ctrl.
        KeyEvent event;
        event.type = KeyEvent::Type::modifiersChanged;
        event.modifiers = modifiersOf(GdkModifierType(state));
        event.modifiers.control = false;
        fill(event);
        monitor_.handle(event);
    });
    window.add_controller(installed_->keys);

    auto& clicks = *installed_->clicks;
    clicks.set_button(GDK_BUTTON_PRIMARY);
    clicks.set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    clicks.signal_pressed().connect([this](int, double x, double y) {
        KeyEvent event;
        event.type = KeyEvent::Type::leftMouseDown;
        fill(event);
        double contentX = 0;
        double contentY = 0;
        if (window_->translate_coordinates(content_, x, y, contentX, contentY) && contentX >= 0 && contentY >= 0 &&
            contentX < content_.get_width() && contentY < content_.get_height()) {
            event.location = Point{contentX, contentY};
        }
        // A claimed press reaches no view.
        if (monitor_.handle(event)) installed_->clicks->set_state(Gtk::EventSequenceState::CLAIMED);
    });
    window.add_controller(installed_->clicks);

    installed_->activity = window.property_is_active().signal_changed().connect([this] {
        if (window_ && !window_->is_active()) monitor_.applicationDidResignActive();
    });
    installed_->focus = window.property_focus_widget().signal_changed().connect([this] { followFocus(); });
    followFocus();
}

void KeyboardController::uninstall() {
    if (!window_) return;
    stopFollowingPreedit();
    installed_->activity.disconnect();
    installed_->focus.disconnect();
    window_->remove_controller(installed_->keys);
    window_->remove_controller(installed_->clicks);
    installed_.reset();
    window_ = nullptr;
    setComposing(false);
}

// The composing state is the preedit of the focused text widget: followed while it has the focus.
void KeyboardController::stopFollowingPreedit() {
    auto& installed = *installed_;
    if (installed.composingIn) {
        g_signal_handler_disconnect(installed.composingIn, installed.preedit);
        g_object_remove_weak_pointer(G_OBJECT(installed.composingIn), reinterpret_cast<gpointer*>(&installed.composingIn));
        installed.composingIn = nullptr;
    }
    setComposing(false);
}

void KeyboardController::setComposing(bool composing) {
    if (composing == isComposing_) return;
    isComposing_ = composing;
    if (composingChanged_) composingChanged_();
}

void KeyboardController::followFocus() {
    stopFollowingPreedit();
    auto& installed = *installed_;
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_->gobj()));
    if (!isTextWidget(focus)) return;
    installed.composingIn = focus;
    g_object_add_weak_pointer(G_OBJECT(focus), reinterpret_cast<gpointer*>(&installed.composingIn));
    installed.preedit = g_signal_connect(focus, "preedit-changed", G_CALLBACK(+[](GtkWidget*, const char* preedit, gpointer self) {
        static_cast<KeyboardController*>(self)->setComposing(preedit && *preedit);
    }), this);
}

bool KeyboardController::settingsDidChange(bool isOpen) {
    if (!window_) return false;
    if (isOpen) {
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_->gobj()));
        if (parkedFocus_) g_object_remove_weak_pointer(G_OBJECT(parkedFocus_), reinterpret_cast<gpointer*>(&parkedFocus_));
        parkedFocus_ = focus;
        if (parkedFocus_) g_object_add_weak_pointer(G_OBJECT(parkedFocus_), reinterpret_cast<gpointer*>(&parkedFocus_));
        window_->unset_focus();
        return false;
    }
    if (!parkedFocus_) return false;
    GtkWidget* parked = parkedFocus_;
    g_object_remove_weak_pointer(G_OBJECT(parked), reinterpret_cast<gpointer*>(&parkedFocus_));
    parkedFocus_ = nullptr;
    return gtk_widget_get_root(parked) == GTK_ROOT(window_->gobj()) && gtk_widget_grab_focus(parked);
}

}  // namespace velmo
