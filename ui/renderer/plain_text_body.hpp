#pragma once
#include <string_view>

#include "ui/renderer/sanitized_message.hpp"

// Shows a message that has no HTML body: its text escaped so that none of it becomes markup, a
// trailing quote with its attribution folded away, and web addresses turned into the page's
// private links, numbered per message, with tracking removed.
namespace velmo::PlainTextBody {

// Never fails; text that is not UTF-8 is repaired first.
[[nodiscard]] SanitizedMessage render(std::string_view text, std::string_view messageKey, bool collapsesQuotedText);

}  // namespace velmo::PlainTextBody
