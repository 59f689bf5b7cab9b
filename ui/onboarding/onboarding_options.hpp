#pragma once
// The launch options that steer the first run: whether it runs, where its state lives, where and
// with which answers it starts, the scripted sign-in and the film's presentation.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/accounts/account_connection_result.hpp"
#include "platform/enums/raw_value.hpp"
#include "ui/onboarding/onboarding_answers.hpp"
#include "ui/onboarding/onboarding_step.hpp"

namespace velmo {

// The address the scripted outcome "connected" carries; the fake accounts sign in with it first.
inline constexpr std::string_view kScriptedAccountAddress = "robin.hale@example.com";

struct OnboardingOptions {
    enum class Mode { automatic, always, never };

    Mode mode = Mode::automatic;
    std::optional<OnboardingStep> step{};  // where a forced state starts
    OnboardingAnswers answers{};           // what a forced state starts with
    std::optional<std::string> account{};  // a scripted account outcome's text
    std::optional<std::string> store{};    // the defaults of its own that keep the state
    bool skipsIntro = false;               // a fresh first run begins at the welcome card
    std::optional<double> introTime{};     // the film stands still at this many seconds
    bool isSoundOff = false;
    bool isSoundSilent = false;
    bool usesLongNames = false;  // a forced state's first two planned spaces get long names
    bool exportsSound = false;   // the intro sound is written to a wave file at start
    bool reducesTransparency = false;
    bool increasesContrast = false;
    bool hasDiagnosticArguments = false;  // the launch asks for a run off the user's data

    // The launch's keys ("VelmoOnboarding") with their texts, a flag's text being "true". Never
    // fails: a missing or unusable value leaves its field at the default.
    [[nodiscard]] static OnboardingOptions read(const std::map<std::string, std::string, std::less<>>& texts);
    // The answers of "purposes=1,3 habit=2": entries split at spaces only, each a question's name
    // and its option numbers from 1; what cannot be used is skipped.
    [[nodiscard]] static OnboardingAnswers readAnswers(std::string_view text);

    // Whether this launch runs the first run at all: a diagnostic run does not unless an
    // onboarding option forces it.
    [[nodiscard]] bool runsOnboarding() const noexcept;

    bool operator==(const OnboardingOptions&) const = default;
};

template <>
struct RawNames<OnboardingOptions::Mode> {
    static constexpr std::pair<OnboardingOptions::Mode, std::string_view> table[] = {
        {OnboardingOptions::Mode::automatic, "auto"},
        {OnboardingOptions::Mode::always, "always"},
        {OnboardingOptions::Mode::never, "never"},
    };
};

// "connected", "cancelled", "offline", "failed" and "waiting" (unavailable, after an hour);
// none for any other text, letter case counting.
[[nodiscard]] std::optional<AccountConnectionResult> scriptedOutcome(std::string_view text);

}  // namespace velmo
