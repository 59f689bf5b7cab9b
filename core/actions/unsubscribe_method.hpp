#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "platform/url/url.hpp"

namespace velmo {

// The way chosen to leave a mailing list, kept in a queued unsubscribe's payload. The case
// number (the index in `value`) is hashed first, so cases are only ever appended.
struct UnsubscribeMethod {
    // RFC 8058: a POST to this https URL.
    struct OneClick {
        static constexpr std::string_view caseName = "oneClick";
        Url url;
        bool operator==(const OneClick&) const = default;
    };
    // RFC 2369 with a mailto target (RFC 6068): a mail to `to`.
    struct Mail {
        static constexpr std::string_view caseName = "mail";
        std::string to{};
        std::string subject{};
        std::string body{};
        bool operator==(const Mail&) const = default;
    };

    std::variant<OneClick, Mail> value;

    bool operator==(const UnsubscribeMethod&) const = default;
};

// {"oneClick":{"_0":"https://…"}} or {"mail":{"body":…,"subject":…,"to":…}}. Reading ignores keys
// that name no case; no case key or two fail with "Invalid number of keys found, expected one.";
// every field is required, and a "_0" that is not a URL fails.
void to_json(nlohmann::json& json, const UnsubscribeMethod& method);
void from_json(const nlohmann::json& json, UnsubscribeMethod& method);

}  // namespace velmo

template <>
struct std::hash<velmo::UnsubscribeMethod> {
    std::size_t operator()(const velmo::UnsubscribeMethod& method) const noexcept;
};
