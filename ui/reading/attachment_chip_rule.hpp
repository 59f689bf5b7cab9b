#pragma once
// What an attachment chip, the row's download button and the focused chip's keys do, decided apart
// from the toolkit. Every function is pure.
#include <optional>
#include <string>
#include <string_view>

#include "ui/design/color_token.hpp"
#include "ui/design/icon.hpp"
#include "ui/reading/attachment_chip_state.hpp"
#include "ui/mailbox/thread_detail.hpp"

namespace velmo {

class Locale;
class ThreadWording;

// One chip as drawn: its leading element, texts, ground and spoken label.
struct AttachmentChipLook {
    // The kind icon, or none while the progress ring stands in its place.
    std::optional<Icon> icon;
    ColorToken iconColour = ColorToken::textSecondary;
    // The part of the ring drawn from twelve o'clock, while downloading.
    std::optional<double> ringTrim;
    std::optional<std::string> detail;
    bool showsRetry = false;
    ColorToken fill = ColorToken::fillQuiet;
    bool showsFocusRing = false;
    std::string hintNote;
    std::string accessibilityLabel;
    std::string retryAccessibilityLabel;

    bool operator==(const AttachmentChipLook&) const = default;
};

// The row's download button for one message.
struct AttachmentDownloadButton {
    std::string title;
    bool isEnabled = false;
    // Drawn in the available style; false without a saving handler.
    bool isAvailable = false;
    // The "Not available yet" hint on hover.
    bool showsUnavailableHint = false;
    std::string accessibilityLabel;

    bool operator==(const AttachmentDownloadButton&) const = default;
};

// A key press on the window as the focused chip reads it.
struct AttachmentKeyPress {
    enum class Key { other, space, return_, keypadEnter, escape, c };
    Key key = Key::other;
    // Only Shift, Ctrl, Alt and Super count; lock keys never do.
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;
};

// What a key does to the focused chip, and whether it is consumed.
enum class AttachmentKeyEffect { preview, open, copy, escape, clearFocus };

namespace AttachmentChipRule {

inline constexpr double maximumWidth = 280;
inline constexpr double height = 28;
inline constexpr double horizontalPadding = 8;
inline constexpr double spacing = 4;
inline constexpr double radius = 8;
inline constexpr double iconSide = 16;
inline constexpr double ringInset = 2;
inline constexpr double ringLineWidth = 2;
// A download that just began still shows this much of the ring.
inline constexpr double ringMinimumTrim = 0.02;
inline constexpr double rowSpacing = 8;
inline constexpr double rowLineSpacing = 8;
inline constexpr double rowSidePadding = 24;
inline constexpr std::string_view doubleClickOpens = "Double-click opens";
inline constexpr std::string_view download = "Download";

[[nodiscard]] AttachmentChipLook look(const AttachmentSummary& file, const AttachmentChipState& state, bool isFocused,
                                      bool isHovered, bool isRisky, const ThreadWording& wording,
                                      const Locale& locale);

[[nodiscard]] AttachmentDownloadButton downloadButton(std::size_t fileCount, bool isSaving, bool isSaved,
                                                      bool canDownload);

[[nodiscard]] AttachmentKeyEffect keyEffect(const AttachmentKeyPress& press) noexcept;
// Consumed for every effect but clearing the focus, which lets the key go on.
[[nodiscard]] bool consumes(AttachmentKeyEffect effect) noexcept;

// Whether a finished preview fetch may show its file: only while its chip still has the focus, so
// the chip focused last wins over a slower fetch of another.
[[nodiscard]] bool previewWins(const std::optional<std::string>& focused, std::string_view fileID) noexcept;

}  // namespace AttachmentChipRule

}  // namespace velmo
