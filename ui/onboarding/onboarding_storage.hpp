#pragma once
#include <optional>

#include "ui/onboarding/onboarding_state.hpp"

namespace velmo {

// Where the onboarding state is kept between launches. Called by the onboarding model on the main
// thread. Nothing throws or reports a failure: a state that cannot be read loads as none.
class OnboardingStorage {
public:
    virtual ~OnboardingStorage() = default;

    // The saved state; none when there is none or it cannot be read.
    [[nodiscard]] virtual std::optional<OnboardingState> load() noexcept = 0;
    // Replaces the saved state.
    virtual void save(const OnboardingState& state) noexcept = 0;
    // Removes the saved state.
    virtual void clear() noexcept = 0;
};

}  // namespace velmo
