/*
 * Keeps the first run as one fixed list of steps and derives the neighbours, card numbers and text
 * keys from it. The list is built on first use, the card list is filtered from it, and both then
 * stay unchanged. A step is found in either list by equality, so its case and its data must both
 * match. Keys and the JSON form are made from the raw names, not the enum numbers, and reading
 * JSON goes back through the same name table.
 */
#include "ui/onboarding/onboarding_step.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

using StepCase = OnboardingStep::Case;

// Copies the names in table order, because from_json takes an index found in this array and looks
// up the case at the same index of the table. Index 1, for example, is "choice" in both.
constexpr auto kStepCaseNames = [] {
    std::array<std::string_view, std::size(RawNames<StepCase>::table)> names{};
    for (std::size_t index = 0; index < names.size(); ++index) names[index] = RawNames<StepCase>::table[index].second;
    return names;
}();

// Decides both which steps get a number and where going back is barred, so a change here moves the
// card numbers and the reach of previous() together.
bool showsNoCard(const OnboardingStep& step) {
    return step == OnboardingStep::intro || step == OnboardingStep::tour || step == OnboardingStep::done;
}

std::vector<OnboardingStep> stepOrder() {
    std::vector<OnboardingStep> steps{OnboardingStep::intro, OnboardingStep::welcome, OnboardingStep::account};
    // The questions and choices follow the order allCases gives. With six questions and three
    // choices the list holds 3 + 6 + 3 + 3 = 15 steps.
    for (const OnboardingQuestion question : allCases<OnboardingQuestion>()) steps.push_back(OnboardingStep::question(question));
    for (const OnboardingChoice choice : allCases<OnboardingChoice>()) steps.push_back(OnboardingStep::choice(choice));
    steps.insert(steps.end(), {OnboardingStep::structure, OnboardingStep::tour, OnboardingStep::done});
    return steps;
}

std::optional<std::size_t> positionIn(const std::vector<OnboardingStep>& steps, const OnboardingStep& step) {
    const auto found = std::find(steps.begin(), steps.end(), step);
    if (found == steps.end()) return std::nullopt;
    return static_cast<std::size_t>(found - steps.begin());
}

}  // namespace

double CardProgress::fraction() const noexcept {
    // Both sides become doubles before the division, so 1 of 13 gives about 0.077 and not the
    // integer 0. The result is not capped: 3 of 0 gives 3.0.
    return static_cast<double>(number) / static_cast<double>(std::max(count, 1));
}

std::string CardProgress::text() const { return "Step " + std::to_string(number) + " of " + std::to_string(count); }

std::optional<OnboardingQuestion> OnboardingStep::askedQuestion() const noexcept {
    // `data_` is a bare number shared by questions and choices, so the case must be checked before
    // the cast; otherwise a choice's number would be read as a question.
    if (case_ != Case::question) return std::nullopt;
    return static_cast<OnboardingQuestion>(data_);
}

std::optional<OnboardingChoice> OnboardingStep::offeredChoice() const noexcept {
    if (case_ != Case::choice) return std::nullopt;
    return static_cast<OnboardingChoice>(data_);
}

const std::vector<OnboardingStep>& OnboardingStep::order() {
    static const std::vector<OnboardingStep> steps = stepOrder();
    return steps;
}

const std::vector<OnboardingStep>& OnboardingStep::cardSteps() {
    static const std::vector<OnboardingStep> steps = [] {
        std::vector<OnboardingStep> cards;
        // Both calls to order() return the same static vector, which is what makes the two
        // iterators a valid range.
        std::copy_if(order().begin(), order().end(), std::back_inserter(cards),
                     [](const OnboardingStep& step) { return !showsNoCard(step); });
        return cards;
    }();
    return steps;
}

int OnboardingStep::cardCount() {
    static const int count = static_cast<int>(cardSteps().size()) + 1;
    return count;
}

