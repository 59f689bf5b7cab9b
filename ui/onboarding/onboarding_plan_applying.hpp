#pragma once
#include <asio/awaitable.hpp>

#include "ui/onboarding/onboarding_plan.hpp"

namespace velmo {

// The application side of the first run's plan: the practice inbox behind the structure card
// shows the plan being built, and the plan accepted there is adopted for good. Every plan given
// is an applied one (ticked spaces only, no suggestions, no explicit ticks). Main thread only.
class OnboardingPlanApplying {
public:
    virtual ~OnboardingPlanApplying() = default;

    // Creates the plan's spaces and applies its defaults.
    virtual void apply(const OnboardingPlan& plan) = 0;
    // Whether the practice inbox already shows exactly this plan.
    [[nodiscard]] virtual bool hasStaged(const OnboardingPlan& plan) const = 0;
    // Builds the practice inbox for the plan; returns when it is in place. Never fails.
    [[nodiscard]] virtual asio::awaitable<void> stage(OnboardingPlan plan) = 0;
};

}  // namespace velmo
