#include "core/store/on_device_signals.hpp"

#include "core/store/json_fields.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const OnDeviceSignals& signals) {
    json = nlohmann::json{
        {"asksForAction", signals.asksForAction},
        {"isReceipt", signals.isReceipt},
        {"isFromPerson", signals.isFromPerson},
    };
}

void from_json(const nlohmann::json& json, OnDeviceSignals& signals) {
    using namespace JSONFields;
    signals = OnDeviceSignals{
        .asksForAction = boolean(member(json, "asksForAction")),
        .isReceipt = boolean(member(json, "isReceipt")),
        .isFromPerson = boolean(member(json, "isFromPerson")),
    };
}

}  // namespace velmo
