#pragma once
#include <compare>
#include <string_view>

namespace velmo {

// The one string order of settings sync, the same on every device: Unicode scalar values of the
// canonically composed (NFC) texts, which for ASCII is byte order. Canonically equivalent texts
// compare equal.
[[nodiscard]] std::strong_ordering settingsSyncOrder(std::string_view a, std::string_view b);

}  // namespace velmo
