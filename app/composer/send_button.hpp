#pragma once
#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/uptime_clock.hpp"
#include "ui/composer/send_button_look.hpp"
#include "ui/design/layout.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class ComposerModel;
class FrameAnimator;
class KeyHint;
class RollingText;
class StyledButton;

// The composer's one send control for the whole life of a send: it sends, then for the undo
// window it is an undo button counting the seconds down on a one-second timer aligned to the
// window's start, then it shows the mail on its way and gone, disabled. Everything it shows comes
// from `SendButtonLook` for the state last given; a press acts on that state alone. The send and
// undo caps are two views, so switching fades one out and the other in. Main thread only.
class SendButton : public SingleChildWidget {
public:
    static constexpr int width = static_cast<int>(Layout::composerSendWidth);
    static constexpr int height = 28;

    // The countdown runs on `uptime` from when an undo window first shows, as the undo time itself
    // does: a wall clock set meanwhile neither stops nor jumps it.
    SendButton(std::string title, std::function<void()> send, std::function<void()> undo, Clock now = systemClock(),
               Uptime uptime = systemUptime());
    ~SendButton() override;
    SendButton(const SendButton&) = delete;
    SendButton& operator=(const SendButton&) = delete;

    // `isSubmitting`: the draft's send is being checked or handed over; an idle press then does
    // nothing and the button is insensitive.
    void setState(ComposerSendState state, bool isSubmitting = false);
    // The idle wording ("Send", or "Send now" for a scheduled draft).
    void setTitle(std::string title);
    // Shows the model's send state for its open draft from now on, sending through the window's
    // send command and undoing through the model.
    static std::unique_ptr<SendButton> forComposer(const std::shared_ptr<ComposerModel>& model,
                                                   Clock now = systemClock(), Uptime uptime = systemUptime());

    [[nodiscard]] const SendButtonLook& look() const noexcept { return look_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] std::string labelText() const;
    // The seconds shown, empty outside the undo window.
    [[nodiscard]] std::string countdownText() const;
    // The countdown's two labels (shown and leaving) and the part that fades them.
    [[nodiscard]] RollingText& countdown() noexcept { return *countdown_; }
    [[nodiscard]] RollingText& label() noexcept { return *label_; }
    [[nodiscard]] KeyHint& sendHint() noexcept { return *sendHint_; }
    [[nodiscard]] KeyHint& undoHint() noexcept { return *undoHint_; }
    // Whether each cap shows, or is fading in, for the state last given.
    [[nodiscard]] bool showsSendHint() const noexcept;
    [[nodiscard]] bool showsUndoHint() const noexcept;

private:
    void redraw();
    void scheduleTick();
    // The wall time the countdown reads: the wall clock when this undo window first showed, moved
    // on by `uptime_` since.
    [[nodiscard]] WallTime countdownNow(const ComposerSendState::Undoable& undoable);

    std::string title_;
    std::function<void()> send_;
    // The window's action a send press runs instead of `send_`; empty for none.
    std::string sendAction_;
    std::function<void()> undo_;
    Clock now_;
    Uptime uptime_;
    struct Countdown {
        std::string receiptID;
        WallTime sendsAt;
        AnchoredWallTime start;
    };
    std::optional<Countdown> undoWindow_{};
    ComposerSendState state_{};
    bool isSubmitting_ = false;
    SendButtonLook look_{};
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<RollingText> label_;
    std::unique_ptr<RollingText> countdown_;
    std::unique_ptr<KeyHint> sendHint_;
    std::unique_ptr<KeyHint> undoHint_;
    std::unique_ptr<FrameAnimator> sendHintFade_;
    std::unique_ptr<FrameAnimator> undoHintFade_;
    std::unique_ptr<FrameAnimator> countdownFade_;
    std::unique_ptr<StyledButton> button_;
    sigc::connection tick_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
