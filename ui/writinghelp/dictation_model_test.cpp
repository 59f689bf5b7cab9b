/*
 * Tests the dictation model over a scripted pipeline whose work is carried out on a main executor
 * the test runs by hand. The harness records announcements, callbacks and phase changes, so whole
 * sequences can be compared and not just end states. Two wrappers add what the scripts lack: a
 * source that logs and can hold its stops, and a recogniser whose installs wait for the test.
 * Commands act at once, while their coroutines advance when the test settles the executor; several
 * tests look at the state in between. The last test uses a real microphone source on a private
 * sound server, with work on other threads.
 */
#include "ui/writinghelp/dictation_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/dictation/dictation.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "core/dictation/fixed_microphone_access.hpp"
#include "core/dictation/microphone_source.hpp"
#include "core/dictation/scripted_audio_source.hpp"
#include "core/dictation/scripted_recognizer.hpp"
#include "core/dictation/sound_server_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/writinghelp/dictation_wording.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using ModelPhase = DictationModel::Phase;
using ModelLanguage = DictationLanguage;

// A source that logs its starts and stops; a held stop waits for the test to let it through, as
// a sound server can take its time.
class LoggedSource final : public DictationAudioSource {
public:
    explicit LoggedSource(std::shared_ptr<DictationAudioSource> inner) : inner_(std::move(inner)) {}

    [[nodiscard]] bool usesMicrophone() const override { return inner_->usesMicrophone(); }
    asio::awaitable<AsyncStream<AudioChunk>> start() override {
        log.emplace_back("start");
        co_return co_await inner_->start();
    }
    asio::awaitable<void> stop() override {
        // The stop waits on a stream that stays silent until the test yields through the opener
        // kept here.
        if (holdsStops) {
            auto [gate, opener] = AsyncStream<bool>::make();
            openers.push_back(opener);
            co_await gate.next();
        }
        // Logged after the gate, so the log shows when a stop went through and not when it was
        // asked for.
        log.emplace_back("stop");
        co_await inner_->stop();
    }

    std::vector<std::string> log;
    bool holdsStops = false;
    std::vector<AsyncStream<bool>::Continuation> openers;

private:
    std::shared_ptr<DictationAudioSource> inner_;
};

// A recogniser whose installations wait for the test: it reports progress by hand and lets each
// end with success or a failure.
class HeldInstalls final : public SpeechRecognizing {
public:
    explicit HeldInstalls(std::shared_ptr<SpeechRecognizing> inner) : inner_(std::move(inner)) {}

    asio::awaitable<DictationModelState> modelState(DictationLanguage language) override {
        co_return co_await inner_->modelState(language);
    }
    asio::awaitable<void> installModel(DictationLanguage language, Progress progress) override {
        installs.push_back(language);
        // Kept beyond the install, so a test can also send a report after a cancel.
        this->progress = std::move(progress);
        auto [outcome, continuation] = AsyncStream<bool>::make();
        outcomes.push_back(continuation);
        const auto succeeded = co_await outcome.next();
        // A stream that ends without a value counts as a failure, like an explicit false.
        if (!succeeded || !*succeeded) throw DictationFailure(DictationError::modelDownloadFailed);
    }
    asio::awaitable<void> prepare(DictationLanguage language) override { co_await inner_->prepare(language); }
    AsyncStream<RecognitionUpdate> recognize(AsyncStream<AudioChunk> audio, DictationLanguage language) override {
        return inner_->recognize(std::move(audio), language);
    }

    std::vector<DictationLanguage> installs;
    Progress progress;
    std::vector<AsyncStream<bool>::Continuation> outcomes;

private:
    std::shared_ptr<SpeechRecognizing> inner_;
};

// The three arguments of one `onFinish` call, comparable so that a test can check the whole list
// of calls.
struct DictationFinish {
    DictationTranscript transcript;
    bool polish = false;
    bool restart = false;
    bool operator==(const DictationFinish&) const = default;
};

