/*
 * Writes JSON values as compact text and reads signed integers from them, giving none where a
 * number does not fit.
 */
#include "core/settingssync/detail/sync_json.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace velmo::detail {

std::string syncJSONEncoded(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::int64_t> syncJSONInt64(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // 9223372036854775808 is one more than the signed maximum; the cast below would make it
        // negative.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

}  // namespace velmo::detail
