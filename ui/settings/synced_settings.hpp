#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// What follows the user to their other computers. The map keys are normalized addresses; the
// record does not normalize them itself, its writers do.
struct SyncedSettings {
    // The plain-text signature of each sending address.
    std::map<std::string, std::string> signatures{};
    // The short name the user gave each account, by the account's address.
    std::map<std::string, std::string> accountNames{};
    // New mail asks for a read receipt.
    bool asksForReadReceipts = false;

    bool operator==(const SyncedSettings&) const = default;
};

// An address as settings keep it: white space and new lines trimmed from both ends, then
// lower-cased. The keys of `SyncedSettings` and the image senders of `DeviceSettings` are in this
// form.
[[nodiscard]] std::string normalizedAddress(std::string_view address);

// A JSON object keyed by field name, every key written. Reading starts from the defaults: a
// missing key or null keeps the default, unknown keys are ignored, and a value that cannot be read
// keeps its field's default while the others are kept (the key is logged). Only a value that is
// not an object fails, with the JSON library's type_error.
void to_json(nlohmann::json& json, const SyncedSettings& settings);
void from_json(const nlohmann::json& json, SyncedSettings& settings);

}  // namespace velmo

template <>
struct std::hash<velmo::SyncedSettings> {
    std::size_t operator()(const velmo::SyncedSettings& settings) const noexcept;
};