// One model over a scripted pipeline whose audio, like a microphone's, runs until it is stopped.
struct ModelHarness {
    // The members are initialised in the order of their declaration, and `main` stands first
    // because the recogniser, the pipeline and the model take its executor.
    explicit ModelHarness(std::optional<ScriptedRecognizer::States> states = std::nullopt, int chunks = 4,
                          float chunkLevel = 0.5F, const char* sentence = "see you at noon")
        : scripted(std::make_shared<ScriptedAudioSource>(chunks, false, false, chunkLevel)),
          source(std::make_shared<LoggedSource>(scripted)),
          recognizer(std::make_shared<HeldInstalls>(
              std::make_shared<ScriptedRecognizer>(sentence, std::move(states), main.executor()))),
          model(DictationModel::make(std::make_shared<Dictation>(source, recognizer, nullptr, main.executor()),
                                     ModelLanguage::english, main.executor())) {
        // The callbacks capture the harness itself, so it has to stay where it was built.
        model->announce = [this](const std::string& text) { announced.push_back(text); };
        model->onFinish = [this](const DictationTranscript& t, bool polish, bool restart) {
            finishes.push_back({t, polish, restart});
        };
        model->onUpdate = [this](const DictationTranscript& t) { updates.push_back(t); };
        model->onLanguageChange = [this](DictationLanguage language) { languageChanges.push_back(language); };
        // Notes the phase at each change; the idle phase the model begins with is not in the list.
        watching = model->phase.subscribe([this] { phases.push_back(model->phase.get()); });
    }
    // Lets held stops and installs come to an end and then runs out the work, so that no coroutine
    // is left waiting when the members are destroyed.
    ~ModelHarness() {
        model->cancel();
        for (const auto& opener : source->openers) opener.yield(true);
        for (const auto& outcome : recognizer->outcomes) outcome.yield(false);
        main.runUntilNoWork();
    }

    void settle() { main.runUntilIdle(); }
    // The assertion leaves just this helper when it fails; the calling test goes on.
    void listen() {
        model->start(ModelLanguage::english);
        settle();
        ASSERT_EQ(model->phase.get(), ModelPhase::listening());
    }

    ManualMainExecutor main;
    std::shared_ptr<ScriptedAudioSource> scripted;
    std::shared_ptr<LoggedSource> source;
    std::shared_ptr<HeldInstalls> recognizer;
    std::shared_ptr<DictationModel> model;
    std::vector<std::string> announced;
    std::vector<DictationFinish> finishes;
    std::vector<DictationTranscript> updates;
    std::vector<DictationLanguage> languageChanges;
    std::vector<ModelPhase> phases;
    Subscription watching;
};

// What a run of the harness ends with by default: its whole sentence, with nothing pending.
const DictationTranscript kHeard{"see you at noon", ""};

TEST(DictationModel, AStartWhileBusyChangesNothing) {
    ModelHarness h;
    h.model->start(ModelLanguage::english);
    h.model->start(ModelLanguage::german);  // preparing
    EXPECT_EQ(h.model->language.get(), ModelLanguage::english);
    h.settle();
    h.model->start(ModelLanguage::german);  // listening
    EXPECT_EQ(h.model->language.get(), ModelLanguage::english);
    // A single entry shows that the refused starts did not open the audio again.
    EXPECT_EQ(h.source->log, std::vector<std::string>{"start"});
    // Unlike a start, a download is allowed while listening and takes the place of the run.
    h.model->downloadModel();
    h.model->start(ModelLanguage::german);  // downloading
    h.settle();
    EXPECT_EQ(h.model->phase.get(), ModelPhase::downloading(0));
    EXPECT_EQ(h.recognizer->installs, std::vector<ModelLanguage>{ModelLanguage::english});
}

