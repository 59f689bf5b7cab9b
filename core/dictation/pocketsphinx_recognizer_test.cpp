/*
 * Runs a PocketsphinxRecognizer over real audio and checks what comes out. Recorded and
 * synthesised speech goes as a file through dictate(), which drives a whole Dictation and collects
 * its events; the finished text is then scored against the known words. The last two tests skip
 * the dictation and feed recognize() by hand, once for a language without a model and once with
 * audio that holds no words. The tests skip when the English model is not installed.
 */
#include "core/dictation/pocketsphinx_recognizer.hpp"

#include <gtest/gtest.h>

#include <asio/strand.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/dictation/audio_file_source.hpp"
#include "core/dictation/dictation.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "core/dictation/speech_sample_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

struct Dictated {
    // Stays empty when the dictation ends without a Finished event.
    std::string text;
    std::vector<DictationTranscript> transcripts;
};

// GoogleTest builds a new fixture for each test, so no test sees another's runtime, folder or
// recogniser.
class PocketsphinxRecognizerTest : public ::testing::Test {
protected:
    // A skip in SetUp() keeps the test body from running, so without the English model the German
    // test is skipped as well.
    void SetUp() override {
        if (!recognizer_->assets().model(DictationLanguage::english)) {
            GTEST_SKIP() << "pocketsphinx-en-us is not installed";
        }
    }

    template <class T>
    T run(asio::awaitable<T> work) {
        // The strand keeps the coroutine's steps from overlapping on the worker threads while the
        // test thread waits for the result.
        return blockOn(asio::make_strand(runtime_.workers()), std::move(work));
    }
    // The file read as fast as it can be through the recogniser; the finished text and every
    // running transcript before it.
    Dictated dictate(const std::filesystem::path& file) {
        auto source = std::make_shared<AudioFileSource>(file, false, runtime_, systemUptime(), systemUptimeSleep());
        const Dictation dictation(source, recognizer_, nullptr, runtime_.workers());
        // The lambda captures by reference and its closure is a temporary. Both stay valid because
        // run() returns only after the coroutine has finished, within this same expression.
        return run([&]() -> asio::awaitable<Dictated> {
            Dictated dictated;
            auto events = co_await dictation.start(DictationLanguage::english);
            while (auto event = co_await events.next()) {
                if (const auto* transcript = std::get_if<DictationEvent::Transcript>(&event->value)) {
                    dictated.transcripts.push_back(transcript->transcript);
                } else if (const auto* finished = std::get_if<DictationEvent::Finished>(&event->value)) {
                    dictated.text = finished->transcript.text();
                } else if (const auto* failed = std::get_if<DictationEvent::Failed>(&event->value)) {
                    // Not fatal: the loop reads on to the end of the stream, and the test then
                    // judges whatever text arrived.
                    ADD_FAILURE() << "the dictation failed: " << static_cast<int>(failed->error);
                }
            }
            co_return dictated;
        }());
    }

    // Declared ahead of recognizer_, whose initialiser uses both the runtime and the folder;
    // members are built in this order.
    AsyncRuntime runtime_{2, 1};
    TemporaryDirectory folder_;
    std::shared_ptr<PocketsphinxRecognizer> recognizer_ = std::make_shared<PocketsphinxRecognizer>(
        SpeechModelAssets({.installed = folder_.path() / "speech"}, runtime_), runtime_);
};

// Every confirmed passage was shown as volatile words first.
void expectVolatileBeforeEachFinal(const std::vector<DictationTranscript>& transcripts) {
    bool sawVolatile = false;
    std::string confirmed;
    int finals = 0;
    for (const auto& transcript : transcripts) {
        // A changed final text marks a new passage. With final/volatile pairs ""/"see", then "see
        // you"/"", the first sets sawVolatile and the second passes and clears it for the next
        // passage.
        if (transcript.final != confirmed) {
            EXPECT_TRUE(sawVolatile) << "final \"" << transcript.final << "\" came without volatile words before it";
            confirmed = transcript.final;
            sawVolatile = false;
            ++finals;
        }
        // Looked at after the final text, so volatile words that arrive together with a new
        // passage count only for the one after it.
        if (!transcript.volatile_.empty()) sawVolatile = true;
    }
    // Without this, a dictation that confirmed nothing would pass.
    EXPECT_GE(finals, 1);
}

