#pragma once
#include <compare>
#include <string>
#include <string_view>

namespace velmo {

// The order in which names are listed to the user, as a file manager lists file names: by the
// rules of the user's locale, without regard to letter case (accents still count), and with runs
// of digits compared as numbers ("Label 2" before "Label 10"). Texts that differ only in case
// are equivalent, so a stable sort keeps them in the order it found them.
[[nodiscard]] std::weak_ordering compareLocalizedStandard(std::string_view a, std::string_view b) noexcept;

// A key whose plain byte order is the listing order of names with letter case as the last tie
// breaker: by the user's locale, digit runs as numbers, accents after letters and case after
// accents, so "x2" < "x10", "apple" < "Banana" and "work" < "Work"; only identical names get equal
// keys. For sorting many names: each key costs one pass of the collator, and comparing two keys
// costs no collation at all.
[[nodiscard]] std::string nameSortKey(std::string_view name);

}  // namespace velmo
