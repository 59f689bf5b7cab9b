/*
 * Drives the first run: it holds the current step, answers and sign-in phase, and moves between
 * steps when the user acts. Edits pass through changeState, which stores the new state, saves it
 * and, on the structure card, restages the practice inbox. Step changes then end in stepChanged,
 * which resets what belongs to one card and announces the next. Sign-in and staging run as tasks
 * on the main executor; a task that outlives its purpose is held off by cancellation, by a rising
 * attempt number or by checking the step again.
 */
#include "ui/onboarding/onboarding_model.hpp"

#include <asio/this_coro.hpp>

#include <exception>
#include <ostream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/onboarding/onboarding_question.hpp"

namespace velmo {
namespace {

const Logger& log() {
    static const Logger logger("velmo", "onboarding");
    return logger;
}

// The heading a card is announced by; none for the intro, welcome and done.
std::optional<std::string> heading(const OnboardingState& state) {
    // A question or choice supplies its own title, so these are asked before the switch over the
    // remaining steps.
    if (const auto question = state.step.askedQuestion()) return std::string(title(*question));
    if (const auto choice = state.step.offeredChoice()) return std::string(title(*choice));
    switch (state.step.which()) {
        case OnboardingStep::Case::account:
            return "Add your first account";
        case OnboardingStep::Case::structure:
            return "Your spaces";
        case OnboardingStep::Case::tour:
            return "Practice inbox. " + (state.tour.current ? std::string(title(*state.tour.current)) : std::string());
        default:
            return std::nullopt;
    }
}

// Planned spaces come before suggestions, so focus lands on a suggestion only when the plan has no
// space. Without either there is no row to focus.
std::optional<std::string> firstRowID(const OnboardingPlan& plan) {
    if (!plan.spaces.empty()) return plan.spaces.front().id;
    const auto& suggestions = plan.suggestions();
    if (!suggestions.empty()) return suggestions.front().id;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<OnboardingModel> OnboardingModel::make(Environment environment,
                                                       std::shared_ptr<OnboardingStorage> storage,
                                                       std::shared_ptr<AccountConnecting> connector,
                                                       std::optional<OnboardingState> state,
                                                       std::optional<bool> isActive) {
    // Checked before anything is built, because the constructor already uses the storage and later
    // calls use the rest without checking again.
    if (!storage || !connector) throw std::invalid_argument("The onboarding needs a storage and a connector.");
    if (!environment.sleep || !environment.now) throw std::invalid_argument("The onboarding needs a sleep and a clock.");
    // The model must be owned by a shared_ptr, since its tasks take shared and weak references to
    // it from within.
    return std::shared_ptr<OnboardingModel>(new OnboardingModel(std::move(environment), std::move(storage),
                                                                std::move(connector), std::move(state), isActive));
}

OnboardingModel::OnboardingModel(Environment environment, std::shared_ptr<OnboardingStorage> storage,
                                 std::shared_ptr<AccountConnecting> connector, std::optional<OnboardingState> initial,
                                 std::optional<bool> active)
    : environment_(std::move(environment)), storage_(std::move(storage)), connector_(std::move(connector)) {
    // A state passed in wins over the stored one, and the storage is not even read then. With
    // neither, a default state starts the run.
    if (!initial) initial = storage_->load();
    if (!initial) initial.emplace();
    // Read before the state is moved away on the next line. An explicit flag wins; otherwise the
    // run starts active unless it was already completed.
    const bool startsActive = active.value_or(!initial->isComplete);
    state.set(std::move(*initial));
    isActive.set(startsActive);
    focusedSpace.set(firstRowID(plan()));
}

// Works on an empty slot too, and leaves the slot empty either way.
void OnboardingModel::cancel(std::optional<Task>& slot) {
    if (slot) slot->cancel();
    slot.reset();
}

void OnboardingModel::setApplier(const std::shared_ptr<OnboardingPlanApplying>& applier) {
    // Only a weak reference is kept, so the applier's owner must keep it alive; once it is gone,
    // staging and applying are skipped.
    applier_ = applier;
    // If the structure card is already showing, its plan is staged at once; on other steps this
    // does nothing.
    stagePractice(Duration::zero(), true);
}

OnboardingModel::Phase OnboardingModel::phase() const {
    // Activity is tested first, so an inactive model shows nothing whatever step its state holds.
    if (!*isActive) return Phase::inactive();
    switch (state->step.which()) {
        case OnboardingStep::Case::intro:
            return Phase::film();
        case OnboardingStep::Case::tour:
            return Phase::tour();
        case OnboardingStep::Case::done:
            return Phase::done();
        // The remaining steps, such as welcome, account, questions and structure, are all shown as
        // cards.
        default:
            return Phase::card(state->step);
    }
}

bool OnboardingModel::canSignIn() const { return connector_->isAvailable(); }

std::string OnboardingModel::primaryTitle() const {
    const OnboardingStep& step = state->step;
    switch (step.which()) {
        case OnboardingStep::Case::question:
        case OnboardingStep::Case::choice:
        case OnboardingStep::Case::welcome:
            return "Next";
        case OnboardingStep::Case::intro:
        case OnboardingStep::Case::tour:
            return "";
        case OnboardingStep::Case::account: {
            // The title follows the phase of the sign-in. When idle or cancelled it depends on
            // whether signing in is possible: without it the button reads "Next" and goes on with
            // practice.
            const auto& shown = accountPhase->value;
            if (std::holds_alternative<AccountPhase::Connected>(shown)) return "Next";
            if (std::holds_alternative<AccountPhase::Failed>(shown) || std::holds_alternative<AccountPhase::Offline>(shown)) {
                return "Try again";
            }
            if (std::holds_alternative<AccountPhase::Connecting>(shown)) return "Waiting for Google";
            return canSignIn() ? "Sign in with Google" : "Next";
        }
        case OnboardingStep::Case::structure: {
            // The count includes ticked spaces only: 0 gives "Continue without spaces", 1 gives
            // "Use 1 space" and 3 gives "Use 3 spaces".
            const std::size_t ticked = plan().tickedSpaces().size();
            if (ticked == 0) return "Continue without spaces";
            if (ticked == 1) return "Use 1 space";
            return "Use " + std::to_string(ticked) + " spaces";
        }
        case OnboardingStep::Case::done:
            return "Open inbox";
    }
    return "";
}

bool OnboardingModel::canContinue() const {
    // On a question only the answer counts. Elsewhere just a running sign-in holds the button
    // back.
    if (const auto question = state->step.askedQuestion()) return state->answers.isAnswered(*question);
    return !accountPhase->isConnecting();
}

bool OnboardingModel::canSkip() const {
    // The exact opposite of canContinue on a question, so one of the two is true there and Enter
    // has a single button to press.
    if (const auto question = state->step.askedQuestion()) return !state->answers.isAnswered(*question);
    if (state->step == OnboardingStep::account) {
        // Once the account step has an outcome, connected or practice, there is nothing left to
        // skip.
        return canSignIn() && !accountPhase->isConnecting() && state->account == AccountOutcome::none;
    }
    return false;
}

bool OnboardingModel::canGoBack() const { return state->canGoBack() && !accountPhase->isConnecting(); }

bool OnboardingModel::choiceValue() const {
    const auto choice = state->step.offeredChoice();
    // A step without a choice reads as off.
    return choice && state->answers.value(*choice);
}

void OnboardingModel::changeState(const std::function<void(OnboardingState&)>& change) {
    std::optional<OnboardingPlan> before;
    // The applied plan is noted before the change so that the two can be compared afterwards. Off
    // the structure card there is nothing to stage and the comparison is spared.
    if (state->step == OnboardingStep::structure) before = plan().applied();
    // The change runs on a copy, so one that throws leaves the current state and the storage as
    // they were.
    OnboardingState next = *state;
    change(next);
    state.set(std::move(next));
    // A replay must not overwrite the saved progress.
    if (!*isReplaying) storage_->save(*state);
    // Only an edit that alters the applied plan and stays on the card is restaged, after a delay
    // so that quick edits settle first. Leaving the card is handled by advance instead.
    if (before && state->step == OnboardingStep::structure && plan().applied() != *before) {
        stagePractice(kStagingDelay, false);
    }
}

void OnboardingModel::stagePractice(Duration delay, bool immediate) {
    const auto applier = applier_.lock();
    if (state->step != OnboardingStep::structure || !*isActive || !applier) return;
    OnboardingPlan staged = plan().applied();
    // The waiting task goes before the check below. Say A is staged and an edit to B is waiting:
    // going back to A cancels B, and hasStaged then ends the matter without staging anything.
    cancel(practiceTask_);
    if (applier->hasStaged(staged)) return;
    // The task captures copies and a weak applier, not the model, so it does not depend on the
    // model still being there when the delay ends.
    practiceTask_ = Task::spawn(environment_.main, [weak = applier_, sleep = environment_.sleep, delay, immediate,
                                                     staged = std::move(staged)]() -> asio::awaitable<void> {
        if (!immediate) {
            // A wait that did not run its full time means a newer edit or a step change took over,
            // so this plan is dropped.
            if (!co_await sleptOut(sleep, delay)) co_return;
        } else if (cancellationArrived(co_await asio::this_coro::cancellation_state)) {
            co_return;
        }
        // Locked only after the wait, so a pending edit does not keep the applier alive in the
        // meantime.
        const auto held = weak.lock();
        if (!held) co_return;  // the application side went while the edit waited
        co_await held->stage(staged);
    });
}

void OnboardingModel::advance(const std::optional<OnboardingPlan>& staged) {
    // Leaving the structure card may take two passes. The first starts staging and returns; the
    // task then calls advance again with the plan it staged, and that pass goes through. If the
    // plan was edited meanwhile, the two differ, and unless the applier already has the newer plan
    // it is staged first as well.
    if (state->step == OnboardingStep::structure) {
        if (auto applier = applier_.lock()) {
            OnboardingPlan applied = plan().applied();
            if ((!staged || *staged != applied) && !applier->hasStaged(applied)) {
                // The card is left once the practice inbox shows the plan; pressing again meanwhile
                // changes nothing.
                if (leavingStructure_) return;
                leavingStructure_ = Task::spawn(
                    environment_.main, [applier = std::move(applier), weak = weak_from_this(),
                                        applied = std::move(applied)]() -> asio::awaitable<void> {
                        co_await applier->stage(applied);
                        // The model is held weakly during staging, so it may be gone by now.
                        const auto self = weak.lock();
                        if (!self) co_return;
                        // Cleared before advancing again. If it were still set, a second round for
                        // an edited plan would return early and the card could not be left.
                        self->leavingStructure_.reset();
                        // The user may have gone back or finished while the staging ran; advancing
                        // then would move them off a step they chose.
                        if (*self->isActive && self->state->step == OnboardingStep::structure) self->advance(applied);
                    });
                return;
            }
        }
    }
    // From here the step is really left, so a delayed edit must not stage afterwards.
    cancel(practiceTask_);
    // Noted before the change, because the step has already moved on when the plan is applied
    // below.
    const OnboardingStep left = state->step;
    changeState([](OnboardingState& next) { next.advance(); });
    // The accepted plan is handed over only after changeState has stored the new state, and only
    // when the structure step was the one left.
    if (left == OnboardingStep::structure && state->acceptedPlan) {
        if (const auto applier = applier_.lock()) applier->apply(*state->acceptedPlan);
    }
    stepChanged();
}

void OnboardingModel::stepChanged() {
    // The expanded text belongs to one card, so each new card starts with it closed.
    showsMore.set(false);
    if (state->step == OnboardingStep::structure) {
        // The rows may have changed with the answers, so focus returns to the first one, and the
        // practice inbox is staged without the editing delay.
        focusedSpace.set(firstRowID(plan()));
        stagePractice(Duration::zero(), true);
    }
    showsSpaceFocus.set(false);
    if (const auto text = heading(*state)) say(*text);
}

void OnboardingModel::say(const std::string& text) const {
    // The announcer is an optional callback; without one the text is dropped.
    if (announce) announce(text);
}

void OnboardingModel::primaryAction() {
    const OnboardingStep step = state->step;
    switch (step.which()) {
        case OnboardingStep::Case::question:
            // A press on an unanswered question does nothing here; leaving it unanswered goes
            // through skip.
            if (state->isStepAnswered()) advance();
            return;
        case OnboardingStep::Case::choice:
        case OnboardingStep::Case::welcome:
            advance();
            return;
        case OnboardingStep::Case::account:
            // After a connection the button goes on. During one it does nothing, and in the other
            // phases it starts a sign-in or, where none is possible, continues with practice.
            if (std::holds_alternative<AccountPhase::Connected>(accountPhase->value)) {
                advance();
            } else if (!accountPhase->isConnecting()) {
                if (canSignIn()) connectAccount();
                else continueWithPractice();
            }
            return;
        case OnboardingStep::Case::structure:
            // While a space is being renamed the press only commits the name, and a further press
            // leaves the card.
            if (renamingSpace->has_value()) commitRename();
            else advance();
            return;
        case OnboardingStep::Case::done:
            complete();
            return;
        case OnboardingStep::Case::intro:
        case OnboardingStep::Case::tour:
            return;
    }
}

void OnboardingModel::continueWithPractice() {
    cancel(connectTask_);
    // The higher number makes a result from the dropped sign-in count as outdated, even if it
    // arrives despite the cancellation.
    ++connection_;
    // The phase goes back to idle before advancing, since a connecting phase would block going
    // back and the next cards' main button.
    accountPhase.set(AccountPhase::idle());
    changeState([](OnboardingState& next) { next.account = AccountOutcome::practice; });
    advance();
}

void OnboardingModel::skip() {
    // On the account card Skip also gives up a running sign-in, though the card offers no Skip
    // button then: a sign-in left hanging must not keep the user on the card.
    const bool leavesSignIn = state->step == OnboardingStep::account && canSignIn() &&
                              state->account == AccountOutcome::none && accountPhase->isConnecting();
    // canSkip refuses during a sign-in, so that case is let through separately. The call is
    // ignored when neither applies, for example on a question that has been answered.
    if (!canSkip() && !leavesSignIn) return;
    if (state->step == OnboardingStep::account) {
        continueWithPractice();
        return;
    }
    // The question is left as it stands, without an answer.
    advance();
}

void OnboardingModel::goBack() {
    // An open rename takes the first press: it is cancelled and the step stays. The next press
    // goes back.
    if (renamingSpace->has_value()) {
        cancelRename();
        return;
    }
    if (!canGoBack()) return;
    changeState([](OnboardingState& next) { next.goBack(); });
    stepChanged();
}

void OnboardingModel::chooseOption(int index) {
    // Whatever the state answers is ignored, so the state is stored and saved even when the option
    // changed nothing.
    changeState([index](OnboardingState& next) { (void)next.chooseOption(index); });
}

void OnboardingModel::setChoice(bool on) {
    changeState([on](OnboardingState& next) { next.setChoice(on); });
    // Spoken after the change, as the toggle's title with its new value, such as "…, on". Steps
    // without a choice say nothing.
    if (const auto choice = state->step.offeredChoice()) {
        say(std::string(onboardingWording(*choice).toggleTitle) + (on ? ", on" : ", off"));
    }
}

void OnboardingModel::toggleShowsMore() { showsMore.set(!*showsMore); }

void OnboardingModel::connectAccount() {
    // A second press while one sign-in runs must not start another.
    if (accountPhase->isConnecting()) return;
    accountPhase.set(AccountPhase::connecting());
    cancel(connectTask_);
    // Each attempt remembers its number. If attempt 1 is given up and connection_ moves to 2, its
    // late answer no longer matches and is dropped.
    const std::uint64_t attempt = ++connection_;
    // The task holds the model strongly, so the model lives at least until the attempt ends.
    connectTask_ = Task::spawn(environment_.main, [self = shared_from_this(), connector = connector_,
                                                    attempt]() -> asio::awaitable<void> {
        std::optional<AccountConnectionResult> result;
        try {
            result = co_await connector->connect();
        } catch (...) {
            if (isCancellation(std::current_exception())) co_return;  // given up: the answer is dropped
            // The connectors promise never to throw; a card left waiting forever would be worse
            // than a failure the user can try again.
            log().error("A sign-in for the first run failed with %{public}s", thrownTypeName(std::current_exception()));
            result = AccountConnectionResult::failed();
        }
        // Both checks are needed: a connector may still return a result after being cancelled, as
        // the scripted one does, and the number catches an attempt that was replaced.
        if (cancellationArrived(co_await asio::this_coro::cancellation_state) || self->connection_ != attempt) co_return;
        // The attempt is over, so its slot is emptied before the result is handled.
        self->connectTask_.reset();
        self->handleConnection(*result);
    });
}

void OnboardingModel::handleConnection(const AccountConnectionResult& result) {
    if (state->step != OnboardingStep::account) {
        // Shown nowhere else; the card must not be found waiting when the user comes back to it.
        accountPhase.set(AccountPhase::idle());
        return;
    }
    std::visit(
        [this](const auto& outcome) {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Connected>) {
                // A success starts the count afresh. Cancelled and offline attempts neither raise
                // nor reset it.
                failedAttempts_ = 0;
                accountPhase.set(AccountPhase::connected(outcome.email));
                changeState([](OnboardingState& next) { next.account = AccountOutcome::connected; });
                say("Connected " + outcome.email);
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Failed>) {
                // The count travels with the phase and selects the card's wording. Failed,
                // cancelled, failed, failed makes 3, which brings up the advice to go on without
                // an account.
                ++failedAttempts_;
                accountPhase.set(AccountPhase::failed(outcome.reason, failedAttempts_));
                say("Couldn\u2019t sign in");
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Cancelled>) {
                // The user cancelled, so nothing is announced; the card shows its own notice.
                accountPhase.set(AccountPhase::cancelled());
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Offline>) {
                accountPhase.set(AccountPhase::offline());
                say("This computer is offline");
            } else {
                // An unavailable sign-in leaves no trace, and the card looks as it did before the
                // attempt.
                accountPhase.set(AccountPhase::idle());
            }
        },
        result.value);
}

void OnboardingModel::offerLabels(const std::vector<GmailLabelOffer>& offers) {
    // Tried on a copy first, so an offer that the state refuses causes no change and no save.
    OnboardingState offered = *state;
    if (!offered.offerLabels(offers)) return;
    changeState([&](OnboardingState& next) { next = std::move(offered); });
}

void OnboardingModel::complete() {
    // A replay has its own way out, and a run that is already inactive must not report its
    // completion again.
    if (!*isActive || *isReplaying) return;
    ++connection_;
    cancel(connectTask_);
    cancelTourPause();
    // The completed state is saved before the model turns inactive and the callback runs, so the
    // callback finds everything settled.
    changeState([](OnboardingState& next) { next.complete(); });
    isActive.set(false);
    if (onComplete) onComplete();
}

void OnboardingModel::startOver() {
    ++connection_;
    cancel(connectTask_);
    cancelTourPause();
    // The storage is cleared and the fresh state is set directly, not through changeState, so
    // nothing is saved until the next change.
    storage_->clear();
    OnboardingState fresh;
    // The sound setting is the one value carried over from the old state.
    fresh.isSoundOn = state->isSoundOn;
    state.set(std::move(fresh));
    accountPhase.set(AccountPhase::idle());
    failedAttempts_ = 0;
    finishedTourStep.set(std::nullopt);
    renamingSpace.set(std::nullopt);
    showsAllSuggestions.set(false);
    hasDealtSpaces = false;
    isReplaying.set(false);
    // Any replay under way ends here, and the state kept for returning from it is dropped with it.
    returnState_.reset();
    isActive.set(true);
    // A counter and not a flag, so every restart gives a new value, even when the film was already
    // showing.
    filmRun.set(*filmRun + 1);
}

std::ostream& operator<<(std::ostream& stream, const OnboardingModel::Phase& phase) {
    using Phase = OnboardingModel::Phase;
    std::visit(
        [&stream](const auto& shown) {
            using Shown = std::decay_t<decltype(shown)>;
            // A card also prints its step, for example "card(…)" around the step's key; the other
            // phases need only their name.
            if constexpr (std::is_same_v<Shown, Phase::Card>) stream << "card(" << shown.step.stepKey() << ")";
            else if constexpr (std::is_same_v<Shown, Phase::Inactive>) stream << "inactive";
            else if constexpr (std::is_same_v<Shown, Phase::Film>) stream << "film";
            else if constexpr (std::is_same_v<Shown, Phase::Tour>) stream << "tour";
            else stream << "done";
        },
        phase.value);
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const OnboardingModel::AccountPhase& phase) {
    using AccountPhase = OnboardingModel::AccountPhase;
    std::visit(
        [&stream](const auto& shown) {
            using Shown = std::decay_t<decltype(shown)>;
            // A failure prints its number of attempts, as in "failed(2)", and leaves out the
            // reason.
            if constexpr (std::is_same_v<Shown, AccountPhase::Connected>) stream << "connected(" << shown.email << ")";
            else if constexpr (std::is_same_v<Shown, AccountPhase::Failed>) stream << "failed(" << shown.attempts << ")";
            else if constexpr (std::is_same_v<Shown, AccountPhase::Idle>) stream << "idle";
            else if constexpr (std::is_same_v<Shown, AccountPhase::Connecting>) stream << "connecting";
            else if constexpr (std::is_same_v<Shown, AccountPhase::Cancelled>) stream << "cancelled";
            else stream << "offline";
        },
        phase.value);
    return stream;
}

}  // namespace velmo