TEST_F(PocketsphinxRecognizerTest, HearsTheLibrivoxRecordings) {
    const auto recordings = test::librivoxRecordings();
    if (recordings.empty()) GTEST_SKIP() << "pocketsphinx-testdata is not installed";
    ASSERT_EQ(recordings.size(), 5u);
    run(recognizer_->prepare(DictationLanguage::english));
    double total = 0;
    for (const auto& recording : recordings) {
        SCOPED_TRACE(recording.file.filename().string());
        const auto dictated = dictate(recording.file);
        expectVolatileBeforeEachFinal(dictated.transcripts);
        EXPECT_EQ(dictated.text.find_first_of(".,?!"), std::string::npos);
        const double overlap = test::wordOverlap(dictated.text, recording.transcript);
        std::printf("%s: overlap %.2f, heard \"%s\"\n", recording.file.filename().c_str(), overlap,
                    dictated.text.c_str());
        total += overlap;
    }
    std::printf("average overlap %.2f\n", total / static_cast<double>(recordings.size()));
    // Only the average is judged, so a poorly heard recording can be made up for by the others:
    // five overlaps must add up to 3.0.
    EXPECT_GE(total / static_cast<double>(recordings.size()), 0.6);
}

TEST_F(PocketsphinxRecognizerTest, HearsASentenceSpokenBySpeechSynthesis) {
    const auto speech = folder_.file("speech.wav");
    // The stock model hears synthetic speech unevenly (0.17 to 0.83 of the words by sentence and
    // voice), so sentence, voice and rate are fixed.
    const std::string sentence = "i will send you the report on monday";
    if (!test::speakToFile(sentence, "en-us+f2", 150, speech)) GTEST_SKIP() << "espeak-ng is not installed";
    const auto dictated = dictate(speech);
    const double overlap = test::wordOverlap(dictated.text, sentence);
    std::printf("espeak-ng heard \"%s\": overlap %.2f\n", dictated.text.c_str(), overlap);
    EXPECT_GE(overlap, 0.5);
}

TEST_F(PocketsphinxRecognizerTest, GermanWithoutAModelEndsTheRecognitionAtOnce) {
    EXPECT_EQ(run(recognizer_->modelState(DictationLanguage::german)), DictationModelState::unsupported);
    // The audio never ends: the recognition must not wait for it.
    auto [audio, feed] = AsyncStream<AudioChunk>::make();
    auto updates = recognizer_->recognize(std::move(audio), DictationLanguage::german);
    try {
        (void)run(updates.next());
        // Reached by an update and by a normal end alike; only a thrown failure passes.
        ADD_FAILURE() << "the recognition went on";
    } catch (const DictationFailure& failure) {
        EXPECT_EQ(failure.which(), DictationError::modelUnsupported);
    }
    feed.finish();
}

TEST_F(PocketsphinxRecognizerTest, AudioWithoutSpeechOrBuffersEndsWithoutWords) {
    auto [audio, feed] = AsyncStream<AudioChunk>::make();
    // Three kinds of wordless audio: no buffer, an empty buffer, and 4410 zero samples at 44100
    // per second, which is 0.1 s of silence.
    feed.yield(AudioChunk(nullptr, 0.1, 0.5F));
    feed.yield(AudioChunk(std::make_shared<const PcmBuffer>(), 0.1, 0.0F));
    feed.yield(AudioChunk(std::make_shared<const PcmBuffer>(std::vector<std::vector<float>>{std::vector<float>(4410, 0.0F)},
                                                            44100)));
    feed.finish();
    auto updates = recognizer_->recognize(std::move(audio), DictationLanguage::english);
    const auto update = run(updates.next());
    // The message is evaluated only when the check fails, which is when update holds a value to
    // read.
    EXPECT_FALSE(update) << update->text;
}

}  // namespace
}  // namespace velmo
