#pragma once
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/textview.h>
#include <sigc++/connection.h>

#include <functional>
#include <string>

namespace velmo {

// The note of the to-do pane: a plain-text view with no scroller of its own that grows with its
// text, so the pane's scroller moves it with the rest of the column. It reports when it gains and
// loses the keyboard, hands Tab and Shift+Tab to the window's focus chain, gives the keyboard up
// on Escape and breaks the line on Return. While it has the keyboard the model's copy of the note
// never overwrites what is being typed. Main thread only.
class TodoNoteEditor : public Gtk::TextView {
public:
    static constexpr int kMinimumHeight = 52;
    // Above and below the text.
    static constexpr int kVerticalInset = 4;
    // The pane's widest column, for a layout that proposes no width.
    static constexpr int kDefaultWidth = 696;

    // What the pane gives the editor on every update.
    struct Content {
        std::string text;   // the note as the model holds it
        std::string label;  // the accessible name and placeholder; read only when the editor is made
        bool wantsFocus = false;
        // With the whole text after every edit.
        std::function<void(const std::string&)> onChange;
        // When the editor takes the keyboard, and when it loses it or is removed while holding it.
        std::function<void()> onBegin;
        std::function<void()> onEnd;
    };

    explicit TodoNoteEditor(Content content);
    // Removed while it holds the keyboard, it calls `onEnd` once.
    ~TodoNoteEditor() override;
    TodoNoteEditor(const TodoNoteEditor&) = delete;
    TodoNoteEditor& operator=(const TodoNoteEditor&) = delete;

    // The newest content: its closures replace the old ones; its text shows only while the editor
    // does not hold the keyboard; `wantsFocus` queues one focus request for when the main loop is
    // idle, unless the editor holds the keyboard already.
    void update(Content content);

    [[nodiscard]] std::string text() const;
    // The editor is its window's focus widget, and `onBegin` has been called.
    [[nodiscard]] bool isEditing() const noexcept { return editing_; }
    [[nodiscard]] bool hasQueuedFocus() const noexcept { return focusRequest_.connected(); }
    // The laid-out text's height plus the insets, rounded up, at least kMinimumHeight; at
    // kDefaultWidth when `width` is not positive.
    [[nodiscard]] int heightFor(int width) const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;

private:
    [[nodiscard]] bool holdsFocus() const;
    void followRoot();
    void forgetRoot();
    void refreshFocus();

    Content content_;
    bool editing_ = false;
    bool applyingModel_ = false;
    Glib::RefPtr<Gtk::EventControllerKey> keys_;
    sigc::connection focusRequest_;
    sigc::connection rootChanged_;
    gulong focusWatch_ = 0;
    GObject* watchedRoot_ = nullptr;
};

}  // namespace velmo
