/*
 * Drives whole dictations over scripted sources and recognisers and compares the events they
 * produce. The work is queued on a manual executor and runs on the test's own thread when the test
 * says so, which lets a test place a stop or a dropped stream at a chosen point. Most tests go
 * through the harness, which starts a dictation, lets it run until idle, stops the source if
 * needed and then reads the stream to its end. Tests that need the recogniser or the source at
 * hand build the Dictation themselves.
 */
#include "core/dictation/dictation.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/dictation/dictation_event_printer_fixture.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "core/dictation/fixed_microphone_access.hpp"
#include "core/dictation/quiet_meter.hpp"
#include "core/dictation/scripted_audio_source.hpp"
#include "core/dictation/scripted_recognizer.hpp"
#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

using Event = DictationEvent;

Event levelEvent(float value) { return {Event::Level{value}}; }
Event quietEvent(bool value) { return {Event::Quiet{value}}; }
Event transcriptEvent(std::string final, std::string volatileWords = "") {
    return {Event::Transcript{{std::move(final), std::move(volatileWords)}}};
}
// A settled transcript has its volatile half empty, so the expected event gives the final words
// alone.
Event finishedEvent(std::string final) { return {Event::Finished{{std::move(final), ""}}}; }
Event failedEvent(DictationError error, std::string final) { return {Event::Failed{error, {std::move(final), ""}}}; }

// Collects events until the stream ends, so the dictation must already be ending by itself or by a
// stop; otherwise this waits on. The stream is taken by reference and has to outlive the
// coroutine.
asio::awaitable<std::vector<Event>> readEvents(AsyncStream<Event>& events) {
    std::vector<Event> read;
    while (auto event = co_await events.next()) read.push_back(*event);
    co_return read;
}

// Levels come from the audio task and transcripts from the recogniser's task, so how they
// interleave is a matter of scheduling. Dropping the levels leaves an order that a test can state
// in full.
std::vector<Event> withoutLevels(const std::vector<Event>& events) {
    std::vector<Event> kept;
    for (const auto& event : events) {
        if (!std::holds_alternative<Event::Level>(event.value)) kept.push_back(event);
    }
    return kept;
}

const ScriptedRecognizer::States kEnglishInstalled{{DictationLanguage::english, DictationModelState::installed}};

// One dictation over scripted collaborators, run by hand on the test's thread.
struct DictationHarness {
    // Declared first because the recogniser is built with its executor in the initialiser list,
    // and members are initialised in declaration order.
    ManualMainExecutor main;
    std::shared_ptr<ScriptedAudioSource> source;
    std::shared_ptr<SpeechRecognizing> recognizer;
    std::shared_ptr<FixedMicrophoneAccess> microphone;

    DictationHarness(std::shared_ptr<ScriptedAudioSource> audio, ScriptedRecognizer::Script script,
                     std::shared_ptr<FixedMicrophoneAccess> access = nullptr)
        : source(std::move(audio)),
          recognizer(std::make_shared<ScriptedRecognizer>(std::move(script), main.executor())),
          microphone(std::move(access)) {}

    // Each call builds a new Dictation over the same collaborators. A stop on one therefore ends
    // what another started, since stopping goes straight to the shared source.
    [[nodiscard]] Dictation dictation() { return Dictation(source, recognizer, microphone, main.executor()); }

    // The temporary Dictation lives until run returns, which start needs because its checks use
    // the object. The tasks left running hold their own copies of what they use and no longer need
    // it.
    AsyncStream<Event> start() { return main.run(dictation().start(DictationLanguage::english)); }

    // Every event of a dictation whose source ends by itself, or is stopped once its chunks are read.
    std::vector<Event> events() {
        auto stream = start();
        // Lets the tasks take in the chunks before a stop, so the stop cuts none of them off. The
        // events wait in the stream until they are read below.
        main.runUntilIdle();
        if (!source->endsByItself()) main.run(dictation().stop());
        return main.run(readEvents(stream));
    }
};

// The third argument says that the source does not record, so these dictations pass the permission
// check with no microphone object.
std::shared_ptr<ScriptedAudioSource> chunksAt(int count, float chunkLevel, bool endsByItself = true) {
    return std::make_shared<ScriptedAudioSource>(count, endsByItself, false, chunkLevel);
}

