// The practice mailbox's rebuilds and the scripted driver's switches of the session.
#include "ui/session/app_session.hpp"

#include <memory>
#include <string>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_engine.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/practice/synthetic_mail.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

// Finds the mailbox kind at run time; a null source or another kind is left alone. The pointer is
// taken by value, so the coroutine keeps the mailbox alive across the wait even if the session has
// moved on to a new one.
asio::awaitable<void> tellOffline(std::shared_ptr<InboxSource> target, bool offline) {
    if (const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(target)) {
        co_await practice->setOffline(offline);
    } else if (const auto stored = std::dynamic_pointer_cast<StoreInboxSource>(target)) {
        co_await stored->setOffline(offline);
    }
}

asio::awaitable<void> tellClockSet(std::shared_ptr<InboxSource> target) {
    if (const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(target)) {
        co_await practice->wallClockSet();
    } else if (const auto stored = std::dynamic_pointer_cast<StoreInboxSource>(target)) {
        // The stored mailbox takes this as a plain call, so there is nothing to await.
        stored->wallClockSet();
    }
}

// A cancelled wait still plays the script: the arrivals are what the scenario is run for. A
// cancelled task does not: the session that started it has ended.
asio::awaitable<void> playArrivalsLater(Sleep sleep, std::function<asio::awaitable<void>(std::string)> play,
                                        std::string script) {
    (void)co_await sleptOut(std::move(sleep), AppSession::kArrivalsDelay);
    // The outcome of the wait is dropped above, so the task's own cancellation state is what tells
    // an ended session from a wait that merely broke off.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    co_await play(std::move(script));
}

// Gives playArrivals an awaitable that ends at once, for the cases with nothing to play.
asio::awaitable<void> noArrivals() { co_return; }

asio::awaitable<void> playScript(std::weak_ptr<SyntheticMail> weak, std::string script) {
    // The lock is taken when the script is due, not when it was arranged, and then holds the
    // writer until the script has run.
    if (const auto writer = weak.lock()) co_await writer->run(std::move(script));
}

// Holds the writer only while it starts, and only while the new mailbox is still there.
asio::awaitable<void> startWriter(std::weak_ptr<SyntheticMail> writer, std::weak_ptr<SyntheticInboxSource> practice) {
    const auto starting = writer.lock();
    auto started = practice.lock();
    if (starting && started) co_await starting->start(std::move(started));
}

}  // namespace

void AppSession::rebuildPractice(InboxScenario practiceScenario) {
    checkMainThread();
    scenario.set(practiceScenario);
    // One copy serves the staging check, the new source and the folds, so all three see the same
    // plan. takeStagedPractice is called even when nothing may be reused, because it also clears
    // the staged slot.
    const std::optional<OnboardingPlan> planned = plan.get();
    // The practice staged on the structure card is taken only while the first run shows it.
    std::optional<StagedPractice> staged =
        takeStagedPractice(planned.value_or(OnboardingPlan{}), practiceScenario, planned && onboardingIsActive());
    std::shared_ptr<SyntheticInboxSource> practice;
    std::shared_ptr<ComposerModel> madeComposer;
    std::shared_ptr<InboxModel> madeModel;
    // Source, composer and model are taken or made as a set: the composer is built over the
    // source, and the model over both.
    if (staged) {
        practice = std::move(staged->source);
        madeComposer = std::move(staged->composer);
        madeModel = std::move(staged->model);
    } else {
        practice = makeSyntheticSource(practiceScenario, store_, planned ? &*planned : nullptr);
        madeComposer = makeComposer(practice);
        madeModel = makeInboxModel(practiceScenario, practice, madeComposer,
                                   planned ? std::optional(planned->defaults.foldedStacks()) : std::nullopt,
                                   std::nullopt);
    }
    // Read from the new mailbox, so the session's flag does not keep the value left by the
    // previous one.
    const bool offline = practice->isOffline();
    source.set(practice);
    // There is something to clear just when the stored mailbox was showing before.
    if (database.get()) database.set(std::nullopt);
    isOffline.set(offline);
    replaceModels(std::move(madeComposer), std::move(madeModel));
    // Must follow replaceModels, since the hooks have to sit on the new model.
    wireInboxHooks();
    makeTodoList();
    wireSettings();
    if (syntheticMail_) {
        // Cancels the restart of an earlier rebuild, so that two rebuilds in a row do not leave
        // both restarts wanted. The new task holds weak pointers and keeps neither the writer nor
        // the mailbox alive.
        if (writerRestart_) writerRestart_->cancel();
        writerRestart_ = Task::spawn(environment_.main, [writer = std::weak_ptr(syntheticMail_),
                                                         practice = std::weak_ptr(practice)] {
            return startWriter(writer, practice);
        });
    }
}

void AppSession::setOffline(bool offline) {
    checkMainThread();
    isOffline.set(offline);
    // Sent at every call, even when the flag above did not change, so a mailbox that drifted from
    // the flag is brought back. The source is fixed now; a rebuild before the task runs does not
    // redirect it.
    Task::spawn(environment_.main, [target = source.get(), offline] { return tellOffline(target, offline); });
}

void AppSession::wallClockSet() {
    checkMainThread();
    Task::spawn(environment_.main, [target = source.get()] { return tellClockSet(target); });
}

void AppSession::refuseNextProviderCall() {
    checkMainThread();
    // With stored mail the cast gives null and the call does nothing.
    if (const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(source.get())) {
        practice->engine()->provider()->refuseNext();
    }
}

// A plain function and not a coroutine: the checks and copies run at the call, and the awaitable
// it returns does not use the session.
asio::awaitable<void> AppSession::playArrivals() {
    checkMainThread();
    // Everything is taken before the first wait: the session may go meanwhile.
    if (!options_.arrivals) return noArrivals();
    if (!std::dynamic_pointer_cast<SyntheticInboxSource>(source.get())) return noArrivals();
    // The environment's player comes first, then the scripted writer. With neither, nothing plays.
    std::function<asio::awaitable<void>(std::string)> play = environment_.playArrivals;
    if (!play && syntheticMail_) {
        play = [weak = std::weak_ptr(syntheticMail_)](std::string script) { return playScript(weak, std::move(script)); };
    }
    if (!play) return noArrivals();
    Sleep sleep = environment_.arrivalsSleep ? environment_.arrivalsSleep : systemSleep();
    return playArrivalsLater(std::move(sleep), std::move(play), *options_.arrivals);
}

}  // namespace velmo
