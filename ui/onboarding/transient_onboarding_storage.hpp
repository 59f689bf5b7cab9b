#pragma once
#include "ui/onboarding/onboarding_storage.hpp"

namespace velmo {

// Keeps nothing: every run that uses it starts fresh and leaves nothing behind (scripted runs, and
// runs a launch option starts part-way).
class TransientOnboardingStorage final : public OnboardingStorage {
public:
    [[nodiscard]] std::optional<OnboardingState> load() noexcept override { return std::nullopt; }
    void save(const OnboardingState&) noexcept override {}
    void clear() noexcept override {}
};

}  // namespace velmo
