/*
 * Turns an attachment chip's failure, progress and state into text; the words are fixed English
 * and only the percentage follows the locale. accessibilityLabel joins the pieces, calling percent
 * for a running download and failure for a failed one.
 */
#include "ui/reading/attachment_wording.hpp"

#include <type_traits>
#include <variant>

#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/reading/attachment_chip_state.hpp"
#include "ui/mailbox/thread_detail.hpp"

namespace velmo {

std::string_view AttachmentWording::failure(const AttachmentFailure& failure) noexcept {
    switch (failure.which()) {
        case AttachmentFailure::Case::offline: return offline;
        case AttachmentFailure::Case::failed: return couldNotDownload;
        case AttachmentFailure::Case::notFound: return noLongerThere;
        case AttachmentFailure::Case::unavailable: return notOnThisComputer;
    }
    // Reached only by a value outside the listed cases, which reads as a plain failed download.
    return couldNotDownload;
}

std::string AttachmentWording::percent(double progress, const Locale& locale) {
    // Progress is written many times a second while a file downloads; a thread keeps the last
    // formatter it made.
    thread_local std::optional<Locale> cachedLocale;
    thread_local std::optional<NumberFormatter> cachedFormatter;
    // On a thread's first call the cached locale is empty and equals no locale, so the formatter
    // exists before it is used. The locale is stored last: if making the formatter throws, the
    // next call tries again.
    if (cachedLocale != locale) {
        cachedFormatter = NumberFormatter::percent(locale);
        cachedLocale = locale;
    }
    return cachedFormatter->string(progress);
}

std::string AttachmentWording::accessibilityLabel(const AttachmentSummary& attachment,
                                                  const AttachmentChipState& state,
                                                  const std::optional<std::string>& size, const Locale& locale) {
    std::string label = attachment.filename;
    if (size) label += ", " + *size;
    label += ", ";
    std::visit(
        [&](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, AttachmentChipState::Downloading>) {
                label += "Downloading, " + percent(value.progress, locale);
            } else if constexpr (std::is_same_v<Value, AttachmentChipState::Failed>) {
                label += failure(value.failure);
            } else if constexpr (std::is_same_v<Value, AttachmentChipState::Remote>) {
                label += "Not downloaded";
            } else {
                // Takes every state not named above, so a state type added later would be read out
                // as downloaded until it gets its own branch.
                label += "Downloaded";
            }
        },
        state.value);
    return label;
}

}  // namespace velmo
