#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/observation/observable.hpp"

namespace velmo {

class AppSession;

// The "well" step of a scripted run: puts the composer's two drop wells, the sidebar's drop
// highlight, a space's tint and a space's icon tray into the states a user's drags and choices
// bring about, through the same operations, so they can be seen and checked without dragging.
// The argument is a word and an optional value after the first "=" that follows some text
// ("composer=3", "target=2", "tint=1,rose", "picker=1", "off"); `shownTarget` is the sidebar's
// highlighted drop target (`SidebarDrop::shared().shownTarget` in the application). An unknown
// word or an unusable value changes nothing. Main thread only; nothing is reported.
void performWellStep(std::string_view argument, AppSession& session,
                     Observable<std::optional<std::string>>& shownTarget);

// A whole number as scripts write it: an optional sign and decimal digits, nothing else, within
// 64 bits.
[[nodiscard]] std::optional<std::int64_t> scriptWholeNumber(std::string_view text);

}  // namespace velmo
