#pragma once
#include <string_view>

#include "ui/design/palette.hpp"

namespace velmo::detail {

// The GTK style sheet of the tokens for one of the four appearances, written at build time
// (generated/gtk_token_sheets.cpp).
[[nodiscard]] std::string_view generatedTokenSheet(Appearance appearance) noexcept;

}  // namespace velmo::detail
