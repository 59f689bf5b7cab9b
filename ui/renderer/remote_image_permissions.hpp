#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// The messages and senders whose remote images the user allowed. Senders are kept lower-cased,
// so an address matches however it is capitalised; message IDs match exactly.
struct RemoteImagePermissions {
    std::set<std::string> allowedMessageIDs;
    std::set<std::string> allowedSenders;

    RemoteImagePermissions() = default;
    RemoteImagePermissions(std::set<std::string> allowedMessageIDs, const std::set<std::string>& allowedSenders);

    void allowMessage(std::string messageID);
    void allowSender(std::string_view address);
    void removeSender(std::string_view address);
    [[nodiscard]] bool allowsImages(std::string_view messageID, const std::optional<std::string>& sender) const;

    bool operator==(const RemoteImagePermissions&) const = default;
};

// {"allowedMessageIDs":[...],"allowedSenders":[...]}. Both keys are required; the sets are taken
// as stored, senders included.
void to_json(nlohmann::json& json, const RemoteImagePermissions& permissions);
void from_json(const nlohmann::json& json, RemoteImagePermissions& permissions);

}  // namespace velmo

template <>
struct std::hash<velmo::RemoteImagePermissions> {
    std::size_t operator()(const velmo::RemoteImagePermissions& permissions) const noexcept;
};
