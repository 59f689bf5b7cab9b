#pragma once
#include <gdk/gdk.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/window/key_event.hpp"

typedef struct _GtkWidget GtkWidget;

namespace Gtk {
class EventControllerKey;
class GestureClick;
class Widget;
class Window;
}  // namespace Gtk

namespace velmo {

class KeyboardMonitor;

// Puts the keyboard monitor in front of a window's views: a key controller and a click gesture in
// the capture phase hand it every key press, Ctrl release and primary click first, and what it
// consumes no view sees. The window's loss of activity ends a quick switch, and the focus is parked
// while the settings cover the window. Main thread only.
// The keys it hands on are not accelerators because GTK runs the application's accelerators
// before the focused field: a letter, Backspace or Ctrl+Z there must stay the field's, which only
// the monitor, knowing the text focus, can leave it. The chords no field takes are offered to the
// window once the monitor passed them.
class KeyboardController {
public:
    // `content` is the widget whose top left the click locations count from.
    KeyboardController(KeyboardMonitor& monitor, Gtk::Widget& content);
    ~KeyboardController();
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    // Attaches to the window; nothing while attached to one already.
    void install(Gtk::Window& window);
    void uninstall();
    [[nodiscard]] bool isInstalled() const noexcept { return window_ != nullptr; }
    // Opening parks the window's focus (no list or field keeps typing under the settings);
    // closing gives it back to the widget that had it, when that still exists and takes it.
    // Whether it went back there.
    bool settingsDidChange(bool isOpen);

    // Whether an input method composes in the focused text field, which then owns every key; told
    // to `changed` whenever that turns.
    [[nodiscard]] bool isComposing() const noexcept { return isComposing_; }
    void onComposingChanged(std::function<void()> changed) { composingChanged_ = std::move(changed); }
    // Offered each key press the monitor passed, before the focused view has it; true consumes it.
    // The window's chords run here, after the routing that knows where the keys are.
    void onPassedKey(std::function<bool(const KeyEvent&)> passed) { passedKey_ = std::move(passed); }

    // While `hold` answers true, the window's key presses are kept instead of handled: nothing the
    // keys reach exists yet. `releaseHeldKeys` delivers the kept presses, in order, as `deliver`
    // does, once the window has what takes them.
    void holdKeysWhile(std::function<bool()> hold) { holds_ = std::move(hold); }
    void releaseHeldKeys();

    // Hands a key press or modifier change made by the scripted-run driver to the monitor, with
    // the window's text focus filled in as for a real key; whether the monitor consumed it. False
    // while not installed.
    bool deliver(KeyEvent event);

    // A key press as the monitor reads it: the first layout group's character of the hardware key,
    // so letter shortcuts work on any layout, and the text the pressed key types.
    [[nodiscard]] static KeyEvent keyEvent(GdkDisplay* display, guint keyval, guint keycode, GdkModifierType state);

private:
    struct Installed;

    void fill(KeyEvent& event) const;
    void followFocus();
    void stopFollowingPreedit();
    void setComposing(bool composing);
    bool handle(const KeyEvent& event);

    KeyboardMonitor& monitor_;
    Gtk::Widget& content_;
    Gtk::Window* window_ = nullptr;
    std::unique_ptr<Installed> installed_;
    bool isComposing_ = false;
    std::function<void()> composingChanged_;
    std::function<bool(const KeyEvent&)> passedKey_;
    std::function<bool()> holds_;
    std::vector<KeyEvent> held_;
    GtkWidget* parkedFocus_ = nullptr;  // a weak pointer: cleared when the widget goes
};

}  // namespace velmo