TEST(DictationModel, AStopWhilePreparingSettlesWithoutListeningAndKeepsItsPolishFlag) {
    ModelHarness h;
    h.model->start(ModelLanguage::english);
    // Nothing has been settled yet, so the stop meets the preparing phase and is merely
    // remembered.
    h.model->stop(true);
    EXPECT_EQ(h.model->phase.get(), ModelPhase::preparing());
    h.settle();
    // Listening is missing from the list: the run went straight on to finishing once its audio had
    // started, and the log below shows that the audio was stopped too.
    EXPECT_EQ(h.phases, (std::vector<ModelPhase>{ModelPhase::preparing(), ModelPhase::finishing(), ModelPhase::idle()}));
    EXPECT_EQ(h.source->log, (std::vector<std::string>{"start", "stop"}));
    // The streamed text is evaluated only if the check fails, so `front()` is not called on an
    // empty list.
    EXPECT_TRUE(h.announced.empty()) << h.announced.front();
    ASSERT_EQ(h.finishes.size(), 1U);
    EXPECT_TRUE(h.finishes[0].polish);
    EXPECT_FALSE(h.finishes[0].restart);
}

TEST(DictationModel, AStopWhileListeningHandsOnTheSettledWordsAndThePolishFlag) {
    // Both values are tried, each on a fresh harness, to show that the flag is passed through and
    // not fixed.
    for (const bool polish : {true, false}) {
        SCOPED_TRACE(polish);
        ModelHarness h;
        h.listen();
        EXPECT_EQ(h.announced, std::vector<std::string>{"Listening"});
        EXPECT_FALSE(h.updates.empty());
        // The scripted chunks have a level of 0.5, so the meter must have moved; the end of the
        // run sets it back to zero.
        EXPECT_GT(h.model->level.get(), 0.0F);
        h.model->stop(polish);
        EXPECT_EQ(h.model->phase.get(), ModelPhase::finishing());
        h.settle();
        EXPECT_EQ(h.model->phase.get(), ModelPhase::idle());
        EXPECT_EQ(h.finishes, (std::vector<DictationFinish>{{kHeard, polish, false}}));
        EXPECT_EQ(h.model->transcript.get(), kHeard);
        EXPECT_EQ(h.model->level.get(), 0.0F);
        EXPECT_EQ(h.announced.size(), 1U) << "a normal end announces nothing";
    }
}

// The model itself does not start the second run: it ends idle in the new language and hands the
// wish on through `restart`.
TEST(DictationModel, AnotherLanguageWhileListeningEndsThePassageAndAsksForARestart) {
    ModelHarness h;
    h.listen();
    h.model->select(ModelLanguage::german);
    EXPECT_EQ(h.languageChanges, std::vector<ModelLanguage>{ModelLanguage::german});
    EXPECT_EQ(h.model->phase.get(), ModelPhase::finishing());
    EXPECT_EQ(h.model->language.get(), ModelLanguage::english) << "the passage still ends in English";
    h.settle();
    EXPECT_EQ(h.model->language.get(), ModelLanguage::german);
    EXPECT_EQ(h.model->phase.get(), ModelPhase::idle());
    // The polish flag is false because `select` stops the passage without asking for polishing.
    EXPECT_EQ(h.finishes, (std::vector<DictationFinish>{{kHeard, false, true}}));
}

