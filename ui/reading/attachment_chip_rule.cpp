/*
 * Turns plain facts about an attachment (its state, focus, hover, risk, save marks) into finished
 * values that a view can draw without deciding anything itself. The chip's look comes from
 * visiting the state variant for icon, ring and detail, then adding the parts that do not depend
 * on the state. Key handling takes two steps: a press is mapped to an effect, and the effect alone
 * tells whether the key is consumed. Nothing is kept between calls, so the order of calls does not
 * matter.
 */
#include "ui/reading/attachment_chip_rule.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "ui/reading/attachment_kind.hpp"
#include "ui/reading/attachment_wording.hpp"
#include "ui/reading/thread_toolbar.hpp"
#include "ui/reading/thread_wording.hpp"

namespace velmo {

AttachmentChipLook AttachmentChipRule::look(const AttachmentSummary& file, const AttachmentChipState& state,
                                            bool isFocused, bool isHovered, bool isRisky,
                                            const ThreadWording& wording, const Locale& locale) {
    AttachmentChipLook look;
    // Formatted once because both the detail text and the spoken label use it; it stays empty when
    // the size is unknown.
    const std::optional<std::string> size = wording.fileSize(file.size);
    std::visit(
        [&](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, AttachmentChipState::Downloading>) {
                // NaN is tested first because std::clamp compares with less-than, which is false
                // for NaN, and would pass it through. A progress of 1.7 becomes 1.
                const double progress = std::isnan(value.progress) ? 0 : std::clamp(value.progress, 0.0, 1.0);
                // Only the ring gets the minimum, not the text: progress 0 gives a trim of 0.02
                // beside "0%".
                look.ringTrim = std::max(ringMinimumTrim, progress);
                look.detail = AttachmentWording::percent(progress, locale);
            } else {
                // The view borrows the string inside `file`, which outlives this call, so nothing
                // is copied.
                const std::optional<std::string_view> mime =
                    file.mimeType ? std::optional<std::string_view>(*file.mimeType) : std::nullopt;
                look.icon = AttachmentKind::icon(file.filename, mime);
                // The test must be made at compile time, since only Failed has a `failure` member
                // and the lambda is compiled for each alternative.
                if constexpr (std::is_same_v<Value, AttachmentChipState::Failed>) {
                    look.detail = std::string(AttachmentWording::failure(value.failure));
                    look.showsRetry = true;
                } else {
                    look.detail = size;
                }
                // Remote and Failed share the quieter colour. While downloading there is no icon,
                // so the default colour stays.
                look.iconColour = std::is_same_v<Value, AttachmentChipState::Downloaded> ? ColorToken::textPrimary
                                                                                        : ColorToken::textSecondary;
            }
        },
        state.value);
    // Hover and focus share one ground; the ring alone tells them apart.
    look.fill = isHovered || isFocused ? ColorToken::surfaceSelected : ColorToken::fillQuiet;
    look.showsFocusRing = isFocused;
    look.hintNote = std::string(isRisky ? AttachmentWording::opensFromFileManagerOnly : doubleClickOpens);
    look.accessibilityLabel = AttachmentWording::accessibilityLabel(file, state, size, locale);
    look.retryAccessibilityLabel = std::string(ThreadWording::tryAgain) + ": " + file.filename;
    return look;
}

AttachmentDownloadButton AttachmentChipRule::downloadButton(std::size_t fileCount, bool isSaving, bool isSaved,
                                                            bool canDownload) {
    AttachmentDownloadButton button;
    if (isSaving) {
        button.title = std::string(AttachmentWording::saving);
    } else if (isSaved) {
        button.title = std::string(AttachmentWording::saved);
    } else {
        button.title = std::string(fileCount >= 2 ? ThreadWording::downloadAll : download);
    }
    button.isAvailable = canDownload;
    // Saving disables the button but leaves it drawn as available; a finished save leaves it
    // enabled, so the file can be saved again.
    button.isEnabled = canDownload && !isSaving;
    button.showsUnavailableHint = !canDownload;
    button.accessibilityLabel = button.title;
    if (!canDownload) {
        std::string note(ThreadToolbarItem::unavailableNote);
        // The unsigned char parameter matters: std::tolower is undefined for negative char values.
        std::transform(note.begin(), note.end(), note.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        button.accessibilityLabel += ", " + note;
    }
    return button;
}

AttachmentKeyEffect AttachmentChipRule::keyEffect(const AttachmentKeyPress& press) noexcept {
    using Key = AttachmentKeyPress::Key;
    const bool none = !press.shift && !press.control && !press.alt && !press.super;
    // Modifiers must match exactly, so Ctrl+Shift+C clears the focus instead of copying.
    const bool controlOnly = press.control && !press.shift && !press.alt && !press.super;
    switch (press.key) {
        case Key::space: return none ? AttachmentKeyEffect::preview : AttachmentKeyEffect::clearFocus;
        case Key::return_:
        case Key::keypadEnter: return none ? AttachmentKeyEffect::open : AttachmentKeyEffect::clearFocus;
        case Key::c: return controlOnly ? AttachmentKeyEffect::copy : AttachmentKeyEffect::clearFocus;
        case Key::escape: return none ? AttachmentKeyEffect::escape : AttachmentKeyEffect::clearFocus;
        case Key::other: break;
    }
    return AttachmentKeyEffect::clearFocus;
}

bool AttachmentChipRule::consumes(AttachmentKeyEffect effect) noexcept {
    return effect != AttachmentKeyEffect::clearFocus;
}

bool AttachmentChipRule::previewWins(const std::optional<std::string>& focused, std::string_view fileID) noexcept {
    // With no focused chip the answer is false, whatever the file's key.
    return focused && *focused == fileID;
}

}  // namespace velmo
