#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

namespace velmo {

class KeyHint;
class StyledButton;

// A button of the bars at the foot of the list: its title verbatim beside the key cap of the key
// that does the same, in the bar style, heard as the title with the hint "Key " and the key. It
// takes no keyboard focus and registers no shortcut: the window's key handling owns the key.
// Main thread only.
class KeyedBarButton {
public:
    KeyedBarButton(const std::string& title, std::string key, std::function<void()> action);
    ~KeyedBarButton();
    KeyedBarButton(const KeyedBarButton&) = delete;
    KeyedBarButton& operator=(const KeyedBarButton&) = delete;

    void setTitle(const std::string& title);
    [[nodiscard]] std::string title() const { return title_.get_text(); }
    [[nodiscard]] const std::string& key() const noexcept { return key_; }
    [[nodiscard]] KeyHint& keyHint() noexcept { return *keyHint_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

private:
    std::string key_;
    std::function<void()> action_;
    Gtk::Box label_;
    Gtk::Label title_;
    std::unique_ptr<KeyHint> keyHint_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
