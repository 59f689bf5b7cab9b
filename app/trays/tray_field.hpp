#pragma once
#include <gtkmm/entry.h>

#include <functional>
#include <memory>
#include <string>

#include "app/gtk/single_child_widget.hpp"

namespace velmo {

class TextWell;

// Takes the theme's frame off a tray's entry, whose well draws the ground and the ring; the prompt,
// a child node only a display-wide rule reaches, takes the tertiary text colour of the appearance
// shown when the field is made.
void plainTrayField(Gtk::Widget& field);
// An entry drawn in a well: 13-point text in the primary colour, no frame of its own, the prompt
// as `plainTrayField` gives it.
void plainWellEntry(Gtk::Entry& entry);

// The capsule text field of the trays that hold a form: 13-point text in the primary colour, the
// prompt in the tertiary one, inset 12 at the sides, at least 36 high and as wide as the tray, on
// the field ground of radius 18 with the ring while it has the keyboard. The text is the model's:
// what the user types goes to `written`, and `show` puts the model's text back without calling it.
// Main thread only.
class TrayField : public SingleChildWidget {
public:
    static constexpr double height = 36;
    static constexpr double radius = 18;

    // `label` names the field for assistive technologies.
    TrayField(const std::string& prompt, const std::string& label, std::function<void(std::string)> written);
    ~TrayField() override;
    TrayField(const TrayField&) = delete;
    TrayField& operator=(const TrayField&) = delete;

    // Shows the model's text when it differs from the field's, the cursor at its end.
    void show(const std::string& text);
    [[nodiscard]] std::string text() const;
    [[nodiscard]] Gtk::Entry& entry() noexcept { return entry_; }
    // The field, or anything in it, has the keyboard.
    [[nodiscard]] bool hasKeyboard() const;
    // Gives the field the keyboard, the cursor after its text.
    void takeKeyboard();

private:
    Gtk::Entry entry_;
    std::unique_ptr<TextWell> well_;
    std::function<void(std::string)> written_;
    bool showing_ = false;
};

}  // namespace velmo
