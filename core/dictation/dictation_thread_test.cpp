/*
 * Runs whole dictations on several worker threads and checks the single event stream that two
 * tasks feed. The source and the recogniser are scripted from fixed tables, so the expected levels
 * and transcripts are worked out before a run. runThreaded reads the events and sorts them by kind
 * into a ThreadedRun, stopping the dictation where needed. One test reads to the end, the other
 * drops the stream partway.
 */
#include <gtest/gtest.h>

#include <asio/strand.hpp>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/dictation/dictation.hpp"
#include "core/dictation/dictation_event_printer_fixture.hpp"
#include "core/dictation/scripted_audio_source.hpp"
#include "core/dictation/scripted_recognizer.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

constexpr int kThreadedChunks = 400;

// Loud and quiet stretches long enough to turn quiet, so both tasks take the meter's lock.
std::vector<AudioChunk> alternatingChunks() {
    std::vector<AudioChunk> chunks;
    // The value switches every 35 chunks: 0 to 34 get 0.05, 35 to 69 get 0.5, and so on. The last
    // stretch starts at 385 and is a loud one of 15 chunks.
    for (int index = 0; index < kThreadedChunks; ++index)
        chunks.emplace_back(nullptr, 0.1, (index / 35) % 2 == 0 ? 0.05F : 0.5F);
    return chunks;
}

ScriptedRecognizer::Script wordPerChunk() {
    ScriptedRecognizer::Script script{.states = {{DictationLanguage::english, DictationModelState::installed}}};
    for (int index = 0; index < kThreadedChunks; ++index) {
        const auto word = "w" + std::to_string(index);
        // Chunks 9, 19 and so on up to 399 give a final update. The volatile words between them
        // are replaced, so the settled text reads "w9 w19 ... w399" and nothing volatile is left
        // at the end.
        script.script[index] = {index % 10 == 9 ? RecognitionUpdate::makeFinal(word)
                                                : RecognitionUpdate::makeVolatile(word)};
    }
    return script;
}

struct ThreadedRun {
    std::vector<float> levels;
    std::vector<DictationTranscript> transcripts;
    std::vector<DictationEvent> closing;  // Finished and Failed events, in order
    // Cleared by each event read and set again by a closing one, so it holds at the end only if no
    // event followed the Finished or Failed one.
    bool closedLast = false;
};

// Reads every event, or only `limit` of them before dropping the stream; a source that does not
// end by itself is stopped from the reading strand once every level has come.
asio::awaitable<ThreadedRun> runThreaded(const Dictation& dictation, std::size_t limit) {
    ThreadedRun run;
    auto events = co_await dictation.start(DictationLanguage::english);
    for (std::size_t read = 0; read < limit; ++read) {
        auto event = co_await events.next();
        if (!event) break;
        run.closedLast = false;
        if (const auto* level = std::get_if<DictationEvent::Level>(&event->value)) {
            run.levels.push_back(level->level);
            // The equality holds for one event alone, so stop is asked for once per run. Reading
            // goes on afterwards to collect the transcripts still to come and the closing event.
            if (run.levels.size() == static_cast<std::size_t>(kThreadedChunks)) co_await dictation.stop();
        } else if (const auto* transcript = std::get_if<DictationEvent::Transcript>(&event->value)) {
            run.transcripts.push_back(transcript->transcript);
        } else if (!std::holds_alternative<DictationEvent::Quiet>(event->value)) {
            run.closing.push_back(*event);
            run.closedLast = true;
        }
    }
    co_return run;
}

TEST(DictationThreads, TwoTasksReportIntoOneStreamInTheirOwnOrder) {
    AsyncRuntime runtime(4, 1);
    const auto chunks = alternatingChunks();
    auto source = std::make_shared<ScriptedAudioSource>(chunks, false, false);
    const Dictation dictation(source, std::make_shared<ScriptedRecognizer>(wordPerChunk(), runtime.workers()), nullptr,
                              runtime.workers());
    DictationTranscript expected;
    std::vector<DictationTranscript> expectedTranscripts;
    // Folds the script in index order and keeps a copy after each update, giving 400 running
    // transcripts to compare with the events.
    for (const auto& entry : wordPerChunk().script) {
        for (const auto& update : entry.second) expected.apply(update);
        expectedTranscripts.push_back(expected);
    }
    std::vector<float> expectedLevels;
    for (const auto& chunk : chunks) expectedLevels.push_back(chunk.level());

    // The rounds share one Dictation, so each round after the first also checks that it can start
    // again after finishing.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const auto run = blockOn(asio::make_strand(runtime.workers()),
                                 runThreaded(dictation, std::numeric_limits<std::size_t>::max()));
        // Levels and transcripts are compared separately because how the two tasks interleave
        // differs from run to run.
        EXPECT_EQ(run.levels, expectedLevels);
        EXPECT_EQ(run.transcripts, expectedTranscripts);
        EXPECT_EQ(run.closing, (std::vector<DictationEvent>{{DictationEvent::Finished{expected.settled()}}}));
        EXPECT_TRUE(run.closedLast);
    }
}

TEST(DictationThreads, DroppingTheStreamMidwayCancelsWhileBothTasksRun) {
    AsyncRuntime runtime(4, 1);
    auto source = std::make_shared<ScriptedAudioSource>(alternatingChunks(), false, false);
    const Dictation dictation(source, std::make_shared<ScriptedRecognizer>(wordPerChunk(), runtime.workers()), nullptr,
                              runtime.workers());
    // A full run has at least 800 events, 400 levels and 400 transcripts, so even a limit of 500
    // leaves before the closing event.
    for (std::size_t limit : {1u, 20u, 150u, 500u}) {
        SCOPED_TRACE(limit);
        const auto run = blockOn(asio::make_strand(runtime.workers()), runThreaded(dictation, limit));
        EXPECT_TRUE(run.closing.empty());
        // Waits for the stop to complete before the next limit starts the same Dictation again.
        blockOn(runtime.workers(), dictation.stop());
    }
}

}  // namespace
}  // namespace velmo
