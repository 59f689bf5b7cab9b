#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/commands/key_stroke.hpp"
#include "ui/composer/composer_send_state.hpp"
#include "ui/design/key_hint_style.hpp"

namespace velmo {

// What the composer's send button shows for a send state: it sends, counts the undo window down as
// an undo button, then shows the mail on its way and gone. Pure: the remaining seconds are read at
// the moment given.
struct SendButtonLook {
    using Date = std::chrono::system_clock::time_point;

    enum class Phase { send, undo, sending, sent };
    // The ground: accent, quiet fill, or none (a resting button shows no focus ring and never
    // shrinks when pressed).
    enum class Role { primary, quiet, resting };
    // What a press does.
    enum class Press { send, undo, nothing };

    Phase phase = Phase::send;
    Role role = Role::primary;
    std::string label{};
    std::optional<std::int64_t> countdown{};  // whole seconds left, in the undo window only
    std::optional<std::string> keyHint{};
    KeyHintStyle keyStyle = KeyHintStyle::onAccent;
    bool isEnabled = true;
    Press press = Press::send;
    std::string accessibilityLabel{};
    std::string accessibilityHint{};

    // `title` is the idle wording. `isSubmitting`: the open draft's send is being checked or
    // handed over, so a second press would send it twice.
    [[nodiscard]] static SendButtonLook of(const ComposerSendState& state, std::string_view title, Date now,
                                           bool isSubmitting = false);
    // `sendsAt` minus `now`, rounded up to a whole second, never below 0.
    [[nodiscard]] static std::int64_t remainingSeconds(Date sendsAt, Date now) noexcept;
    // The key caps of the send and undo actions in the shortcut table, or these where it binds none.
    static constexpr std::string_view sendKeyFallback = "Ctrl+Enter";
    static constexpr std::string_view undoKeyFallback = "Ctrl+Z";
    [[nodiscard]] static std::string sendKey();
    [[nodiscard]] static std::string undoKey();
    // A stroke's cap, or the fallback without one.
    [[nodiscard]] static std::string keyCap(const std::optional<KeyStroke>& stroke, std::string_view fallback);

    bool operator==(const SendButtonLook&) const = default;
};

}  // namespace velmo
