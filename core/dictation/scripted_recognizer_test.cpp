/*
 * Checks the scripted recogniser's answers, failures and installations on a ManualMainExecutor
 * that each test drives itself. recognizeChunks() and install() run one operation to its end and
 * return what it reported together with the failure it threw, so a test can compare both. The
 * stalled installation never ends by itself, so its test spawns a task, moves a virtual clock and
 * cancels.
 */
#include "core/dictation/scripted_recognizer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <optional>
#include <vector>

#include "core/dictation/dictation_failure.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct Recognition {
    std::vector<RecognitionUpdate> updates;
    // Empty when the stream ended normally.
    std::optional<DictationError> failure;
};

// Keeps the updates that came before a failure, so a test can check how far the recognition got.
// The stream is taken by value and so lives as long as the coroutine that reads it.
asio::awaitable<Recognition> readRecognition(AsyncStream<RecognitionUpdate> updates) {
    Recognition recognition;
    try {
        while (auto update = co_await updates.next()) recognition.updates.push_back(*update);
    } catch (const DictationFailure& failure) {
        // Only a DictationFailure is turned into a result; another exception leaves through the
        // caller's run().
        recognition.failure = failure.which();
    }
    co_return recognition;
}

// The recogniser's answer to `chunks` chunks of audio that then end.
Recognition recognizeChunks(ManualMainExecutor& main, ScriptedRecognizer& recognizer, int chunks) {
    // All chunks are queued and the audio is finished before the recognition starts, so nothing
    // has to feed it while main runs.
    auto [audio, audioOut] = AsyncStream<AudioChunk>::make();
    for (int index = 0; index < chunks; ++index) audioOut.yield(AudioChunk(nullptr, 0.1, 0.5F));
    audioOut.finish();
    return main.run(readRecognition(recognizer.recognize(std::move(audio), DictationLanguage::english)));
}

TEST(ScriptedRecognizer, RecognizesASentenceWordByWordThenWhole) {
    ManualMainExecutor main;
    // The doubled space is deliberate input: it must not use up a chunk as an empty word, yet must
    // survive in the final text.
    ScriptedRecognizer recognizer("Thursday works for  me then", std::nullopt, main.executor());
    // Seven chunks for five words: chunks 5 and 6 have no entry and answer nothing, so six updates
    // are expected with the final one.
    const auto recognition = recognizeChunks(main, recognizer, 7);
    EXPECT_EQ(recognition.failure, std::nullopt);
    EXPECT_EQ(recognition.updates, (std::vector<RecognitionUpdate>{
                                       RecognitionUpdate::makeVolatile("Thursday"),
                                       RecognitionUpdate::makeVolatile("Thursday works"),
                                       RecognitionUpdate::makeVolatile("Thursday works for"),
                                       RecognitionUpdate::makeVolatile("Thursday works for me"),
                                       RecognitionUpdate::makeVolatile("Thursday works for me then"),
                                       RecognitionUpdate::makeFinal("Thursday works for  me then"),
                                   }));
    // No states were passed, so both languages are installed by default.
    EXPECT_EQ(recognizer.states(),
              (ScriptedRecognizer::States{{DictationLanguage::german, DictationModelState::installed},
                                          {DictationLanguage::english, DictationModelState::installed}}));
    // Audio that ends early answers its chunks and then the whole sentence.
    EXPECT_EQ(recognizeChunks(main, recognizer, 1).updates,
              (std::vector<RecognitionUpdate>{RecognitionUpdate::makeVolatile("Thursday"),
                                              RecognitionUpdate::makeFinal("Thursday works for  me then")}));
}

TEST(ScriptedRecognizer, FailsAtTheChunkItWasToldAndNotBefore) {
    ManualMainExecutor main;
    const std::vector<RecognitionUpdate> answered{RecognitionUpdate::makeVolatile("a"),
                                                  RecognitionUpdate::makeVolatile("a b"),
                                                  RecognitionUpdate::makeFinal("a b c")};
    // Builds the same script with a different failing index. Chunk 3 has an update of its own,
    // "d", which would show up if the failure came after the answer instead of before it.
    const auto script = [&](std::optional<int> failsAfter) {
        return ScriptedRecognizer::Script{.script = {{0, {answered[0]}},
                                                     {1, {answered[1]}},
                                                     {2, {answered[2]}},
                                                     {3, {RecognitionUpdate::makeVolatile("d")}}},
                                          .atEnd = {RecognitionUpdate::makeFinal("end")},
                                          .failsAfter = failsAfter};
    };
    ScriptedRecognizer failsAfterThree(script(3), main.executor());
    // Chunks 0, 1 and 2 give "a", "a b" and "a b c"; chunk 3 throws. Equality with `answered` also
    // shows that neither "d" nor "end" was yielded.
    const auto failed = recognizeChunks(main, failsAfterThree, 5);
    EXPECT_EQ(failed.updates, answered);
    EXPECT_EQ(failed.failure, DictationError::recognitionFailed);

    ScriptedRecognizer failsAtOnce(script(0), main.executor());
    // Index 0 already meets the limit, so the very first chunk fails.
    EXPECT_EQ(recognizeChunks(main, failsAtOnce, 1).failure, DictationError::recognitionFailed);

    // Audio that ends before the failing chunk ends the recognition normally.
    const auto ended = recognizeChunks(main, failsAfterThree, 3);
    // Three chunks have the indexes 0 to 2, so the limit of 3 is never met. The same recogniser
    // can be used again because each recognition counts from 0.
    EXPECT_EQ(ended.failure, std::nullopt);
    EXPECT_EQ(ended.updates.back(), RecognitionUpdate::makeFinal("end"));
}

