#include "ui/renderer/remote_image_permissions.hpp"

#include <nlohmann/json.hpp>

#include <utility>

#include "platform/text/utf8_text.hpp"

namespace velmo {

RemoteImagePermissions::RemoteImagePermissions(std::set<std::string> allowedMessageIDs,
                                               const std::set<std::string>& allowedSenders)
    : allowedMessageIDs(std::move(allowedMessageIDs)) {
    for (const auto& sender : allowedSenders) this->allowedSenders.insert(lowercased(sender));
}

void RemoteImagePermissions::allowMessage(std::string messageID) { allowedMessageIDs.insert(std::move(messageID)); }

void RemoteImagePermissions::allowSender(std::string_view address) { allowedSenders.insert(lowercased(address)); }

void RemoteImagePermissions::removeSender(std::string_view address) { allowedSenders.erase(lowercased(address)); }

bool RemoteImagePermissions::allowsImages(std::string_view messageID, const std::optional<std::string>& sender) const {
    if (allowedMessageIDs.contains(std::string(messageID))) return true;
    return sender && allowedSenders.contains(lowercased(*sender));
}

void to_json(nlohmann::json& json, const RemoteImagePermissions& permissions) {
    json = nlohmann::json{{"allowedMessageIDs", permissions.allowedMessageIDs},
                          {"allowedSenders", permissions.allowedSenders}};
}

void from_json(const nlohmann::json& json, RemoteImagePermissions& permissions) {
    RemoteImagePermissions read;
    json.at("allowedMessageIDs").get_to(read.allowedMessageIDs);
    json.at("allowedSenders").get_to(read.allowedSenders);
    permissions = std::move(read);
}

}  // namespace velmo

std::size_t std::hash<velmo::RemoteImagePermissions>::operator()(
    const velmo::RemoteImagePermissions& permissions) const noexcept {
    std::size_t seed = 0;
    for (const auto* set : {&permissions.allowedMessageIDs, &permissions.allowedSenders}) {
        std::size_t setHash = set->size();
        for (const auto& element : *set) setHash = setHash * 31 + std::hash<std::string>{}(element);
        seed ^= setHash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
