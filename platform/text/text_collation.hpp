#pragma once
#include <compare>
#include <string_view>

namespace velmo {

// The order in which names are listed to the user, as a file manager lists file names: by the
// rules of the user's locale, without regard to letter case (accents still count), and with runs
// of digits compared as numbers ("Label 2" before "Label 10"). Texts that differ only in case
// are equivalent, so a stable sort keeps them in the order it found them.
[[nodiscard]] std::weak_ordering compareLocalizedStandard(std::string_view a, std::string_view b) noexcept;

}  // namespace velmo