struct Installation {
    // The fractions in the order they were reported; a last value of 1.0 marks an installation
    // that went through.
    std::vector<double> progress;
    std::optional<DictationError> failure;
};

Installation install(ManualMainExecutor& main, ScriptedRecognizer& recognizer, DictationLanguage language) {
    // Shared with the coroutine and the progress callback, which each hold a copy of the pointer.
    auto installation = std::make_shared<Installation>();
    // The closure is a named variable because a lambda coroutine reads its captures from the
    // closure, not from its own frame; it has to outlive the run below.
    auto body = [&recognizer, language, installation]() -> asio::awaitable<void> {
        try {
            const auto record = [installation](double fraction) { installation->progress.push_back(fraction); };
            co_await recognizer.installModel(language, record);
        } catch (const DictationFailure& failure) {
            installation->failure = failure.which();
        }
    };
    main.run(body());
    return *installation;
}

TEST(ScriptedRecognizer, InstallsWithProgressOrFailsBeforeTheEnd) {
    ManualMainExecutor main;
    ScriptedRecognizer recognizer(
        "see you", ScriptedRecognizer::States{{DictationLanguage::english, DictationModelState::needsDownload}},
        main.executor());
    const auto installed = install(main, recognizer, DictationLanguage::english);
    EXPECT_EQ(installed.failure, std::nullopt);
    // The first three steps come from the sentence constructor, and 1.0 is added once the
    // installation succeeds.
    EXPECT_EQ(installed.progress, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(main.run(recognizer.modelState(DictationLanguage::english)), DictationModelState::installed);
    EXPECT_EQ(recognizer.installs(), std::vector<DictationLanguage>{DictationLanguage::english});

    // German is missing from the states, so unsupported: refused before any progress.
    const auto unsupported = install(main, recognizer, DictationLanguage::german);
    EXPECT_EQ(unsupported.failure, DictationError::modelUnsupported);
    EXPECT_TRUE(unsupported.progress.empty());

    // The same steps, but with an outcome that fails: all three fractions are reported, 1.0 is
    // not, and the state and the list of installs stay untouched.
    ScriptedRecognizer failing({.states = {{DictationLanguage::german, DictationModelState::needsDownload}},
                                .downloadSteps = {0.25, 0.5, 0.75},
                                .downloadFails = true},
                               main.executor());
    const auto failed = install(main, failing, DictationLanguage::german);
    EXPECT_EQ(failed.failure, DictationError::modelDownloadFailed);
    EXPECT_EQ(failed.progress, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_EQ(main.run(failing.modelState(DictationLanguage::german)), DictationModelState::needsDownload);
    EXPECT_TRUE(failing.installs().empty());

    // German is unsupported here and is still recorded: prepare() notes the language without
    // looking at the states.
    main.run(recognizer.prepare(DictationLanguage::german));
    main.run(recognizer.prepare(DictationLanguage::english));
    EXPECT_EQ(recognizer.prepared(),
              (std::vector<DictationLanguage>{DictationLanguage::german, DictationLanguage::english}));
}

TEST(ScriptedRecognizer, AStalledInstallationReturnsQuietlyWhenCancelledAndInstallsNothing) {
    ManualMainExecutor main;
    // Its sleep replaces the system's, so the stall passes in virtual time and the test does not
    // really wait.
    VirtualClock clock(main.context());
    ScriptedRecognizer recognizer({.states = {{DictationLanguage::english, DictationModelState::needsDownload}},
                                   .downloadSteps = {0.5},
                                   .downloadStalls = true},
                                  main.executor(), clock.sleep());
    std::vector<double> progress;
    bool returned = false;
    // Spawned, not run to its end, since a stalled installation would never let run() return. The
    // body refers to locals of the test, which stay in scope while the task runs.
    auto task = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> {
        co_await recognizer.installModel(DictationLanguage::english,
                                         [&](double fraction) { progress.push_back(fraction); });
        returned = true;
    });
    // Takes the installation through its one step and into its first sleep.
    main.runUntilIdle();
    // An hour is far longer than one stall step of 60 s. The task must still be unfinished and
    // asleep again, with a single sleeper left on the clock.
    clock.advance(1h);
    EXPECT_FALSE(task.isFinished());
    EXPECT_EQ(clock.sleeperCount(), 1u);
    task.cancel();
    // Cancelling is not enough by itself: the coroutine has to run on to leave its loop.
    main.runUntilIdle();
    EXPECT_TRUE(task.isFinished());
    // Set only after installModel() has returned, so it tells a quiet return from an exception,
    // which would finish the task as well.
    EXPECT_TRUE(returned);
    // No 1.0 after the step, in line with the unchanged state and the empty list of installs.
    EXPECT_EQ(progress, std::vector<double>{0.5});
    EXPECT_TRUE(recognizer.installs().empty());
    EXPECT_EQ(main.run(recognizer.modelState(DictationLanguage::english)), DictationModelState::needsDownload);
}

}  // namespace
}  // namespace velmo
