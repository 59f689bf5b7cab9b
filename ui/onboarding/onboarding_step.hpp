#pragma once
// The steps of the first run in their fixed order, with the numbering the cards show.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "ui/onboarding/onboarding_question.hpp"

namespace velmo {

// A card's place among the numbered cards.
struct CardProgress {
    int number = 0;  // from 1
    int count = 0;

    // `number` over `count`, a count below 1 counting as 1.
    [[nodiscard]] double fraction() const noexcept;
    // "Step 3 of 13".
    [[nodiscard]] std::string text() const;

    bool operator==(const CardProgress&) const = default;
};

// One step of the first run. The cases without data are constants (`OnboardingStep::intro`);
// a question or choice card is made by its function. Equality and hashing cover the case and
// its data.
class OnboardingStep {
public:
    // In declaration order; the raw texts are the case names the stored form keys by.
    enum class Case : std::uint8_t { question, choice, intro, welcome, account, structure, tour, done };

    // A default-made step is the intro, where a fresh first run starts.
    constexpr OnboardingStep() noexcept : OnboardingStep(Case::intro, 0) {}

    static const OnboardingStep intro;
    static const OnboardingStep welcome;
    static const OnboardingStep account;
    static const OnboardingStep structure;
    static const OnboardingStep tour;
    static const OnboardingStep done;

    [[nodiscard]] static constexpr OnboardingStep question(OnboardingQuestion question) noexcept {
        return {Case::question, static_cast<int>(question)};
    }
    [[nodiscard]] static constexpr OnboardingStep choice(OnboardingChoice choice) noexcept {
        return {Case::choice, static_cast<int>(choice)};
    }

    [[nodiscard]] constexpr Case which() const noexcept { return case_; }
    // The card's question or choice; none for every other case.
    [[nodiscard]] std::optional<OnboardingQuestion> askedQuestion() const noexcept;
    [[nodiscard]] std::optional<OnboardingChoice> offeredChoice() const noexcept;

    // All fifteen steps: intro, welcome, account, the questions and the choices in their case
    // order, structure, tour, done.
    [[nodiscard]] static const std::vector<OnboardingStep>& order();
    // The order without intro, tour and done: the twelve numbered cards.
    [[nodiscard]] static const std::vector<OnboardingStep>& cardSteps();
    // One more than the numbered cards (13), so that the last card does not read as the end.
    [[nodiscard]] static int cardCount();

    // None for a step that shows no numbered card; welcome is 1 of 13, structure 12 of 13.
    [[nodiscard]] std::optional<CardProgress> cardProgress() const;
    // The step after this one in the order; none after done.
    [[nodiscard]] std::optional<OnboardingStep> next() const;
    // The step before this one in the order, but none from or into intro, tour and done.
    [[nodiscard]] std::optional<OnboardingStep> previous() const;

    // The case name for a step without data; "question:" or "choice:" and the raw text of the
    // question or choice ("question:habit").
    [[nodiscard]] std::string stepKey() const;
    // The first step of the order whose key is exactly `key` (letter case counts, nothing trimmed).
    [[nodiscard]] static std::optional<OnboardingStep> fromStepKey(std::string_view key);

    bool operator==(const OnboardingStep&) const = default;

private:
    constexpr OnboardingStep(Case which, int data) noexcept : case_(which), data_(data) {}

    Case case_;
    int data_;  // the question's or choice's case; 0 for the others, so equal cases compare equal
};

inline constexpr OnboardingStep OnboardingStep::intro{Case::intro, 0};
inline constexpr OnboardingStep OnboardingStep::welcome{Case::welcome, 0};
inline constexpr OnboardingStep OnboardingStep::account{Case::account, 0};
inline constexpr OnboardingStep OnboardingStep::structure{Case::structure, 0};
inline constexpr OnboardingStep OnboardingStep::tour{Case::tour, 0};
inline constexpr OnboardingStep OnboardingStep::done{Case::done, 0};

template <>
struct RawNames<OnboardingStep::Case> {
    static constexpr std::pair<OnboardingStep::Case, std::string_view> table[] = {
        {OnboardingStep::Case::question, "question"},
        {OnboardingStep::Case::choice, "choice"},
        {OnboardingStep::Case::intro, "intro"},
        {OnboardingStep::Case::welcome, "welcome"},
        {OnboardingStep::Case::account, "account"},
        {OnboardingStep::Case::structure, "structure"},
        {OnboardingStep::Case::tour, "tour"},
        {OnboardingStep::Case::done, "done"},
    };
};

// The stored form: an object with exactly one key, the case name, over an object that holds the
// question's or choice's raw text under "_0" and is empty for the other cases. Keys that name no
// case are ignored, and so are inner keys other than "_0"; no case key or more than one fails with
// "Invalid number of keys found, expected one."; a missing "_0" or a text that names no question or
// choice fails too (the JSON library's exceptions).
void to_json(nlohmann::json& json, const OnboardingStep& step);
void from_json(const nlohmann::json& json, OnboardingStep& step);

}  // namespace velmo

template <>
struct std::hash<velmo::OnboardingStep> {
    std::size_t operator()(const velmo::OnboardingStep& step) const noexcept;
};