TEST(DictationModel, AMissingModelAsksForItAndAnotherLanguageTriesAgainWhileTheSameOneDoesNothing) {
    ModelHarness h(ScriptedRecognizer::States{{ModelLanguage::english, DictationModelState::installed},
                                              {ModelLanguage::german, DictationModelState::needsDownload}});
    h.model->start(ModelLanguage::german);
    h.settle();
    EXPECT_EQ(h.model->phase.get(), ModelPhase::needsModel());
    EXPECT_EQ(h.model->modelStates.get().at(ModelLanguage::german), DictationModelState::needsDownload);
    EXPECT_EQ(h.announced, std::vector<std::string>{DictationWording::needsDownload(ModelLanguage::german)});
    EXPECT_TRUE(h.finishes.empty()) << "a failed start calls no onFinish";

    // German is already the current language, so `select` returns before it calls anything.
    h.model->select(ModelLanguage::german);
    EXPECT_TRUE(h.languageChanges.empty());
    EXPECT_EQ(h.model->phase.get(), ModelPhase::needsModel());

    h.model->select(ModelLanguage::english);
    EXPECT_EQ(h.languageChanges, std::vector<ModelLanguage>{ModelLanguage::english});
    // The new attempt begins within `select`, so the phase has changed before the executor runs.
    EXPECT_EQ(h.model->phase.get(), ModelPhase::preparing());
    h.settle();
    EXPECT_EQ(h.model->phase.get(), ModelPhase::listening());
    EXPECT_EQ(h.model->language.get(), ModelLanguage::english);
}

// Each case gives the recogniser a table of model states, then checks the resulting phase and the
// state the model recorded. With an empty table English counts as unsupported.
TEST(DictationModel, AStartThatFailsBecomesThePhaseOfItsProblem) {
    const struct {
        ScriptedRecognizer::States states;
        ModelPhase phase;
        std::optional<DictationModelState> recorded;
    } cases[] = {
        {{}, ModelPhase::unavailable(), DictationModelState::unsupported},
        {{{ModelLanguage::english, DictationModelState::needsDownload}}, ModelPhase::needsModel(), DictationModelState::needsDownload},
    };
    for (const auto& c : cases) {
        ModelHarness h(c.states);
        h.model->start(ModelLanguage::english);
        h.settle();
        EXPECT_EQ(h.model->phase.get(), c.phase);
        EXPECT_EQ(h.model->modelStates.get().at(ModelLanguage::english), c.recorded);
        // Dismissing clears the notice, while the recorded model state is not touched.
        h.model->dismiss();
        EXPECT_EQ(h.model->phase.get(), ModelPhase::idle());
    }
}

TEST(DictationModel, InstallProgressNeverGoesBackNorPastTheEndAndStopsAtACancel) {
    ModelHarness h;
    h.model->downloadModel();
    h.settle();
    // The recogniser has been given its progress callback, which shows that the install is under
    // way.
    ASSERT_TRUE(h.recognizer->progress);
    std::vector<double> shown;
    // 0.2 is shown as it is, 0.1 would go back and leaves 0.2, and 1.4 is cut to 1.0.
    for (const double report : {0.2, 0.1, 1.4}) {
        h.recognizer->progress(report);
        h.settle();
        shown.push_back(std::get<ModelPhase::Downloading>(h.model->phase->value).progress);
    }
    EXPECT_EQ(shown, (std::vector<double>{0.2, 0.2, 1.0}));
    // The install is still held at this point, so both its next report and its success arrive
    // after the cancel and meet a newer serial.
    h.model->cancel();
    h.recognizer->progress(0.5);
    h.recognizer->outcomes.back().yield(true);
    h.settle();
    EXPECT_EQ(h.model->phase.get(), ModelPhase::idle());
    EXPECT_FALSE(h.model->modelStates.get().contains(ModelLanguage::english)) << "the cancelled install's end is dropped";
}

TEST(DictationModel, AnInstallThatSucceedsStartsDictatingInItsOwnLanguage) {
    ModelHarness h;
    h.model->downloadModel();
    h.settle();
    // During a download this changes just the language shown; the install keeps English, and the
    // dictation it starts sets the language back to English.
    h.model->select(ModelLanguage::german);
    EXPECT_EQ(h.model->phase.get(), ModelPhase::downloading(0)) << "the install goes on";
    h.recognizer->outcomes.back().yield(true);
    h.settle();
    EXPECT_EQ(h.model->modelStates.get().at(ModelLanguage::english), DictationModelState::installed);
    EXPECT_EQ(h.model->language.get(), ModelLanguage::english);
    EXPECT_EQ(h.model->phase.get(), ModelPhase::listening());
    // Preparing must appear among the phases: the dictation began through an ordinary start.
    EXPECT_NE(std::find(h.phases.begin(), h.phases.end(), ModelPhase::preparing()), h.phases.end());
}

