#pragma once
#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/design/focus_stop.hpp"
#include "ui/design/button_look.hpp"
#include "ui/design/key_hint_style.hpp"

namespace velmo {

class KeyHint;
class MorphingTextView;
class StyledButton;

// A role button's label: its title (changes cross-fade), then the shortcut's key cap when there is
// one, as a chip on quiet grounds and on-accent on primary and danger ones. Main thread only.
class ControlButtonTitle : public Gtk::Box {
public:
    ControlButtonTitle(std::string title, std::optional<std::string> keyHint, ControlButtonRole role);
    ~ControlButtonTitle() override;

    void setTitle(std::string title);
    [[nodiscard]] const std::string& title() const noexcept;
    // None without a key.
    [[nodiscard]] KeyHint* keyHint() const noexcept { return hint_.get(); }

    // The cap's style on a button of `role`.
    [[nodiscard]] static KeyHintStyle hintStyle(ControlButtonRole role) noexcept;

private:
    std::unique_ptr<MorphingTextView> text_;
    std::unique_ptr<KeyHint> hint_;
};

// The command button of settings sections and trays: a role label (no ring of its own) in a
// focus stop of radius 8 that draws the ring around it; a click, Space or Return call `action`.
// Its label is a `ControlButtonTitle`, whose title names the button for assistive technologies.
class ControlButton : public FocusStop {
public:
    ControlButton(ControlButtonRole role, std::function<void()> action, std::string title,
                  std::optional<std::string> keyHint = std::nullopt);
    ~ControlButton() override;

    void setTitle(std::string title);
    [[nodiscard]] ControlButtonTitle& title() noexcept { return *title_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

private:
    std::function<void()> action_;
    std::unique_ptr<ControlButtonTitle> title_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
