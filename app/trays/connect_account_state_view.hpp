#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string_view>

#include "app/gtk/single_child_widget.hpp"

namespace velmo {

class KeyHint;
class StyledButton;

// The window's empty state while it has no mail account: a title, one line of explanation and
// the primary button that starts connecting a Gmail account, which says "Waiting for Google" and
// cannot be pressed while a sign-in runs. Its key cap only shows the key; a host that wants Enter
// to work binds it itself. Centred in all the room it is given. Main thread only.
class ConnectAccountStateView : public SingleChildWidget {
public:
    static constexpr std::string_view titleText = "No account yet.";
    static constexpr std::string_view explanationText = "Add a Gmail account and your mail lands here.";
    static constexpr std::string_view addTitle = "Add account";
    static constexpr std::string_view waitingTitle = "Waiting for Google";

    ConnectAccountStateView(bool isSigningIn, std::function<void()> add);
    ~ConnectAccountStateView() override;

    // The host's new state: the button's title and whether it can be pressed follow it.
    void setSigningIn(bool isSigningIn);

    [[nodiscard]] bool isSigningIn() const noexcept { return isSigningIn_; }
    [[nodiscard]] Gtk::Box& textBlock() noexcept { return textBlock_; }
    [[nodiscard]] Gtk::Label& buttonTitle() noexcept { return buttonTitle_; }
    [[nodiscard]] KeyHint& keyHint() noexcept { return *key_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

private:
    bool isSigningIn_;
    std::function<void()> add_;
    Gtk::Box column_;
    Gtk::Box textBlock_;
    Gtk::Label title_;
    Gtk::Label explanation_;
    Gtk::Box buttonLabel_;
    Gtk::Label buttonTitle_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
