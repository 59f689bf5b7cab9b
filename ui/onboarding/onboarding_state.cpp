#include "ui/onboarding/onboarding_state.hpp"

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"

namespace velmo {
namespace {

std::vector<GmailLabelOffer> labelOffersOf(const nlohmann::json& json) {
    std::vector<GmailLabelOffer> offers;
    for (const nlohmann::json& element : JSONFields::array(json)) offers.push_back(element.get<GmailLabelOffer>());
    return offers;
}

}  // namespace

std::optional<OnboardingState> OnboardingState::fromObject(const nlohmann::json& json) {
    try {
        OnboardingState state = json.get<OnboardingState>();
        if (state.version > currentVersion) return std::nullopt;
        return state;
    } catch (const nlohmann::json::exception&) {
        // Not logged: an unreadable state is a first run that starts afresh, and the next save
        // replaces it.
        return std::nullopt;
    }
}

std::optional<OnboardingState> OnboardingState::fromData(std::string_view data) {
    const nlohmann::json json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return fromObject(json);
}

std::optional<nlohmann::json> OnboardingState::encodedObject() const {
    nlohmann::json object = *this;
    // JSON text holds UTF-8 only; what cannot be written out counts as failing to encode here,
    // before it reaches the defaults.
    try {
        (void)object.dump();
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;
    }
    return object;
}

std::optional<std::string> OnboardingState::encoded() const {
    try {
        return nlohmann::json(*this).dump();
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;
    }
}

void to_json(nlohmann::json& json, const OnboardingState& state) {
    auto object = nlohmann::json::object();
    object["version"] = state.version;
    object["step"] = state.step;
    object["answers"] = state.answers;
    JSONFields::putIfPresent(object, "editedPlan", state.editedPlan);
    JSONFields::putIfPresent(object, "editedFor", state.editedFor);
    JSONFields::putIfPresent(object, "acceptedPlan", state.acceptedPlan);
    object["account"] = std::string(rawValue(state.account));
    JSONFields::putIfPresent(object, "labels", state.labels);
    object["tour"] = state.tour;
    object["isComplete"] = state.isComplete;
    object["isSoundOn"] = state.isSoundOn;
    json = std::move(object);
}

void from_json(const nlohmann::json& json, OnboardingState& state) {
    OnboardingState read;
    read.version = JSONFields::int64(JSONFields::member(json, "version"));
    read.step = JSONFields::member(json, "step").get<OnboardingStep>();
    read.answers = JSONFields::member(json, "answers").get<OnboardingAnswers>();
    read.editedPlan = JSONFields::optionalValue(json, "editedPlan", JSONFields::value<OnboardingPlan>);
    read.editedFor = JSONFields::optionalValue(json, "editedFor", JSONFields::value<OnboardingAnswers>);
    read.acceptedPlan = JSONFields::optionalValue(json, "acceptedPlan", JSONFields::value<OnboardingPlan>);
    read.account = readRawText<AccountOutcome>(JSONFields::member(json, "account"), "account outcome");
    read.labels = JSONFields::optionalValue(json, "labels", labelOffersOf);
    read.tour = JSONFields::member(json, "tour").get<TourProgress>();
    read.isComplete = JSONFields::boolean(JSONFields::member(json, "isComplete"));
    read.isSoundOn = JSONFields::boolean(JSONFields::member(json, "isSoundOn"));
    state = std::move(read);
}

}  // namespace velmo
