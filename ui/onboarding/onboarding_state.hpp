#pragma once
// Everything the user has done in the first run so far, as one value that is saved whole at every
// change, so that a first run left half-way resumes at the same card.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "ui/onboarding/gmail_label_offer.hpp"
#include "ui/onboarding/onboarding_answers.hpp"
#include "ui/onboarding/onboarding_plan.hpp"
#include "ui/onboarding/onboarding_step.hpp"
#include "ui/onboarding/tour_progress.hpp"

namespace velmo {

// How the account step ended.
enum class AccountOutcome {
    none,       // no account yet
    practice,   // the user went on with the practice mail
    connected,  // a Gmail account was connected
};

template <>
struct RawNames<AccountOutcome> {
    static constexpr std::pair<AccountOutcome, std::string_view> table[] = {
        {AccountOutcome::none, "none"},
        {AccountOutcome::practice, "practice"},
        {AccountOutcome::connected, "connected"},
    };
};

struct OnboardingState {
    // The newest stored form this build reads; a newer one reads as nothing stored.
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;  // of the stored form it was read from
    OnboardingStep step = OnboardingStep::intro;
    OnboardingAnswers answers{};
    std::optional<OnboardingPlan> editedPlan{};  // as the user edited it on the structure card
    std::optional<OnboardingAnswers> editedFor{};  // the answers `editedPlan` was made for
    std::optional<OnboardingPlan> acceptedPlan{};  // fixed when the structure card was left
    AccountOutcome account = AccountOutcome::none;
    std::optional<std::vector<GmailLabelOffer>> labels{};  // of the connected account, in order
    TourProgress tour{};
    bool isComplete = false;
    bool isSoundOn = true;  // the intro film plays its sound

    // The stored form, or none when a state is read from anything else: text that is no JSON, a
    // missing or null required field, a value of the wrong kind, a step, answer or account that
    // names no case, or a version above `currentVersion`. An older version reads as it stands.
    [[nodiscard]] static std::optional<OnboardingState> fromObject(const nlohmann::json& json);
    [[nodiscard]] static std::optional<OnboardingState> fromData(std::string_view data);
    // The stored form as an object, or none when it cannot be written as JSON text (a name or
    // label that is not UTF-8).
    [[nodiscard]] std::optional<nlohmann::json> encodedObject() const;
    // The stored form as compact UTF-8 JSON text, or none as above.
    [[nodiscard]] std::optional<std::string> encoded() const;

    bool operator==(const OnboardingState&) const = default;
};

// The stored form: "version", "step", "answers", "account", "tour", "isComplete" and "isSoundOn"
// always; "editedPlan", "editedFor", "acceptedPlan" and "labels" only when set. Reading fails
// (the JSON library's exceptions) as `fromObject` says, but takes any version; other keys are ignored.
void to_json(nlohmann::json& json, const OnboardingState& state);
void from_json(const nlohmann::json& json, OnboardingState& state);

}  // namespace velmo