TEST(DictationModel, AnInstallThatFailsAnnouncesItsLanguage) {
    ModelHarness h;
    h.model->downloadModel();
    h.settle();
    // Makes the held install throw a failed download, which becomes both the phase and the
    // announcement.
    h.recognizer->outcomes.back().yield(false);
    h.settle();
    EXPECT_EQ(h.model->phase.get(), ModelPhase::failed(DictationError::modelDownloadFailed));
    EXPECT_EQ(h.announced, std::vector<std::string>{"Couldn’t install English. Try again in a moment."});
}

TEST(DictationModel, ASettingsInstallAskedTwiceRunsOnceAndFailsQuietly) {
    ModelHarness h;
    h.model->downloadModel(ModelLanguage::german);
    // The first call has already entered German in `downloads`, so this one returns although no
    // task has run yet.
    h.model->downloadModel(ModelLanguage::german);
    h.settle();
    EXPECT_EQ(h.recognizer->installs, std::vector<ModelLanguage>{ModelLanguage::german});
    h.recognizer->progress(0.4);
    h.settle();
    EXPECT_EQ(h.model->downloads.get().at(ModelLanguage::german), 0.4);
    EXPECT_EQ(h.model->phase.get(), ModelPhase::idle()) << "the settings' install has no phase";
    // The entry leaves `downloads`, and the failure is kept in `failedDownloads` without a phase
    // or an announcement.
    h.recognizer->outcomes.back().yield(false);
    h.settle();
    EXPECT_TRUE(h.model->downloads.get().empty());
    EXPECT_EQ(h.model->failedDownloads.get(), std::set<ModelLanguage>{ModelLanguage::german});
    EXPECT_TRUE(h.announced.empty());

    h.model->downloadModel(ModelLanguage::german);  // tried again: the failure goes, success marks it installed
    // Checked before settling: the old failure is cleared by the request itself, not by the
    // outcome of the new install.
    EXPECT_TRUE(h.model->failedDownloads.get().empty());
    h.settle();
    // The second install added an outcome of its own, so `back()` is the one still waiting.
    h.recognizer->outcomes.back().yield(true);
    h.settle();
    EXPECT_EQ(h.model->modelStates.get().at(ModelLanguage::german), DictationModelState::installed);
    EXPECT_TRUE(h.model->downloads.get().empty());
}

TEST(DictationModel, ACancelKeepsTheTranscriptCallsNothingAndDropsQueuedEvents) {
    ModelHarness h;
    h.listen();
    // Taken before the cancel, to show afterwards that the words stayed and no further update
    // came.
    const DictationTranscript heard = h.model->transcript.get();
    const auto updates = h.updates.size();
    // More audio is queued for the run, then the run is cancelled before it is read.
    ASSERT_TRUE(h.scripted->continuation());
    h.model->cancel();
    h.settle();
    EXPECT_EQ(h.model->phase.get(), ModelPhase::idle());
    EXPECT_EQ(h.model->transcript.get(), heard);
    EXPECT_EQ(h.updates.size(), updates);
    EXPECT_TRUE(h.finishes.empty());
    // The cancelled run reports nothing, yet its audio is still stopped.
    EXPECT_EQ(h.source->log, (std::vector<std::string>{"start", "stop"}));
}

TEST(DictationModel, QuietIsAnnouncedWhenItComesAndSpeechClearsIt) {
    // A chunk level of zero stands for silence, and the empty sentence gives the recogniser
    // nothing to report.
    ModelHarness h(std::nullopt, 40, 0.0F, "");  // four seconds of silence, nothing recognised
    h.listen();
    EXPECT_TRUE(h.model->isQuiet.get());
    EXPECT_EQ(h.announced, (std::vector<std::string>{"Listening", DictationWording::tooQuiet}));
    h.model->stop(false);
    h.settle();
    // In this test it is the end of the run that clears the flag.
    EXPECT_FALSE(h.model->isQuiet.get());
}

