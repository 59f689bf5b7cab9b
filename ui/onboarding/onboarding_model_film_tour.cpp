/*
 * Ends or replays the film and walks the tour from step to step. A replay swaps the state directly
 * and keeps the real one in `returnState_` until `filmFinished` puts it back; the tour changes the
 * state through `changeState`. A finished tour step starts a timed task, and its wake-up or the
 * closing of the palette calls `moveTour`. Raising `tourPause_` voids whichever of the two is
 * pending.
 */
#include "ui/onboarding/onboarding_model.hpp"

#include <utility>

namespace velmo {

void OnboardingModel::filmFinished() {
    if (state->step != OnboardingStep::intro) return;
    if (!*isReplaying) {
        // No step-changed hook: the welcome card has nothing to announce.
        changeState([](OnboardingState& next) { next.leaveIntro(); });
        return;
    }
    isReplaying.set(false);
    if (returnState_) state.set(std::move(*returnState_));
    returnState_.reset();
    // A replay started after completion goes back to inactive; one started from an unfinished card
    // stays active.
    isActive.set(!state->isComplete);
}

void OnboardingModel::replayFilm() {
    if (state->step == OnboardingStep::intro) return;
    returnState_ = *state;
    state.set(state->rewound());  // never saved: quitting now resumes where the replay began
    isReplaying.set(true);
    isActive.set(true);
    filmRun.set(*filmRun + 1);
}

void OnboardingModel::toggleSound() {
    const bool on = !(returnState_ ? returnState_->isSoundOn : state->isSoundOn);
    OnboardingState next = *state;
    next.isSoundOn = on;
    state.set(std::move(next));
    if (returnState_) returnState_->isSoundOn = on;
    // The rewound state of a replay must not reach the storage, so the state to return to is saved
    // in its place.
    storage_->save(returnState_ ? *returnState_ : *state);
}

void OnboardingModel::record(TourEvent event) {
    if (!inTour()) return;
    const std::optional<TourStep> current = state->tour.current;
    bool finished = false;
    changeState([event, &finished](OnboardingState& next) { finished = next.recordTourEvent(event); });
    if (!current || !finished) return;
    finishedTourStep.set(*current);
    say(std::string(doneLine(*current)));
    cancelTourPause();
    // Read after the cancel, which raises the counter; an earlier value would make this pause look
    // cancelled on waking.
    const std::uint64_t pause = tourPause_;
    tourTask_ = Task::spawn(environment_.main, [self = shared_from_this(), sleep = environment_.sleep,
                                                 pause]() -> asio::awaitable<void> {
        if (!co_await sleptOut(sleep, kTourPause) || self->tourPause_ != pause) co_return;
        // Emptied before `moveTour`, whose cancel would otherwise hit the task running here.
        self->tourTask_.reset();
        // Tried on a copy, to learn whether the move ends the tour before anything is shown or
        // saved.
        OnboardingState next = *self->state;
        next.advanceTour();
        if (self->isPaletteOpen_ && next.step == OnboardingStep::done) {
            // The tour is over but the palette the last step opened is still in use.
            self->moveAfterPalette_ = pause;
            co_return;
        }
        self->moveTour(&OnboardingState::advanceTour);
    });
}

void OnboardingModel::setPaletteOpen(bool open) {
    isPaletteOpen_ = open;
    // An empty wait equals no counter value, and an outdated one no longer matches: stored at 3,
    // then raised to 4 by `nextTourStep`, it moves nothing when the palette closes.
    if (open || moveAfterPalette_ != tourPause_) return;
    moveAfterPalette_.reset();
    if (inTour()) moveTour(&OnboardingState::advanceTour);
}

void OnboardingModel::cancelTourPause() {
    cancel(tourTask_);
    ++tourPause_;
}

void OnboardingModel::moveTour(void (OnboardingState::*move)()) {
    cancelTourPause();
    finishedTourStep.set(std::nullopt);
    dismissedHighlight.set(std::nullopt);
    changeState([move](OnboardingState& next) { (next.*move)(); });
    if (inTour() && state->tour.current) say(std::string(title(*state->tour.current)));
}

void OnboardingModel::nextTourStep() {
    if (inTour()) moveTour(&OnboardingState::skipTourStep);
}

void OnboardingModel::previousTourStep() {
    if (inTour()) moveTour(&OnboardingState::tourBack);
}

void OnboardingModel::dismissHighlight() {
    if (inTour()) dismissedHighlight.set(state->tour.current);
}

void OnboardingModel::endTour() {
    if (!inTour()) return;
    // Also voids a move still waiting for the palette to close.
    cancelTourPause();
    finishedTourStep.set(std::nullopt);
    changeState([](OnboardingState& next) { next.endTour(); });
}

std::optional<TourStep> OnboardingModel::shownTourStep() const {
    return *finishedTourStep ? *finishedTourStep : state->tour.current;
}

bool OnboardingModel::showsTourHighlight() const {
    const std::optional<TourStep>& current = state->tour.current;
    return inTour() && !finishedTourStep->has_value() && current && current != *dismissedHighlight;
}

}  // namespace velmo
