#pragma once
#include <optional>
#include <string>

#include "ui/design/glyph.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"

namespace velmo {

// One row of a triage tray: a snooze time, a space, the new-space row or a failure's choice.
struct TriageOption {
    // What choosing the row acts on: a snooze preset id, "typed", a space id, "space.new", or a
    // failure tray's choice.
    std::string id;
    std::string title;
    // A snooze preset's worded time, or "Added" on a space that holds every chosen thread.
    std::optional<std::string> detail{};
    std::optional<Icon> icon{};
    // The key hint: "1" to "9" for the first nine spaces, "N" for the new-space row.
    std::optional<std::string> key{};
    std::optional<Glyph> glyph{};
    SpaceTint tint = SpaceTint::none;

    bool operator==(const TriageOption&) const = default;
};

}  // namespace velmo
