/*
 * Converts a mail build failure to and from JSON and gives it the text the user reads. One table
 * drives all of it: the constructor takes what() from a row, to_json takes the two key names, and
 * from_json searches the rows for the key it was given. The text itself is not written to JSON but
 * looked up again on decoding.
 */
#include "core/content/mail_build_error.hpp"

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"

namespace velmo {
namespace {

struct CaseEntry {
    MailBuildError::Case which;
    std::string_view key;       // the case name, as in JSON
    std::string_view valueKey;  // the member holding the value, as in JSON
    std::string_view text;      // what the user reads
};

// Each Case needs a row here: the lookup falls back to the first row, so a case without one would
// be shown and encoded as attachmentMissing.
constexpr CaseEntry kCases[] = {
    {MailBuildError::Case::attachmentMissing, "attachmentMissing", "filename", "An attached file is no longer there."},
    {MailBuildError::Case::invalidAddress, "invalidAddress", "address",
     "An address in this mail is not a valid email address."},
};

const CaseEntry& mailBuildErrorEntry(MailBuildError::Case which) {
    for (const CaseEntry& candidate : kCases) {
        if (candidate.which == which) return candidate;
    }
    return kCases[0];
}

}  // namespace

MailBuildError::MailBuildError(Case which, std::string value)
    : std::runtime_error(std::string(mailBuildErrorEntry(which).text)), which_(which), value_(std::move(value)) {}

}  // namespace velmo

void nlohmann::adl_serializer<velmo::MailBuildError>::to_json(nlohmann::json& json,
                                                               const velmo::MailBuildError& error) {
    // Drops whatever the target held, since from_json accepts exactly one key.
    json = nlohmann::json::object();
    const velmo::CaseEntry& entry = velmo::mailBuildErrorEntry(error.which());
    // The double braces make a nested object: invalidAddress with value "ann" gives
    // {"invalidAddress": {"address": "ann"}}.
    json[std::string(entry.key)] = {{std::string(entry.valueKey), error.value()}};
}

velmo::MailBuildError nlohmann::adl_serializer<velmo::MailBuildError>::from_json(const nlohmann::json& json) {
    velmo::JSONFields::object(json);
    // A bare string or number also has size 1, so the count alone does not prove an object. Past
    // this check, begin() below has a key to name.
    if (json.size() != 1) {
        throw nlohmann::json::type_error::create(302, "a MailBuildError has exactly one key", nullptr);
    }
    for (const auto& candidate : velmo::kCases) {
        if (const auto found = json.find(std::string(candidate.key)); found != json.end()) {
            return velmo::MailBuildError(
                candidate.which,
                velmo::JSONFields::string(velmo::JSONFields::member(*found, candidate.valueKey)));
        }
    }
    throw nlohmann::json::type_error::create(302, "unknown MailBuildError case " + json.begin().key(), nullptr);
}
