#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace velmo::detail {

// The one encoder of synced JSON: compact, keys sorted, "/" unescaped, absent optionals left out
// by the callers; text that is not UTF-8 is repaired rather than thrown on, so encoding never fails.
[[nodiscard]] std::string syncJSONEncoded(const nlohmann::json& value);
// A JSON integer within signed 64 bits; none for anything else, fractions included.
[[nodiscard]] std::optional<std::int64_t> syncJSONInt64(const nlohmann::json& value);

}  // namespace velmo::detail