std::optional<CardProgress> OnboardingStep::cardProgress() const {
    const auto position = positionIn(cardSteps(), *this);
    if (!position) return std::nullopt;
    // Positions count from 0 and cards from 1: account sits at index 1 and reads as 2 of 13.
    return CardProgress{.number = static_cast<int>(*position) + 1, .count = cardCount()};
}

std::optional<OnboardingStep> OnboardingStep::next() const {
    const auto position = positionIn(order(), *this);
    // The bound is tested before the element is read. Done is at index 14 of 15, and 14 + 1 is not
    // below 15, so it has no next step.
    if (!position || *position + 1 >= order().size()) return std::nullopt;
    return order()[*position + 1];
}

std::optional<OnboardingStep> OnboardingStep::previous() const {
    // This check stops tour from going back to structure; the one on `before` stops welcome from
    // going back to intro.
    if (showsNoCard(*this)) return std::nullopt;
    const auto position = positionIn(order(), *this);
    if (!position || *position == 0) return std::nullopt;
    const OnboardingStep before = order()[*position - 1];
    if (showsNoCard(before)) return std::nullopt;
    return before;
}

std::string OnboardingStep::stepKey() const {
    std::string key(rawValue(case_));
    if (const auto question = askedQuestion()) return key + ":" + std::string(rawValue(*question));
    if (const auto choice = offeredChoice()) return key + ":" + std::string(rawValue(*choice));
    return key;
}

std::optional<OnboardingStep> OnboardingStep::fromStepKey(std::string_view key) {
    // Compares finished keys instead of taking `key` apart, so a half key such as "question" or
    // "choice:" matches nothing.
    for (const OnboardingStep& step : order()) {
        if (step.stepKey() == key) return step;
    }
    return std::nullopt;
}

void to_json(nlohmann::json& json, const OnboardingStep& step) {
    // Starting from an empty object makes a step without data store {"intro":{}} and not a null
    // payload.
    auto payload = nlohmann::json::object();
    if (const auto question = step.askedQuestion()) payload["_0"] = std::string(rawValue(*question));
    if (const auto choice = step.offeredChoice()) payload["_0"] = std::string(rawValue(*choice));
    json = nlohmann::json{{std::string(rawValue(step.which())), std::move(payload)}};
}

void from_json(const nlohmann::json& json, OnboardingStep& step) {
    const JSONFields::CaseMember found = JSONFields::caseMember(json, kStepCaseNames);
    // The payload must be an object even for the cases that never look inside it, so
    // {"intro":true} fails to read.
    const nlohmann::json& payload = JSONFields::object(*found.value);
    // `step` is assigned only after its raw text has been read, so a failure leaves the caller's
    // value as it was.
    switch (RawNames<StepCase>::table[found.index].first) {
        case StepCase::question:
            step = OnboardingStep::question(
                readRawText<OnboardingQuestion>(JSONFields::member(payload, "_0"), "first-run question"));
            return;
        case StepCase::choice:
            step = OnboardingStep::choice(readRawText<OnboardingChoice>(JSONFields::member(payload, "_0"), "first-run choice"));
            return;
        case StepCase::intro: step = OnboardingStep::intro; return;
        case StepCase::welcome: step = OnboardingStep::welcome; return;
        case StepCase::account: step = OnboardingStep::account; return;
        case StepCase::structure: step = OnboardingStep::structure; return;
        case StepCase::tour: step = OnboardingStep::tour; return;
        case StepCase::done: step = OnboardingStep::done; return;
    }
}

}  // namespace velmo

std::size_t std::hash<velmo::OnboardingStep>::operator()(const velmo::OnboardingStep& step) const noexcept {
    // Hashes the parts that equality compares, the case and the question or choice, so equal steps
    // get equal hashes.
    if (const auto question = step.askedQuestion()) return velmo::hashFields(step.which(), velmo::rawValue(*question));
    if (const auto choice = step.offeredChoice()) return velmo::hashFields(step.which(), velmo::rawValue(*choice));
    return velmo::hashFields(step.which());
}
