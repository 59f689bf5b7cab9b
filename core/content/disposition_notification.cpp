#include "core/content/disposition_notification.hpp"

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/content/mime_encoding.hpp"

namespace velmo {

std::vector<std::string> DispositionNotification::reportFields() const noexcept {
    // RFC 8098 section 3.2; the mail is only ever acknowledged after the user agreed to it.
    // The builder refuses a recipient that is no addr-spec; cleaning keeps other callers to one line.
    const std::string recipient =
        MIMEEncoding::addrSpec(finalRecipient).value_or(MIMEEncoding::sanitizeHeaderValue(finalRecipient));
    // An address with UTF-8 in it is of the "utf-8" type (RFC 6533 section 3); "rfc822" is ASCII.
    const std::string_view type = MIMEEncoding::containsNonASCII(recipient) ? "utf-8; " : "rfc822; ";
    std::vector<std::string> fields{"Reporting-UA: Velmo", "Final-Recipient: " + std::string(type) + recipient};
    if (originalMessageID && !originalMessageID->empty()) {
        // An id too long for any line cannot be written (RFC 5322 section 2.1.1).
        std::string field = "Original-Message-ID: " + MIMEEncoding::sanitizeHeaderValue(*originalMessageID);
        if (MIMEEncoding::fitsOneLine(field)) fields.push_back(std::move(field));
    }
    fields.emplace_back("Disposition: manual-action/MDN-sent-manually; displayed");
    return fields;
}

void to_json(nlohmann::json& json, const DispositionNotification& notification) {
    json = nlohmann::json::object();
    json["finalRecipient"] = notification.finalRecipient;
    if (notification.originalMessageID) json["originalMessageID"] = *notification.originalMessageID;
}

// at() refuses a non-object or a missing key and get<std::string>() a non-string, so a bad
// value throws instead of decoding halfway.
void from_json(const nlohmann::json& json, DispositionNotification& notification) {
    DispositionNotification decoded{.finalRecipient = json.at("finalRecipient").get<std::string>()};
    if (const auto found = json.find("originalMessageID"); found != json.end() && !found->is_null()) {
        decoded.originalMessageID = found->get<std::string>();
    }
    notification = std::move(decoded);
}

}  // namespace velmo

std::size_t std::hash<velmo::DispositionNotification>::operator()(
    const velmo::DispositionNotification& notification) const noexcept {
    const std::size_t recipient = std::hash<std::string>{}(notification.finalRecipient);
    const std::size_t original = std::hash<std::optional<std::string>>{}(notification.originalMessageID);
    return recipient ^ (original + 0x9e3779b97f4a7c15ULL + (recipient << 6) + (recipient >> 2));
}
