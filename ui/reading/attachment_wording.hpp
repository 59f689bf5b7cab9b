#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/accounts/attachment_failure.hpp"

namespace velmo {

class Locale;
struct AttachmentChipState;
struct AttachmentSummary;

// Every text of an attachment chip and its menu.
struct AttachmentWording {
    AttachmentWording() = delete;

    static constexpr std::string_view offline = "Offline";
    static constexpr std::string_view couldNotDownload = "Couldn't download";
    static constexpr std::string_view noLongerThere = "No longer there";
    static constexpr std::string_view notOnThisComputer = "Not on this computer";
    static constexpr std::string_view open = "Open";
    static constexpr std::string_view preview = "Preview";
    static constexpr std::string_view save = "Save\u2026";
    static constexpr std::string_view copy = "Copy";
    // The save-all button while a message's files are being saved, and once they are.
    static constexpr std::string_view saving = "Saving\u2026";
    static constexpr std::string_view saved = "Saved";
    // The help text of a chip whose file is risky to open, in place of the double-click hint.
    static constexpr std::string_view opensFromFileManagerOnly = "Opens from the file manager only";

    [[nodiscard]] static std::string_view failure(const AttachmentFailure& failure) noexcept;
    // A progress from 0 to 1 as a whole percentage in the locale's form ("42%").
    [[nodiscard]] static std::string percent(double progress, const Locale& locale);
    // "report.pdf, 2 MB, Downloading, 40%": the name, the size text when there is one, the state.
    [[nodiscard]] static std::string accessibilityLabel(const AttachmentSummary& attachment,
                                                        const AttachmentChipState& state,
                                                        const std::optional<std::string>& size, const Locale& locale);
};

}  // namespace velmo
