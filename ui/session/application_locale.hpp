#pragma once
#include <optional>

#include "platform/format/locale.hpp"

namespace velmo {

// Lists, counts and dates are written in English with the user's region, whatever the user's
// language: the interface's words are English only.
namespace ApplicationLocale {

// "en_" and the region of `user`; "en_US" when there is none or it names no region.
[[nodiscard]] Locale forUser(const std::optional<Locale>& user);
// The user's locale as the environment names it: LC_ALL, then LC_MESSAGES, then LANG, the first
// that is set and not empty. None for "C", "POSIX" and names that are no locale.
[[nodiscard]] std::optional<Locale> fromEnvironment();
// `forUser(fromEnvironment())`, made once per process.
[[nodiscard]] const Locale& current();

}  // namespace ApplicationLocale

}  // namespace velmo