TEST(DictationModel, ACancelThenAStartWaitsForTheAudioToStop) {
    ModelHarness h;
    h.listen();
    // Set once the run is listening, so it is the stop made by the cancel that gets held.
    h.source->holdsStops = true;
    h.model->cancel();
    h.model->start(ModelLanguage::english);
    h.settle();
    // The start was accepted and shows preparing at once, but its coroutine is waiting for the
    // held stop, so the log has no second start.
    EXPECT_EQ(h.model->phase.get(), ModelPhase::preparing()) << "the new run waits for the stop";
    EXPECT_EQ(h.source->log, std::vector<std::string>{"start"});
    // Later stops pass freely again, including the one the harness makes when it is destroyed.
    h.source->holdsStops = false;
    // One opener means that one stop is pending, the one the new run waits for.
    ASSERT_EQ(h.source->openers.size(), 1U);
    h.source->openers.front().yield(true);
    h.settle();
    // The order is the point: the second start comes after the stop of the first run.
    EXPECT_EQ(h.source->log, (std::vector<std::string>{"start", "stop", "start"}));
    EXPECT_EQ(h.model->phase.get(), ModelPhase::listening()) << "the late stop did not end the new run";
}

// Repeats the cancel and start with real recording, where starts and stops take time on other
// threads and the test waits for conditions instead of settling.
TEST(DictationModel, ACancelThenAStartOnTheMicrophoneLeavesOneRecordingThatTheNewRunOwns) {
    test::PrivateSoundServer server;
    if (!server.ready()) GTEST_SKIP() << "no private pulseaudio server could be started";
    AsyncRuntime runtime{2, 1};
    ManualMainExecutor main;
    auto microphone = std::make_shared<MicrophoneSource>(
        PulseCapture::Options{.server = server.address(), .device = test::PrivateSoundServer::monitor(),
                              .sampleRate = 16000},
        runtime);
    // The recogniser works on the runtime's workers, so its events have to cross to the main
    // executor before the model applies them.
    auto recognizer = std::make_shared<ScriptedRecognizer>("hello", std::nullopt, runtime.workers());
    auto model = DictationModel::make(
        std::make_shared<Dictation>(microphone, recognizer,
                                    std::make_shared<FixedMicrophoneAccess>(MicrophoneStatus::granted, true),
                                    runtime.workers()),
        ModelLanguage::english, main.executor());
    const auto listening = [&] { return model->phase.get() == ModelPhase::listening(); };
    // The sound server's stream opens on its own threads, without a handler here meanwhile; under
    // a loaded sanitizer run that takes seconds.
    model->start(ModelLanguage::english);
    ASSERT_TRUE(main.runUntil(listening, 20s));
    model->cancel();
    // Started straight after the cancel, without letting any work run in between, so the stop of
    // the first run is still outstanding.
    model->start(ModelLanguage::english);
    ASSERT_TRUE(main.runUntil(listening, 20s));
    // Half a second of recording: a late stop of the cancelled run would have ended this one.
    const auto until = std::chrono::steady_clock::now() + 500ms;
    // Also ends as soon as listening is lost, so a failure shows at once and not after the full
    // wait.
    ASSERT_TRUE(main.runUntil([&] { return std::chrono::steady_clock::now() > until || !listening(); }, 2s));
    EXPECT_TRUE(listening());
    // The phase alone would not show that the capture is alive, so the source is asked as well.
    EXPECT_TRUE(microphone->isRecording());
    model->stop(false);
    ASSERT_TRUE(main.runUntil([&] { return model->phase.get() == ModelPhase::idle(); }, 20s));
    EXPECT_FALSE(microphone->isRecording());
    // Runs out what is still queued while the model, the microphone and the runtime exist.
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
