#include "core/gmail/gmail_error_body.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using nlohmann::json;
using Envelope = GmailErrorBody::Envelope;
using Payload = Envelope::Payload;
using Item = Payload::Item;

// Thrown inside this file only: any key of the wrong type makes the whole body unreadable.
struct Undecodable {};

// A missing key and null both read as absent; any other type than the one due is a failure.
std::optional<std::string> gmailErrorBodyOptionalText(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw Undecodable{};
    return found->get<std::string>();
}

std::optional<std::vector<Item>> optionalItems(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_array()) throw Undecodable{};
    std::vector<Item> items;
    items.reserve(found->size());
    for (const json& element : *found) {
        // An element may not be null: only a key can be absent.
        if (!element.is_object()) throw Undecodable{};
        items.push_back(Item{gmailErrorBodyOptionalText(element, "reason")});
    }
    return items;
}

std::optional<Envelope> readEnvelope(std::string_view bytes) {
    const json document = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    const auto error = document.find("error");
    if (error == document.end() || !error->is_object()) return std::nullopt;
    try {
        return Envelope{Payload{
            .message = gmailErrorBodyOptionalText(*error, "message"),
            .status = gmailErrorBodyOptionalText(*error, "status"),
            .errors = optionalItems(*error, "errors"),
            .details = optionalItems(*error, "details"),
        }};
    } catch (const Undecodable&) {
        return std::nullopt;
    }
}

std::optional<std::string> firstReason(const std::optional<std::vector<Item>>& items) {
    if (!items) return std::nullopt;
    for (const Item& item : *items) {
        if (item.reason) return item.reason;
    }
    return std::nullopt;
}

}  // namespace

std::optional<GmailErrorBody> GmailErrorBody::decode(std::string_view body) {
    auto envelope = readEnvelope(body);
    if (!envelope) return std::nullopt;
    Payload& payload = envelope->error;
    auto reason = firstReason(payload.errors);
    if (!reason) reason = firstReason(payload.details);
    return GmailErrorBody{std::move(reason), std::move(payload.message), std::move(payload.status)};
}

bool GmailErrorBody::isRateLimited() const noexcept {
    if (status == "RESOURCE_EXHAUSTED") return true;
    return reason && std::find(rateLimitReasons.begin(), rateLimitReasons.end(), *reason) != rateLimitReasons.end();
}

}  // namespace velmo
