#include "core/content/mail_build_error.hpp"

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"

namespace velmo {
namespace {

struct CaseEntry {
    MailBuildError::Case which;
    std::string_view key;   // the case name, as in JSON
    std::string_view text;  // what the user reads
};

constexpr CaseEntry kCases[] = {
    {MailBuildError::Case::attachmentMissing, "attachmentMissing", "An attached file is no longer there."},
};

const CaseEntry& entry(MailBuildError::Case which) {
    for (const CaseEntry& candidate : kCases) {
        if (candidate.which == which) return candidate;
    }
    return kCases[0];
}

}  // namespace

MailBuildError::MailBuildError(Case which, std::string filename)
    : std::runtime_error(std::string(entry(which).text)), which_(which), filename_(std::move(filename)) {}

}  // namespace velmo

void nlohmann::adl_serializer<velmo::MailBuildError>::to_json(nlohmann::json& json,
                                                               const velmo::MailBuildError& error) {
    json = nlohmann::json::object();
    json[std::string(velmo::entry(error.which()).key)] = {{"filename", error.filename()}};
}

velmo::MailBuildError nlohmann::adl_serializer<velmo::MailBuildError>::from_json(const nlohmann::json& json) {
    velmo::JSONFields::object(json);
    if (json.size() != 1) {
        throw nlohmann::json::type_error::create(302, "a MailBuildError has exactly one key", nullptr);
    }
    for (const auto& candidate : velmo::kCases) {
        if (const auto found = json.find(std::string(candidate.key)); found != json.end()) {
            return velmo::MailBuildError(candidate.which, velmo::JSONFields::string(velmo::JSONFields::member(*found, "filename")));
        }
    }
    throw nlohmann::json::type_error::create(302, "unknown MailBuildError case " + json.begin().key(), nullptr);
}
