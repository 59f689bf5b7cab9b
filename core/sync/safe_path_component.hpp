#pragma once
#include <string>
#include <string_view>

namespace velmo {

// The one rule by which account ids, message ids and file names become single path components
// under the attachments folder: every Unicode scalar outside ASCII letters, digits, "-", "_" and
// "." becomes one "_", at most the last 120 characters stay, leading dots of what stays go (no
// hidden names, no "." or ".."), and an empty result is "file". Bytes that are not UTF-8 count as U+FFFD.
[[nodiscard]] std::string safePathComponent(std::string_view text);

}  // namespace velmo
