#pragma once
#include <string>
#include <string_view>

namespace velmo {

// The texts of a row's login code: its chip, the menu item and the spoken mark.
namespace LoginCodeWording {

// The chip's text right after copying; the same word as the address-copy confirmation.
inline constexpr std::string_view copied = "Copied";
// The row menu's item, offered while the row shows the chip.
inline constexpr std::string_view copyCode = "Copy code";
inline constexpr std::string_view spokenMark = "Login code";

// "Copy 123 456": the chip of a row with a fresh code, in its grouped form.
[[nodiscard]] std::string chip(std::string_view code);

}  // namespace LoginCodeWording

}  // namespace velmo