TEST(Dictation, ChecksTheModelThenThePermissionThenStartsTheSource) {
    // Each row gives the model state, the kind of source and the permission, then the failure and
    // number of prompts they lead to. In the first row both the model and the permission are
    // unsettled: the model error together with 0 requests shows that the model is checked first.
    const struct {
        const char* name;
        DictationModelState model;
        bool recording;
        std::optional<MicrophoneStatus> permission;  // none: no microphone object
        bool answer;
        std::optional<DictationError> failure;
        int requests;
    } cases[] = {
        {"a model to download fails before the permission is asked", DictationModelState::needsDownload, true,
         MicrophoneStatus::undetermined, true, DictationError::modelNotInstalled, 0},
        {"an unsupported model", DictationModelState::unsupported, true, MicrophoneStatus::granted, true,
         DictationError::modelUnsupported, 0},
        {"a file source starts with the permission denied", DictationModelState::installed, false,
         MicrophoneStatus::denied, false, std::nullopt, 0},
        {"a file source starts without a microphone", DictationModelState::installed, false, std::nullopt, false,
         std::nullopt, 0},
        {"recording without a microphone", DictationModelState::installed, true, std::nullopt, true,
         DictationError::microphoneDenied, 0},
        {"recording with the permission denied", DictationModelState::installed, true, MicrophoneStatus::denied, true,
         DictationError::microphoneDenied, 0},
        {"recording with the permission granted", DictationModelState::installed, true, MicrophoneStatus::granted,
         false, std::nullopt, 0},
        {"an undetermined permission is asked and refused", DictationModelState::installed, true,
         MicrophoneStatus::undetermined, false, DictationError::microphoneDenied, 1},
        {"an undetermined permission is asked and given", DictationModelState::installed, true,
         MicrophoneStatus::undetermined, true, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto access = c.permission ? std::make_shared<FixedMicrophoneAccess>(*c.permission, c.answer) : nullptr;
        // The source has no chunks and ends by itself, so a start that succeeds leads to a single
        // Finished event with empty text.
        DictationHarness run(std::make_shared<ScriptedAudioSource>(0, true, c.recording, 0),
                             {.states = {{DictationLanguage::english, c.model}}}, access);
        // Stays empty unless the start throws, so a row that expects no failure also compares
        // equal below.
        std::optional<DictationError> failure;
        try {
            auto stream = run.start();
            EXPECT_EQ(run.main.run(readEvents(stream)), std::vector<Event>{finishedEvent("")});
        } catch (const DictationFailure& thrown) {
            failure = thrown.which();
            // A count of 0 means that no handler was waiting: the checks threw before the two
            // tasks were spawned.
            EXPECT_EQ(run.main.runUntilIdle(), 0u) << "nothing runs after a failed start";
        }
        EXPECT_EQ(failure, c.failure);
        // The source is started after the checks, so a row that fails must leave it at 0 starts.
        EXPECT_EQ(run.source->starts(), c.failure ? 0 : 1);
        if (access) EXPECT_EQ(access->requests(), c.requests);
    }
}

// A recording source whose start fails as a microphone without a usable input does.
class UnavailableMicrophone final : public DictationAudioSource {
public:
    [[nodiscard]] bool usesMicrophone() const override { return true; }
    asio::awaitable<AsyncStream<AudioChunk>> start() override {
        ++starts;
        throw DictationFailure(DictationError::microphoneUnavailable);
        // Never reached, but a co_return is what makes this function a coroutine. The throw above
        // is thereby delivered to whoever awaits the start, not raised by the call itself.
        co_return AsyncStream<AudioChunk>::make().first;
    }
    asio::awaitable<void> stop() override {
        ++stops;
        co_return;
    }
    // Counted so that the test can tell a start that was tried from a source that was stopped
    // afterwards.
    int starts = 0;
    int stops = 0;
};

TEST(Dictation, ASourceThatCannotStartThrowsItsOwnErrorAndLeavesNothingRunning) {
    ManualMainExecutor main;
    auto source = std::make_shared<UnavailableMicrophone>();
    // The model is installed and the permission granted, so both checks pass and the one error
    // left to see is the source's own.
    const Dictation dictation(
        source,
        std::make_shared<ScriptedRecognizer>(ScriptedRecognizer::Script{.states = kEnglishInstalled}, main.executor()),
        std::make_shared<FixedMicrophoneAccess>(MicrophoneStatus::granted, true), main.executor());
    try {
        (void)main.run(dictation.start(DictationLanguage::english));
        // Reached when the start returns normally; without this line a missing exception would go
        // unnoticed here.
        ADD_FAILURE() << "the start went on";
    } catch (const DictationFailure& failure) {
        EXPECT_EQ(failure.which(), DictationError::microphoneUnavailable);
    }
    EXPECT_EQ(source->starts, 1);
    // The dictation does not stop a source that failed to start; the error just passes through.
    EXPECT_EQ(source->stops, 0);
    EXPECT_EQ(main.runUntilIdle(), 0u);
}

TEST(Dictation, AsksWhetherTheMicrophoneMayBeUsed) {
    const struct {
        const char* name;
        bool recording;
        std::optional<MicrophoneStatus> permission;
        // The scripted answer is set against the expected result in some rows: the denied one
        // would answer true, yet false is expected, because a settled status is never asked about
        // again.
        bool asking, answer, canUse;
        int requests;
    } cases[] = {
        {"a file source needs no permission", false, std::nullopt, false, false, true, 0},
        {"no microphone", true, std::nullopt, true, true, false, 0},
        {"granted", true, MicrophoneStatus::granted, false, false, true, 0},
        {"denied", true, MicrophoneStatus::denied, true, true, false, 0},
        {"undetermined, not asking", true, MicrophoneStatus::undetermined, false, true, false, 0},
        {"undetermined, asking", true, MicrophoneStatus::undetermined, true, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto access = c.permission ? std::make_shared<FixedMicrophoneAccess>(*c.permission, c.answer) : nullptr;
        // An empty script is enough, since this question looks at the source and the microphone
        // and never at the recogniser.
        DictationHarness run(std::make_shared<ScriptedAudioSource>(0, true, c.recording, 0), {}, access);
        EXPECT_EQ(run.main.run(run.dictation().canUseMicrophone(c.asking)), c.canUse);
        if (access) EXPECT_EQ(access->requests(), c.requests);
    }
}

TEST(Dictation, ReportsALevelPerChunkAndQuietOnceAfterThreeSecondsOfAudio) {
    DictationHarness loud(chunksAt(9, 0.55F), {.states = kEnglishInstalled});
    std::vector<Event> expected(9, levelEvent(0.55F));
    // The recogniser has nothing scripted, so no transcript event appears and the settled text is
    // empty.
    expected.push_back(finishedEvent(""));
    EXPECT_EQ(loud.events(), expected);

    DictationHarness soft(chunksAt(40, 0.02F), {.states = kEnglishInstalled});
    // The quiet event follows the thirtieth level, not the other way round, because the pipeline
    // yields a chunk's level before it updates the meter. The ten soft chunks after it bring
    // levels but no second quiet event.
    expected.assign(30, levelEvent(0.02F));
    expected.push_back(quietEvent(true));
    expected.insert(expected.end(), 10, levelEvent(0.02F));
    expected.push_back(finishedEvent(""));
    EXPECT_EQ(soft.events(), expected);

    // A chunk at exactly the speech level is sound: quiet ends once.
    std::vector<AudioChunk> chunks(30, AudioChunk(nullptr, 0.1, 0.14F));
    // The thirty soft chunks of 0.1 s make up the three seconds that start the quiet. The first of
    // these two ends it, and the second finds nothing to change.
    chunks.insert(chunks.end(), 2, AudioChunk(nullptr, 0.1, QuietMeter::speechLevel));
    DictationHarness returning(std::make_shared<ScriptedAudioSource>(chunks, true, false),
                               {.states = kEnglishInstalled});
    EXPECT_EQ(withoutLevels(returning.events()),
              (std::vector<Event>{quietEvent(true), quietEvent(false), finishedEvent("")}));
}

TEST(Dictation, RecognisedWordsEndTheQuietRightBeforeTheirTranscript) {
    // The audio has gone quiet by the time the recogniser answers the last two chunks.
    DictationHarness run(chunksAt(32, 0), {.script = {{30, {RecognitionUpdate::makeVolatile("  ")}},
                                                      {31, {RecognitionUpdate::makeVolatile("hello")}}},
                                           .states = kEnglishInstalled});
    // The blank update yields an empty transcript and leaves the quiet standing, as the pipeline
    // tells the meter of speech only once the transcript has text. With "hello" it does so before
    // yielding the transcript, so the end of quiet comes first.
    EXPECT_EQ(withoutLevels(run.events()), (std::vector<Event>{quietEvent(true), transcriptEvent(""), quietEvent(false),
                                                               transcriptEvent("", "hello"), finishedEvent("hello")}));
}

TEST(Dictation, FoldsTheTranscriptAndSettlesOrConfirmsItAtTheEnd) {
    const ScriptedRecognizer::Script oneFinalTwoVolatile{
        .script = {{0, {RecognitionUpdate::makeVolatile("a   b ")}},
                   {1, {RecognitionUpdate::makeFinal("see")}},
                   {2, {RecognitionUpdate::makeVolatile("you  soon")}}},
        .states = kEnglishInstalled};
    DictationHarness ending(chunksAt(3, 0.5F), oneFinalTwoVolatile);
    // Runs of spaces collapse, so "a   b " becomes "a b". The final "see" replaces those volatile
    // words, "you  soon" follows as volatile, and settling joins both halves into "see you soon".
    EXPECT_EQ(withoutLevels(ending.events()),
              (std::vector<Event>{transcriptEvent("", "a b"), transcriptEvent("see"),
                                  transcriptEvent("see", "you soon"), finishedEvent("see you soon")}));

    auto failing = oneFinalTwoVolatile;
    // The recogniser now fails after the three updates, when "see" is final and "you soon" still
    // volatile. The failure keeps the confirmed half alone, where a normal end would have kept
    // both.
    failing.failsAfter = 3;
    DictationHarness failedRun(chunksAt(4, 0.5F), failing);
    EXPECT_EQ(withoutLevels(failedRun.events()).back(), failedEvent(DictationError::recognitionFailed, "see"));

    // A blank final keeps the final and empties the volatile.
    DictationHarness blankFinal(
        chunksAt(2, 0.5F),
        {.script = {{0, {RecognitionUpdate::makeFinal("see"), RecognitionUpdate::makeVolatile("you")}},
                    {1, {RecognitionUpdate::makeFinal(" ")}}},
         .states = kEnglishInstalled});
    // The final " " adds no words but still clears "you", so the third transcript is back to "see"
    // and the settled text has nothing more to join.
    EXPECT_EQ(withoutLevels(blankFinal.events()),
              (std::vector<Event>{transcriptEvent("see"), transcriptEvent("see", "you"), transcriptEvent("see"),
                                  finishedEvent("see")}));
}

// A recogniser with every model installed; each test's kind recognises in its own way.
class InstalledRecognizer : public SpeechRecognizing {
public:
    // The model check passes for either language, so a start gets as far as recognising whichever
    // one a test names.
    asio::awaitable<DictationModelState> modelState(DictationLanguage) override {
        co_return DictationModelState::installed;
    }
    asio::awaitable<void> installModel(DictationLanguage, Progress) override { co_return; }
    asio::awaitable<void> prepare(DictationLanguage) override { co_return; }
};

// A recogniser whose updates stream ends with an error of its own kind, as a live one may.
class BrokenRecognizer final : public InstalledRecognizer {
public:
    AsyncStream<RecognitionUpdate> recognize(AsyncStream<AudioChunk>, DictationLanguage) override {
        auto [updates, out] = AsyncStream<RecognitionUpdate>::make();
        out.yield(RecognitionUpdate::makeFinal("kept"));
        out.yield(RecognitionUpdate::makeVolatile("dropped"));
        // The failure is queued behind the two updates, so the pipeline folds both in before it
        // sees the error. A runtime_error is not a DictationFailure, and caseOf therefore maps it
        // to recognitionFailed.
        out.fail(std::make_exception_ptr(std::runtime_error("decoder lost")));
        // A structured binding is not moved from implicitly on return, so the move is written out.
        return std::move(updates);
    }
};

TEST(Dictation, ReportsAnotherKindOfRecognitionErrorAsRecognitionFailed) {
    ManualMainExecutor main;
    auto source = chunksAt(2, 0.5F, false);
    const Dictation dictation(source, std::make_shared<BrokenRecognizer>(), nullptr, main.executor());
    auto events = main.run(dictation.start(DictationLanguage::english));
    // The failure cancels the audio task, so the number of levels reported by then is left out of
    // the comparison. "dropped" shows up as volatile text and is gone from the closing event.
    EXPECT_EQ(withoutLevels(main.run(readEvents(events))),
              (std::vector<Event>{transcriptEvent("kept"), transcriptEvent("kept", "dropped"),
                                  failedEvent(DictationError::recognitionFailed, "kept")}));
    // The pipeline leaves the source to its owner.
    EXPECT_TRUE(source->continuation().has_value());
    main.run(source->stop());
}

TEST(Dictation, AScriptedSentenceGrowsWordByWordAndSettlesWhole) {
    ManualMainExecutor main;
    auto source = chunksAt(2, 0.5F, false);
    // The sentence form of the recogniser reveals one more word per chunk and gives the whole
    // sentence as final when the audio ends. Two chunks therefore show two words before the stop.
    const Dictation dictation(
        source, std::make_shared<ScriptedRecognizer>("Thursday works for  me then", std::nullopt, main.executor()),
        nullptr, main.executor());
    auto events = main.run(dictation.start(DictationLanguage::german));
    // Both chunks must reach the recogniser before the stop, or the sentence would not grow
    // through its first two words.
    main.runUntilIdle();
    main.run(dictation.stop());
    const auto read = main.run(readEvents(events));
    EXPECT_EQ(withoutLevels(read),
              (std::vector<Event>{transcriptEvent("", "Thursday"), transcriptEvent("", "Thursday works"),
                                  transcriptEvent("Thursday works for me then"),
                                  finishedEvent("Thursday works for me then")}));
    // Two levels, three transcripts and one Finished event make six.
    EXPECT_EQ(read.size(), 6u);
}

TEST(Dictation, AStopBeforeAnyChunkFinishesEmpty) {
    DictationHarness run(chunksAt(0, 0.5F, false),
                         {.atEnd = {RecognitionUpdate::makeFinal("  ")}, .states = kEnglishInstalled});
    // Levels are not filtered out here, so the list also shows that none was reported. The blank
    // final at the end still yields a transcript event, as the pipeline sends one per update
    // whether or not the text changed.
    EXPECT_EQ(run.events(), (std::vector<Event>{transcriptEvent(""), finishedEvent("")}));
}

// A recogniser that holds each recognition open, so that a test sees whether it was cancelled.
class HeldRecognizer final : public InstalledRecognizer {
public:
    AsyncStream<RecognitionUpdate> recognize(AsyncStream<AudioChunk> audio, DictationLanguage) override {
        auto [updates, out] = AsyncStream<RecognitionUpdate>::make();
        // Holding the audio stream keeps the recogniser's input open, and the stored continuation
        // keeps its output unfinished, so the recognition ends by cancellation and not by itself.
        held.emplace(std::move(audio));
        recognition.emplace(out);
        return std::move(updates);
    }
    std::optional<AsyncStream<AudioChunk>> held;
    std::optional<AsyncStream<RecognitionUpdate>::Continuation> recognition;
};

TEST(Dictation, DroppingTheEventsCancelsBothTasksAndLeavesTheSourceRunning) {
    ManualMainExecutor main;
    auto source = chunksAt(2, 0.5F, false);
    auto recognizer = std::make_shared<HeldRecognizer>();
    const Dictation dictation(source, recognizer, nullptr, main.executor());
    // Optional so that the test can destroy the stream at a chosen moment while the dictation is
    // still running.
    std::optional<AsyncStream<Event>> events(main.run(dictation.start(DictationLanguage::english)));
    EXPECT_EQ(main.run(events->next()), levelEvent(0.5F));
    // The recognition must have begun before the stream is dropped, and the checks below
    // dereference this value.
    ASSERT_TRUE(recognizer->recognition.has_value());
    // Destroying the stream fires its termination handler, which cancels both tasks. The cancelled
    // tasks unwind when the executor runs next, hence the run until idle that follows.
    events.reset();
    main.runUntilIdle();

    // The recognition was cancelled, and so was the reading of the source, which still runs.
    EXPECT_TRUE(recognizer->recognition->isTerminated());
    // A yield that returns false was not taken: the reader of the updates is gone.
    EXPECT_FALSE(recognizer->recognition->yield(RecognitionUpdate::makeVolatile("late")));
    ASSERT_TRUE(source->continuation().has_value());
    // The source still holds its continuation because nobody stopped it, but the stream behind it
    // has lost its reader.
    EXPECT_TRUE(source->continuation()->isTerminated());
    EXPECT_FALSE(source->continuation()->yield(AudioChunk(nullptr, 0.1, 0.5F)));
    main.run(dictation.stop());
    // Stopping is what makes the source give up its continuation, in contrast to the cancellation
    // above.
    EXPECT_FALSE(source->continuation().has_value());
    EXPECT_EQ(main.runUntilIdle(), 0u);
}

}  // namespace
}  // namespace velmo
