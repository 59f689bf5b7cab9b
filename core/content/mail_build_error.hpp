#pragma once
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// Why an outgoing message could not be built; what() is the user's text.
class MailBuildError : public std::runtime_error {
public:
    enum class Case { attachmentMissing, invalidAddress };

    // `value` names what failed: for attachmentMissing the name the receivers would have seen
    // (never the file's path), for invalidAddress the address as the mail held it.
    MailBuildError(Case which, std::string value);

    Case which() const noexcept { return which_; }
    const std::string& value() const noexcept { return value_; }

    bool operator==(const MailBuildError& other) const noexcept {
        return which_ == other.which_ && value_ == other.value_;
    }

private:
    Case which_;
    std::string value_;
};

}  // namespace velmo

// {"attachmentMissing": {"filename": ...}} or {"invalidAddress": {"address": ...}}: one key, the case name. A serializer rather than
// free functions because an error has no empty state to decode into.
template <>
struct nlohmann::adl_serializer<velmo::MailBuildError> {
    static void to_json(nlohmann::json& json, const velmo::MailBuildError& error);
    static velmo::MailBuildError from_json(const nlohmann::json& json);
};
