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

    OnboardingState() = default;
    // A fresh state at `step` with the answers, as a launch option starts a first run part-way.
    // At the tour or done the plan is accepted at once (a tour without ticked spaces leaves its
    // space step out); the state is not complete, not even at done.
    OnboardingState(OnboardingStep step, OnboardingAnswers answers);

    // The plan as edited for the current answers; otherwise made afresh from the answers and the
    // offered labels, so edits made for other answers no longer show.
    [[nodiscard]] OnboardingPlan plan() const;
    // None with the practice mail; otherwise the connected account's labels.
    [[nodiscard]] std::vector<GmailLabelOffer> offeredLabels() const;
    [[nodiscard]] bool isPlanEdited() const;
    // The card's place among the numbered cards as a fraction; 0 at the intro, 1 in the tour and at
    // done.
    [[nodiscard]] double progress() const;
    // Whether the step's question has an answer, or the account step an outcome; other steps are
    // always answered.
    [[nodiscard]] bool isStepAnswered() const;
    [[nodiscard]] bool canGoBack() const { return step.previous().has_value(); }

    // Each operation does nothing at a step it does not apply to, and answers false there.
    void leaveIntro();
    // One step on in the fixed order, accepting the plan when leaving the structure card; going
    // on from done completes the onboarding, after which nothing moves.
    void advance();
    // Never back to the intro, and never out of or into the tour and done.
    void goBack();
    // Picks the option of the current question; answers true when the question takes a single
    // answer (so the card may go on), false for a multiple-choice one or an index out of range.
    bool chooseOption(int index);
    void setChoice(bool on);
    // Takes the connected account's offers when they differ from those held, merging them into
    // a plan edited for the current answers (with no offers for the practice mail); answers
    // whether they differed.
    bool offerLabels(const std::vector<GmailLabelOffer>& offers);
    // Applies the change to the current plan and keeps the result as edited for the answers.
    template <class Change>
    void editPlan(Change&& change) {
        OnboardingPlan edited = plan();
        std::forward<Change>(change)(edited);
        editedPlan = std::move(edited);
        editedFor = answers;
    }

    // The tour's moves, in the tour only; when the tour runs out of steps the step becomes done.
    bool recordTourEvent(TourEvent event);
    void advanceTour();
    void skipTourStep();
    void tourBack();
    void endTour();
    // Ends the onboarding at done, accepting the plan first when none was accepted and the
    // questions have begun.
    void complete();
    // The same state at the intro, as the film is watched again.
    [[nodiscard]] OnboardingState rewound() const;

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
