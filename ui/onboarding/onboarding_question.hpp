#pragma once
// The six questions and the three on/off cards of the first run, with every text their cards
// show. The steps present them in case order.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/enums/raw_value.hpp"

namespace velmo {

enum class OnboardingQuestion { purposes, addresses, habit, categories, previousApp, input };
enum class OnboardingChoice { images, notifications, writingHelp };

template <>
struct RawNames<OnboardingQuestion> {
    static constexpr std::pair<OnboardingQuestion, std::string_view> table[] = {
        {OnboardingQuestion::purposes, "purposes"},       {OnboardingQuestion::addresses, "addresses"},
        {OnboardingQuestion::habit, "habit"},             {OnboardingQuestion::categories, "categories"},
        {OnboardingQuestion::previousApp, "previousApp"}, {OnboardingQuestion::input, "input"},
    };
};

template <>
struct RawNames<OnboardingChoice> {
    static constexpr std::pair<OnboardingChoice, std::string_view> table[] = {
        {OnboardingChoice::images, "images"},
        {OnboardingChoice::notifications, "notifications"},
        {OnboardingChoice::writingHelp, "writingHelp"},
    };
};

struct OnboardingQuestionWording {
    std::string_view title;
    std::optional<std::string_view> detail;  // the line under the title, where the card has one
};

// A choice card: its heading, lead sentence, switch label, the line under the switch and what
// "More about this" opens.
struct OnboardingChoiceWording {
    std::string_view title;
    std::string_view detail;
    std::string_view toggleTitle;
    std::string_view toggleDetail;
    std::string_view moreText;
};

[[nodiscard]] const OnboardingQuestionWording& onboardingWording(OnboardingQuestion question) noexcept;
[[nodiscard]] const OnboardingChoiceWording& onboardingWording(OnboardingChoice choice) noexcept;
[[nodiscard]] inline std::string_view title(OnboardingQuestion question) noexcept { return onboardingWording(question).title; }
[[nodiscard]] inline std::string_view title(OnboardingChoice choice) noexcept { return onboardingWording(choice).title; }

// True for `purposes` and `categories`, which hold a set; the others hold at most one answer.
[[nodiscard]] bool isMultipleChoice(OnboardingQuestion question) noexcept;
// The titles of the question's answers in case order.
[[nodiscard]] std::vector<std::string_view> options(OnboardingQuestion question);

}  // namespace velmo
