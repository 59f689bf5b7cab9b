/*
 * Decides whether a text counts as present; an absent text and a blank one are treated alike.
 */
#include "core/assist/assist_text.hpp"

#include "platform/text/grapheme_clusters.hpp"

namespace velmo {

bool holdsText(std::string_view text) noexcept { return !isBlankText(text); }

bool presentWithText(const std::optional<std::string>& text) noexcept { return text && holdsText(*text); }

}  // namespace velmo
