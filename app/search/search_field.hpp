#pragma once
#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/derived.hpp"

namespace velmo {

class InboxSearch;
class KeyHint;
class SymbolView;
class TextWell;

// The one-line field the open search is typed into: the search icon, the entry and the "Esc" cap in
// a well whose ring shows while the session has the keyboard in the field. The text is the
// session's: what the user types goes to the search, a text the search writes is shown without
// being sent back, and an unchanged text never reaches it. The prompt follows one derived value. The entry's focus and the session's
// `keyboardInField` follow each other both ways; a focus lost because the window went to the
// background changes nothing, so the field has the keyboard again when the window comes back. It
// handles no keys itself (the window's search keys do). Main thread only.
class SearchField : public SingleChildWidget {
public:
    static constexpr double height = 28;
    static constexpr double radius = 8;

    explicit SearchField(std::shared_ptr<InboxSearch> search);
    ~SearchField() override;
    SearchField(const SearchField&) = delete;
    SearchField& operator=(const SearchField&) = delete;

    [[nodiscard]] Gtk::Entry& entry() noexcept { return entry_; }
    [[nodiscard]] TextWell& well() noexcept { return *well_; }
    // The prompt and the entry's spoken name: "Search all mail" or "Search " and the scope's title.
    [[nodiscard]] const std::string& prompt() const noexcept { return prompt_.get(); }

private:
    [[nodiscard]] bool keyboardInField() const;
    // The session's side: the text and the ring; then the focus when `focusNow`.
    void follow(bool focusNow);
    void showPrompt();
    // Gives the entry the keyboard, or takes it from the entry (only when the entry has it).
    void applyFocus(bool focused);
    void entryFocusChanged(bool focused);

    std::shared_ptr<InboxSearch> search_;
    Derived<std::string> prompt_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<SymbolView> icon_;
    Gtk::Entry entry_;
    std::unique_ptr<KeyHint> escape_;
    std::unique_ptr<TextWell> well_;
    bool showing_ = false;
    // What the focus handlers last saw of the session: `keyboardInField` and `focusRequests`
    // (none without a session, a value of its own).
    std::optional<std::pair<bool, int>> seen_{};
    Subscription sessionChange_;
    Subscription promptChange_;
};

}  // namespace velmo
