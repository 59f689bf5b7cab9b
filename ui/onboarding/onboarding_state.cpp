/*
 * Moves the first run from step to step, works out the plan of spaces to show, and converts the
 * whole state to and from JSON. The plan is computed on demand from the answers and offered
 * labels, unless an edit made for those same answers exists; acceptance copies its ticked spaces
 * into a separate field that later answers do not change. The moves look at the current step
 * first, and the tour moves hand over to the tour's own progress. Reading runs from text to object
 * to state and turns the JSON library's exceptions into an empty result.
 */
#include "ui/onboarding/onboarding_state.hpp"

#include <cstddef>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"

namespace velmo {
namespace {

// Keeps the stored order. An offer that cannot be read throws out of the loop, so the whole state
// fails to read instead of losing one label.
std::vector<GmailLabelOffer> labelOffersOf(const nlohmann::json& json) {
    std::vector<GmailLabelOffer> offers;
    for (const nlohmann::json& element : JSONFields::array(json)) offers.push_back(element.get<GmailLabelOffer>());
    return offers;
}

// The ticked spaces of the current plan become the accepted one, replacing any before.
void acceptCurrentPlan(OnboardingState& state) { state.acceptedPlan = state.plan().applied(); }

// A plan that was never accepted counts the same as one accepted with nothing ticked.
bool acceptsNoSpace(const OnboardingState& state) { return !state.acceptedPlan || state.acceptedPlan->spaces.empty(); }

}  // namespace

OnboardingState::OnboardingState(OnboardingStep at, OnboardingAnswers given) : step(at), answers(std::move(given)) {
    // At earlier steps nothing is accepted yet; that is left to leaving the structure card or to
    // completing.
    if (step != OnboardingStep::tour && step != OnboardingStep::done) return;
    acceptCurrentPlan(*this);
    // No labels are held at this point, so the plan rests on the answers alone.
    if (plan().tickedSpaces().empty()) tour.leaveOut(TourStep::space);
}

OnboardingPlan OnboardingState::plan() const {
    if (isPlanEdited()) return *editedPlan;
    return OnboardingPlan(answers, offeredLabels());
}

// With the practice mail the held labels are hidden, not cleared.
std::vector<GmailLabelOffer> OnboardingState::offeredLabels() const {
    if (account == AccountOutcome::practice || !labels) return {};
    return *labels;
}

// Answers are compared by value and the edit is not erased when they change, so going back to the
// earlier answers brings the edited plan back.
bool OnboardingState::isPlanEdited() const { return editedPlan && editedFor && *editedFor == answers; }

double OnboardingState::progress() const {
    // The intro, the tour and done have no card number and fall through to the fixed values.
    if (const auto card = step.cardProgress()) return card->fraction();
    return step == OnboardingStep::tour || step == OnboardingStep::done ? 1.0 : 0.0;
}

bool OnboardingState::isStepAnswered() const {
    if (const auto question = step.askedQuestion()) return answers.isAnswered(*question);
    if (step == OnboardingStep::account) return account != AccountOutcome::none;
    return true;
}

void OnboardingState::leaveIntro() {
    if (step == OnboardingStep::intro) step = OnboardingStep::welcome;
}

void OnboardingState::advance() {
    if (isComplete) return;
    // This has to come before the step changes: the check at the end of this method reads the
    // accepted plan to decide whether the tour keeps its space step.
    if (step == OnboardingStep::structure) acceptCurrentPlan(*this);
    const auto following = step.next();
    // Only done has nothing after it, so the step stays there and the flag alone changes.
    if (!following) {
        isComplete = true;
        return;
    }
    step = *following;
    if (step == OnboardingStep::tour && acceptsNoSpace(*this)) tour.leaveOut(TourStep::space);
}

void OnboardingState::goBack() {
    if (const auto before = step.previous()) step = *before;
}

bool OnboardingState::chooseOption(int index) {
    const auto question = step.askedQuestion();
    // The negative check comes before the cast, which would turn -1 into a huge unsigned number.
    // With four options, 0 to 3 pass.
    if (!question || index < 0 || static_cast<std::size_t>(index) >= options(*question).size()) return false;
    // For a multiple-choice question, picking an option a second time takes it out again.
    answers.chooseOption(index, *question);
    return !isMultipleChoice(*question);
}

void OnboardingState::setChoice(bool on) {
    if (const auto choice = step.offeredChoice()) answers.setValue(on, *choice);
}

bool OnboardingState::offerLabels(const std::vector<GmailLabelOffer>& offers) {
    // Labels not yet held compare as an empty list, so a first offer of nothing returns false and
    // leaves them unset.
    if (offers == (labels ? *labels : std::vector<GmailLabelOffer>{})) return false;
    labels = offers;
    // An unedited plan needs no merge, as it is rebuilt from the labels on each call. With the
    // practice mail an empty list is merged, which removes label spaces that an earlier merge
    // brought in.
    if (isPlanEdited()) editedPlan->merge(account == AccountOutcome::practice ? std::vector<GmailLabelOffer>{} : offers);
    return true;
}

bool OnboardingState::recordTourEvent(TourEvent event) {
    if (step != OnboardingStep::tour) return false;
    return tour.record(event);
}

void OnboardingState::advanceTour() {
    // The step is tested first, so outside the tour its progress is not touched. A false result
    // from the tour means no step is left.
    if (step == OnboardingStep::tour && !tour.advance()) step = OnboardingStep::done;
}

void OnboardingState::skipTourStep() {
    if (step == OnboardingStep::tour && !tour.skip()) step = OnboardingStep::done;
}

void OnboardingState::tourBack() {
    if (step == OnboardingStep::tour && tour.canGoBack()) tour.back();
}

// Leaves the completion flag alone; going on from done sets it.
void OnboardingState::endTour() {
    if (step == OnboardingStep::tour) step = OnboardingStep::done;
}

void OnboardingState::complete() {
    // Read before the step is overwritten below. Up to the account card no question has been put,
    // so there is no plan worth accepting.
    const bool beforeQuestions =
        step == OnboardingStep::intro || step == OnboardingStep::welcome || step == OnboardingStep::account;
    if (!acceptedPlan && !beforeQuestions) acceptCurrentPlan(*this);
    step = OnboardingStep::done;
    isComplete = true;
}

// A completed state stays complete in the copy, so advance does nothing on it, while leaveIntro
// still moves it to the welcome card.
OnboardingState OnboardingState::rewound() const {
    OnboardingState copy = *this;
    copy.step = OnboardingStep::intro;
    return copy;
}

std::optional<OnboardingState> OnboardingState::fromObject(const nlohmann::json& json) {
    try {
        OnboardingState state = json.get<OnboardingState>();
        // Checked once all fields are read: with a current version of 1, a stored 2 is refused and
        // a 0 accepted.
        if (state.version > currentVersion) return std::nullopt;
        return state;
    } catch (const nlohmann::json::exception&) {
        // Not logged: an unreadable state is a first run that starts afresh, and the next save
        // replaces it.
        return std::nullopt;
    }
}

std::optional<OnboardingState> OnboardingState::fromData(std::string_view data) {
    // With exceptions switched off, bad text comes back as a discarded value instead of a throw.
    const nlohmann::json json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return fromObject(json);
}

// The text made here is thrown away; writing it out is what reveals a string that is not UTF-8,
// which building the object does not.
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
    // Written as held, so a state read from an older form keeps its number when saved again.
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

// Fills a local state and moves it over at the end, so a field that throws leaves the caller's
// state as it was.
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
