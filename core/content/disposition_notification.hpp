#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// The data of one read-receipt report (RFC 8098) that answers someone else's request.
struct DispositionNotification {
    std::string finalRecipient{};                    // the address of the user who displayed the mail
    std::optional<std::string> originalMessageID{};  // angle brackets included

    // The machine-readable lines of the report, without line ends: three, or four when the
    // original Message-ID is known and fits a line. Values are cleaned, so no field can open
    // another line; the recipient is written as its addr-spec when it is one.
    std::vector<std::string> reportFields() const noexcept;

    bool operator==(const DispositionNotification&) const = default;
};

// {"finalRecipient": ..., "originalMessageID": ...}; the second key is left out when absent.
void to_json(nlohmann::json& json, const DispositionNotification& notification);
void from_json(const nlohmann::json& json, DispositionNotification& notification);

}  // namespace velmo

template <>
struct std::hash<velmo::DispositionNotification> {
    std::size_t operator()(const velmo::DispositionNotification& notification) const noexcept;
};
