/*
 * Drives dictation runs and speech model installs as coroutines on the main executor and turns
 * their results into observable phases, transcripts and model states. A run goes from preparing to
 * listening to finishing, its events applied one by one until the closing event reaches `endRun`.
 * A serial number ties each run or phase download to the model: starting or cancelling raises it,
 * and a coroutine that finds another number after a wait gives up. Audio stops run as tasks of
 * their own, and a new start first waits for the latest one. Installs asked for by the settings go
 * a separate way, keyed by language, without phase or serial.
 */
#include "ui/writinghelp/dictation_model.hpp"

#include <asio/post.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "core/dictation/dictation.hpp"
#include "core/dictation/dictation_event.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"
#include "ui/writinghelp/dictation_wording.hpp"

namespace velmo {
namespace {

const Logger& dictationModelLogger() {
    static const Logger logger("Velmo", "Dictation");
    return logger;
}

// Progress never goes back and never passes the end.
double advanced(double shown, double reported) { return std::max(shown, std::min(reported, 1.0)); }

}  // namespace

bool DictationModel::Phase::isBusy() const {
    if (std::holds_alternative<Downloading>(value)) return true;
    const auto* simple = std::get_if<Simple>(&value);
    return simple && (*simple == Simple::preparing || *simple == Simple::listening || *simple == Simple::finishing);
}

bool DictationModel::Phase::isProblem() const {
    if (std::holds_alternative<Failed>(value)) return true;
    const auto* simple = std::get_if<Simple>(&value);
    return simple &&
           (*simple == Simple::needsMicrophone || *simple == Simple::needsModel || *simple == Simple::unavailable);
}

DictationModel::DictationModel(std::shared_ptr<const Dictation> dictation, DictationLanguage first,
                               asio::any_io_executor main)
    : language(first), dictation_(std::move(dictation)), main_(std::move(main)) {}

bool offersDictationLanguage(const std::map<DictationLanguage, DictationModelState>& states,
                             DictationLanguage language) noexcept {
    const auto known = states.find(language);
    return known == states.end() || known->second != DictationModelState::unsupported;
}

std::shared_ptr<DictationModel> DictationModel::make(std::shared_ptr<const Dictation> dictation,
                                                     DictationLanguage language, asio::any_io_executor main) {
    return std::shared_ptr<DictationModel>(new DictationModel(std::move(dictation), language, std::move(main)));
}

void DictationModel::say(const std::string& text) const {
    if (announce) announce(text);
}

void DictationModel::start(DictationLanguage chosen) {
    // Problem phases are not busy, so a start from a notice goes ahead and replaces it.
    if (isBusy()) return;
    if (language.get() != chosen) language.set(chosen);
    transcript.set({});
    level.set(0);
    isQuiet.set(false);
    // A cancel leaves these flags as they were. Without the reset, a stop asked for while an
    // earlier run was preparing would finish this one as soon as its audio had started.
    stopRequested_ = false;
    polishRequested_ = false;
    restartLanguage_.reset();
    phase.set(Phase::preparing());
    // The first run takes 1, a cancel raises the serial to 2 and the next start takes 3, so
    // whatever the first run still does is recognised as stale.
    const std::int64_t number = ++serial_;
    task_ = Task::spawn(main_, [weak = weak_from_this(), number, chosen]() -> asio::awaitable<void> {
        std::optional<Task> previousStop;
        std::shared_ptr<const Dictation> pipeline;
        // The model is held only long enough to copy what the waits below need, so a pending start
        // does not keep it alive.
        if (auto model = weak.lock()) {
            previousStop = model->stopping_;
            pipeline = model->dictation_;
        }
        if (!pipeline) co_return;
        // The audio of the run before must be stopped first, or its late stop ends this run.
        if (previousStop) co_await previousStop->joinToTheEnd(WaitErrors::dropped);
        // A cancel or a newer start may have come during the wait; then the audio is not opened at
        // all.
        if (auto model = weak.lock(); !model || model->serial_ != number) co_return;

        std::optional<AsyncStream<DictationEvent>> events;
        std::optional<DictationError> failure;
        try {
            events.emplace(co_await pipeline->start(chosen));
        } catch (...) {
            const auto error = std::current_exception();
            // Kept for after the handler, where the model is locked again and its serial compared
            // before anything is shown.
            failure = DictationFailure::caseOf(error);
            try {
                // Thrown again just to tell the types apart: a DictationFailure has its own
                // notice, while any other exception is logged because its details would be lost in
                // the general case.
                std::rethrow_exception(error);
            } catch (const DictationFailure&) {  // a case of its own, shown as one
            } catch (...) {
                logDroppedFailure(dictationModelLogger(), LogLevel::error, "dictation could not start", error);
            }
        }
        auto model = weak.lock();
        if (failure) {
            // The failure of a run that has been replaced must not overwrite the phase of its
            // successor.
            if (model && model->serial_ == number) model->failStart(*failure);
            co_return;
        }
        if (!model || model->serial_ != number) {
            // Started for nobody: its audio must not go on recording.
            co_await pipeline->stop();
            co_return;
        }
        // The stop came while the audio was still being opened and could only be noted. Now there
        // is something to stop, so the run skips listening and reads on until its closing event.
        if (model->stopRequested_) {
            model->phase.set(Phase::finishing());
            model->stopAudioAfter(std::nullopt);
        } else {
            model->phase.set(Phase::listening());
            model->say(DictationWording::listening);
        }
        // Held strongly while the events come: the run ends with its closing event.
        while (true) {
            std::optional<DictationEvent> event;
            bool broken = false;
            try {
                event = co_await events->next();
            } catch (...) {
                // The serial tells a cancellation from a real break, so a cancelled run logs
                // nothing and changes nothing.
                if (model->serial_ != number) co_return;  // cancelled
                logDroppedFailure(dictationModelLogger(), LogLevel::error, "the dictation's events broke off",
                                  std::current_exception());
                broken = true;
            }
            // Tested again after every wait, before the event is applied, so events already queued
            // for a cancelled run are dropped. It also ends this loop if `onFinish` has started
            // the next run.
            if (model->serial_ != number) co_return;
            // A stream that ends without its closing event would leave the line waiting for ever.
            if (broken || (!event && model->isBusy())) {
                // The confirmed words are still handed on, so a broken stream does not lose what
                // was already settled.
                model->endRun(model->transcript.get().confirmed(), DictationError::recognitionFailed);
                co_return;
            }
            // The closing event has been applied and the phase is no longer busy: a normal end.
            if (!event) co_return;
            model->apply(*event);
        }
    });
}

void DictationModel::apply(const DictationEvent& event) {
    std::visit(
        [this](const auto& reported) {
            using Reported = std::decay_t<decltype(reported)>;
            if constexpr (std::is_same_v<Reported, DictationEvent::Level>) {
                level.set(reported.level);
            } else if constexpr (std::is_same_v<Reported, DictationEvent::Transcript>) {
                transcript.set(reported.transcript);
                if (onUpdate) onUpdate(reported.transcript);
            } else if constexpr (std::is_same_v<Reported, DictationEvent::Quiet>) {
                isQuiet.set(reported.quiet);
                // Only the beginning of a quiet spell is announced; its end just clears the flag.
                if (reported.quiet) say(DictationWording::tooQuiet);
            } else if constexpr (std::is_same_v<Reported, DictationEvent::Finished>) {
                endRun(reported.transcript, std::nullopt);
            } else {
                // The remaining kind of event carries an error together with the words heard until
                // then.
                endRun(reported.transcript, reported.error);
            }
        },
        event.value);
}

// Closes a run with or without an error. The callback comes last, when the phase is no longer
// busy, since a `start` made from within it would otherwise be refused.
void DictationModel::endRun(const DictationTranscript& heard, std::optional<DictationError> error) {
    task_.reset();  // the running task itself: forgotten, not cancelled
    transcript.set(heard);
    level.set(0);
    isQuiet.set(false);
    bool polish = false;
    bool restart = false;
    if (!error) {
        // Copied into a local because a start resets the member.
        polish = polishRequested_;
        const auto next = std::exchange(restartLanguage_, std::nullopt);
        // The language changes only now, so the passage ended in the one it was spoken in. With
        // English running and German selected, the phase turns idle in German and `restart` is
        // true.
        if (next && *next != language.get()) language.set(*next);
        phase.set(Phase::idle());
        restart = next.has_value();
    } else {
        // A failed run does not restart, so the language chosen for it is forgotten, and
        // `onFinish` gets false for both flags.
        restartLanguage_.reset();
        phase.set(Phase::failed(*error));
        say(DictationWording::message(*error, language.get()));
    }
    if (onFinish) onFinish(heard, polish, restart);
}

// Turns a start that never reached listening into its notice. `onFinish` is not called, as there
// is no passage to hand on.
void DictationModel::failStart(DictationError error) {
    task_.reset();
    auto states = modelStates.get();
    switch (error) {
        case DictationError::modelNotInstalled:
            phase.set(Phase::needsModel());
            // The refusal also corrects what is known of the model, so the chooser and the
            // settings agree with the notice.
            states[language.get()] = DictationModelState::needsDownload;
            modelStates.set(std::move(states));
            break;
        case DictationError::modelUnsupported:
            phase.set(Phase::unavailable());
            states[language.get()] = DictationModelState::unsupported;
            modelStates.set(std::move(states));
            break;
        case DictationError::microphoneDenied:
            phase.set(Phase::needsMicrophone());
            break;
        default:
            phase.set(Phase::failed(error));
            break;
    }
    say(DictationWording::message(error, language.get()));
}

// Passing a task makes the stop wait for its end; nullopt stops at once. The coroutine holds the
// pipeline and not the model, so the audio is stopped even if the model goes away meanwhile.
void DictationModel::stopAudioAfter(std::optional<Task> previous) {
    const std::shared_ptr<const Dictation> pipeline = dictation_;
    if (!pipeline) return;
    stopping_ = Task::spawn(main_, [pipeline, previous = std::move(previous)]() -> asio::awaitable<void> {
        // A start still under way may be starting the audio: stopping before it would leave the
        // capture running.
        if (previous) co_await previous->joinToTheEnd(WaitErrors::dropped);
        try {
            // A failure ends here in the log, so a start waiting for this stop can go on.
            co_await pipeline->stop();
        } catch (...) {
            logDroppedFailure(dictationModelLogger(), LogLevel::error, "the audio did not stop",
                              std::current_exception());
        }
    });
}

// Acts by phase. Idle and finishing match no branch, so a second stop cannot change the polish
// flag of a run that is already settling.
void DictationModel::stop(bool polish) {
    const Phase& now = phase.get();
    if (std::holds_alternative<Phase::Downloading>(now.value)) {
        cancel();
    } else if (now == Phase::preparing()) {
        // The audio may not be open yet, so the wish is only noted; the start task acts on it once
        // it has its events.
        stopRequested_ = true;
        polishRequested_ = polish;
    } else if (now == Phase::listening()) {
        polishRequested_ = polish;
        phase.set(Phase::finishing());
        // The run's task is left alone: it goes on reading until the recogniser has delivered its
        // closing event.
        stopAudioAfter(std::nullopt);
    } else if (now.isProblem()) {
        phase.set(Phase::idle());
    }
}

void DictationModel::cancel() {
    // Raised before anything else, so the cancelled coroutine finds itself stale wherever it
    // resumes.
    ++serial_;
    std::optional<Task> running = std::exchange(task_, std::nullopt);
    if (running) running->cancel();
    // Cancelling only asks the task to end. Its handle goes along so that the audio is stopped
    // after it has really ended.
    stopAudioAfter(std::move(running));
    phase.set(Phase::idle());
    level.set(0);
    isQuiet.set(false);
}

void DictationModel::dismiss() {
    if (phase->isProblem()) phase.set(Phase::idle());
}

void DictationModel::select(DictationLanguage chosen) {
    if (chosen == language.get()) return;
    // The owner is told before the phase is looked at, so the choice is reported even when nothing
    // runs.
    if (onLanguageChange) onLanguageChange(chosen);
    const Phase& now = phase.get();
    if (std::holds_alternative<Phase::Failed>(now.value) || now == Phase::needsModel() ||
        now == Phase::unavailable()) {
        language.set(chosen);
        phase.set(Phase::idle());
        start(chosen);
    } else if (now == Phase::preparing() || now == Phase::listening()) {
        // The running passage ends in its old language and unpolished; `endRun` then makes the
        // switch and asks for the restart.
        restartLanguage_ = chosen;
        stop(false);
    } else {
        language.set(chosen);  // a running download goes on for its own language
    }
}

void DictationModel::downloadModel() {
    if (!dictation_) return;
    // Fixed here because `select` may change the language while the install goes on.
    const DictationLanguage installing = language.get();
    if (std::optional<Task> running = std::exchange(task_, std::nullopt)) {
        running->cancel();
        // A run in progress gives way to the download, and its audio must stop as it does after a
        // cancel.
        stopAudioAfter(std::move(running));
    }
    phase.set(Phase::downloading(0));
    const std::int64_t number = ++serial_;
    const asio::any_io_executor main = main_;
    task_ = Task::spawn(main_, [weak = weak_from_this(), number, installing, main]() -> asio::awaitable<void> {
        std::shared_ptr<SpeechRecognizing> recognizer;
        if (auto model = weak.lock()) recognizer = model->dictation_->recognizer();
        if (!recognizer) co_return;
        // Reports may come on any thread; each is carried to the main thread and applied there
        // only while this download is still the current one.
        SpeechRecognizing::Progress progress = [weak, number, main](double reported) {
            asio::post(main, [weak, number, reported] {
                auto model = weak.lock();
                if (!model || model->serial_ != number) return;
                const auto* shown = std::get_if<Phase::Downloading>(&model->phase->value);
                // With 0.2 shown, a report of 0.1 leaves 0.2 and a report of 1.4 shows 1.0.
                if (shown) model->phase.set(Phase::downloading(advanced(shown->progress, reported)));
            });
        };
        std::optional<DictationError> failure;
        try {
            co_await recognizer->installModel(installing, std::move(progress));
        } catch (...) {
            failure = DictationFailure::caseOf(std::current_exception());
        }
        auto model = weak.lock();
        // The outcome of a cancelled install is dropped as well, so the model is not marked as
        // installed.
        if (!model || model->serial_ != number) co_return;
        model->task_.reset();
        if (failure) {
            model->phase.set(Phase::failed(*failure));
            model->say(DictationWording::message(*failure, installing));
            co_return;
        }
        auto states = model->modelStates.get();
        states[installing] = DictationModelState::installed;
        model->modelStates.set(std::move(states));
        // Idle has to come first, since `start` returns at once while the phase is downloading.
        model->phase.set(Phase::idle());
        model->start(installing);
    });
}

// Runs beside any dictation and is not ended by `cancel`. Each language has its own entry, so two
// can install at once.
void DictationModel::downloadModel(DictationLanguage installing) {
    if (!dictation_ || downloads->contains(installing)) return;
    // Entered before the task is spawned, so a second request made straight afterwards already
    // finds it and returns.
    downloads.edit([&](auto& running) { running[installing] = 0; });
    if (failedDownloads->contains(installing)) failedDownloads.edit([&](auto& failed) { failed.erase(installing); });
    const asio::any_io_executor main = main_;
    Task::spawn(main_, [weak = weak_from_this(), installing, main]() -> asio::awaitable<void> {
        std::shared_ptr<SpeechRecognizing> recognizer;
        if (auto model = weak.lock()) recognizer = model->dictation_->recognizer();
        if (!recognizer) co_return;
        SpeechRecognizing::Progress progress = [weak, installing, main](double reported) {
            asio::post(main, [weak, installing, reported] {
                auto model = weak.lock();
                if (!model) return;
                const auto found = model->downloads->find(installing);
                // A report posted before the install ended may arrive after its entry was erased;
                // it must not bring the entry back.
                if (found == model->downloads->end()) return;
                const double shown = advanced(found->second, reported);
                if (shown != found->second) model->downloads.edit([&](auto& running) { running[installing] = shown; });
            });
        };
        bool failed = false;
        try {
            co_await recognizer->installModel(installing, std::move(progress));
        } catch (...) {
            // The settings show the failure from `failedDownloads`; nothing is announced.
            logDroppedFailure(dictationModelLogger(), LogLevel::info, "a speech model was not installed",
                              std::current_exception());
            failed = true;
        }
        auto model = weak.lock();
        if (!model) co_return;
        if (failed) {
            model->failedDownloads.edit([&](auto& languages) { languages.insert(installing); });
        } else {
            auto states = model->modelStates.get();
            states[installing] = DictationModelState::installed;
            model->modelStates.set(std::move(states));
        }
        // The entry goes last, when the success or failure is already recorded, so the settings do
        // not see an install vanish without an outcome.
        model->downloads.edit([&](auto& running) { running.erase(installing); });
    });
}

asio::awaitable<void> DictationModel::refreshModelStates() {
    if (!dictation_) co_return;
    const std::shared_ptr<SpeechRecognizing> recognizer = dictation_->recognizer();
    const std::weak_ptr<DictationModel> weak = weak_from_this();
    for (const DictationLanguage each : {DictationLanguage::german, DictationLanguage::english}) {
        const DictationModelState state = co_await recognizer->modelState(each);
        auto model = weak.lock();
        if (!model) co_return;
        // Copied afresh after each wait, so that a state recorded meanwhile by an install or a
        // failed start is not overwritten by an old copy of the map.
        auto states = model->modelStates.get();
        states[each] = state;
        model->modelStates.set(std::move(states));
    }
}

void DictationModel::prepareModel(DictationLanguage warming) {
    if (!dictation_) return;
    // The task owns the recogniser and does not touch the model, so it needs no check that the
    // model still exists.
    Task::spawn(main_, [recognizer = dictation_->recognizer(), warming]() -> asio::awaitable<void> {
        try {
            co_await recognizer->prepare(warming);
        } catch (...) {
            // Only a head start: the dictation itself reports a model that cannot be used.
            logDroppedFailure(dictationModelLogger(), LogLevel::info, "a speech model was not warmed up",
                              std::current_exception());
        }
    });
}

}  // namespace velmo
