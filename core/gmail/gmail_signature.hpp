#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct GmailSendAs;

// Gmail keeps signatures as HTML; the composer writes plain text. Pure; never fails.
namespace GmailSignature {

// The signature of the first primary identity, then of the first default one that is not
// primary, in list order, whose signature reads as non-empty text; none without such.
[[nodiscard]] std::optional<std::string> plainText(const std::vector<GmailSendAs>& identities);

// Block ends and <br> become line breaks, the style, script, head and title elements are dropped
// with their content, entities are decoded, and white space is folded: one space between words,
// at most one blank line between lines, none at either end. Malformed markup changes only the
// text: an unclosed "<" ends it, an unknown entity stays as written.
[[nodiscard]] std::string plainText(std::string_view html);

}  // namespace GmailSignature

}  // namespace velmo
