// The onboarding state as the defaults file hands it back: any text reads as a state of version
// 1 or less or as none, never in part, and a state that reads writes back to text that reads back
// the same. A step key that reads is that step's key. The tour's progress, wherever it reads,
// keeps its moves within the steps not left out: an advance that finds a step lands on one not
// yet done, a skip on a remaining one, and going back never leaves the remaining steps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/onboarding/onboarding_state.hpp"
#include "ui/onboarding/onboarding_step.hpp"
#include "ui/onboarding/tour_progress.hpp"

namespace {

bool isRemaining(const velmo::TourProgress& progress, velmo::TourStep step) {
    const std::vector<velmo::TourStep> steps = progress.steps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

void walkTour(velmo::TourProgress progress) {
    for (const velmo::TourEvent event : {velmo::TourEvent::movedSelection, velmo::TourEvent::undid}) {
        (void)progress.record(event);
    }
    velmo::TourProgress back = progress;
    const bool wasRemaining = back.current && isRemaining(back, *back.current);
    back.back();
    if (wasRemaining) VELMO_FUZZ_EXPECT(back.current && isRemaining(back, *back.current));

    velmo::TourProgress skipped = progress;
    if (skipped.skip()) VELMO_FUZZ_EXPECT(skipped.current && isRemaining(skipped, *skipped.current));

    for (int round = 0; round < 12; ++round) {
        if (!progress.advance()) {
            VELMO_FUZZ_EXPECT(progress.isFinished());
            return;
        }
        VELMO_FUZZ_EXPECT(progress.current && isRemaining(progress, *progress.current));
        VELMO_FUZZ_EXPECT(!progress.isCurrentDone());
        progress.completed.insert(*progress.current);
    }
    VELMO_FUZZ_EXPECT(false);  // ten steps at most: an advance loop must end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = velmo::fuzz::text(data, size);
    if (const auto state = velmo::OnboardingState::fromData(text)) {
        VELMO_FUZZ_EXPECT(state->version <= velmo::OnboardingState::currentVersion);
        const std::optional<std::string> encoded = state->encoded();
        VELMO_FUZZ_EXPECT(encoded.has_value());
        VELMO_FUZZ_EXPECT(velmo::OnboardingState::fromData(*encoded) == state);
        walkTour(state->tour);
    }
    if (const auto step = velmo::OnboardingStep::fromStepKey(text)) VELMO_FUZZ_EXPECT(step->stepKey() == text);

    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return 0;
    for (const nlohmann::json* candidate : {&json, json.is_object() && json.contains("tour") ? &json["tour"] : &json}) {
        try {
            walkTour(candidate->get<velmo::TourProgress>());
        } catch (const nlohmann::json::exception&) {
            // Not a progress: refused whole, as documented.
        }
    }
    return 0;
}
