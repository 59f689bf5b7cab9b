/*
 * Converts change reasons to and from their numbers by plain casts, so the enum's order is the
 * mapping and accountChange must stay last.
 */
#include "core/settingssync/cloud_key_value_change.hpp"

namespace velmo {

CloudKeyValueChange::Reason CloudKeyValueChange::reasonForNumber(std::optional<std::int64_t> value) noexcept {
    if (!value || *value < 0 || *value > number(Reason::accountChange)) return Reason::serverChange;
    return static_cast<Reason>(*value);
}

std::int64_t CloudKeyValueChange::number(Reason reason) noexcept { return static_cast<std::int64_t>(reason); }

}  // namespace velmo
