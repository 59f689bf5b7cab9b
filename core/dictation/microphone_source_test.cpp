/*
 * Checks MicrophoneSource against a private sound server, recording the monitor of a sink so that
 * no real microphone is needed. The fixture owns the runtime and the server, and run() drives each
 * coroutine to its end from the test thread. Refused starts, chunk sizes, the end of the stream
 * and the replacement of a running recording are tested on their own. The last test sends
 * synthetic speech through the sink, the source and the recogniser and compares the words. Tests
 * that need sound skip themselves when the server did not start.
 */
#include "core/dictation/microphone_source.hpp"

#include <gtest/gtest.h>

#include <asio/strand.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "core/dictation/dictation.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "core/dictation/fixed_microphone_access.hpp"
#include "core/dictation/pocketsphinx_recognizer.hpp"
#include "core/dictation/sound_server_fixture.hpp"
#include "core/dictation/speech_sample_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Linux lists one entry per live thread of the process here, so comparing two counts shows whether
// a recording thread has started or gone.
std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

class MicrophoneSourceTest : public ::testing::Test {
protected:
    // Blocks the test thread until the work is done and rethrows what it threw, which the refusal
    // test relies on. The strand keeps the steps of the coroutine from overlapping on the worker
    // pool.
    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(asio::make_strand(runtime_.workers()), std::move(work));
    }
    PulseCapture::Options fromSink(unsigned rate) const {
        return {.server = server_.address(), .device = test::PrivateSoundServer::monitor(), .sampleRate = rate};
    }

    AsyncRuntime runtime_{2, 1};
    test::PrivateSoundServer server_;
};

// There is no skip here because the expected error is the same whether or not the private server
// is running.
TEST_F(MicrophoneSourceTest, WithoutAServerOrAFormatTheMicrophoneIsUnavailableAndNothingIsKept) {
    const struct {
        const char* name;
        PulseCapture::Options options;
    } cases[] = {
        {"no server", {.server = "unix:/nonexistent/velmo/native"}},
        {"no sample rate", {.server = server_.address(), .sampleRate = 0}},
        {"no channels", {.server = server_.address(), .channelCount = 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MicrophoneSource source(c.options, runtime_);
        EXPECT_TRUE(source.usesMicrophone());
        try {
            (void)run(source.start());
            ADD_FAILURE() << "the start went on";
        } catch (const DictationFailure& failure) {
            EXPECT_EQ(failure.which(), DictationError::microphoneUnavailable);
        }
        EXPECT_FALSE(source.isRecording());
        // The failed start left nothing to stop, so both calls must return without waiting for a
        // recording that never was.
        run(source.stop());
        run(source.stop());
    }
}

TEST_F(MicrophoneSourceTest, RecordsTenthsOfASecondAndEndsAtTheStop) {
    if (!server_.ready()) GTEST_SKIP() << "no private pulseaudio server could be started";
    const struct {
        unsigned rate;
        // A tenth of the rate: 48000 / 10 = 4800 frames and 44100 / 10 = 4410, both lasting
        // exactly 0.1 seconds.
        std::size_t frames;
    } cases[] = {{48000, 4800}, {44100, 4410}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        MicrophoneSource source(fromSink(c.rate), runtime_);
        run(source.stop());  // a stop before any start does nothing
        run([&]() -> asio::awaitable<void> {
            auto stream = co_await source.start();
            EXPECT_TRUE(source.isRecording());
            for (int index = 0; index < 3; ++index) {
                const auto chunk = co_await stream.next();
                if (!chunk) {
                    ADD_FAILURE() << "the recording ended early";
                    co_return;
                }
                EXPECT_EQ(chunk->buffer()->frameCount(), c.frames);
                EXPECT_DOUBLE_EQ(chunk->duration(), 0.1);
            }
            // Chunks queued before the stop may still be delivered, so the loop below drains them.
            // It ends only if the stop really finished the stream; otherwise the test would hang.
            co_await source.stop();
            while (co_await stream.next()) continue;
            EXPECT_FALSE(source.isRecording());
            co_await source.stop();
        }());
    }
}

TEST_F(MicrophoneSourceTest, AStartWhileRecordingStopsTheEarlierRecordingFirst) {
    if (!server_.ready()) GTEST_SKIP() << "no private pulseaudio server could be started";
    MicrophoneSource source(fromSink(16000), runtime_);
    // Taken once the source exists but before it starts, so that the difference later is due to
    // recording alone.
    const auto before = threadCount();
    run([&]() -> asio::awaitable<void> {
        auto first = co_await source.start();
        EXPECT_TRUE(co_await first.next());
        // Counted after a first chunk has arrived, which proves that the recording thread is
        // running.
        const auto recording = threadCount();
        EXPECT_GT(recording, before);
        auto second = co_await source.start();
        // The earlier stream has ended and its thread is gone; only the new recording runs.
        while (co_await first.next()) continue;
        // An equal count means one thread went and one came; a leaked earlier recording would make
        // it higher.
        EXPECT_EQ(threadCount(), recording);
        EXPECT_TRUE(co_await second.next());
        co_await source.stop();
        while (co_await second.next()) continue;
    }());
    EXPECT_EQ(threadCount(), before);
}

TEST_F(MicrophoneSourceTest, SpeechPlayedIntoTheSinkReachesTheRecogniserAsWords) {
    if (!server_.ready()) GTEST_SKIP() << "no private pulseaudio server could be started";
    TemporaryDirectory folder;
    const auto speech = folder.file("speech.wav");
    const std::string sentence = "i will send you the report on monday";
    if (!test::speakToFile(sentence, "en-us+f2", 150, speech)) GTEST_SKIP() << "espeak-ng is not installed";
    auto recognizer = std::make_shared<PocketsphinxRecognizer>(
        SpeechModelAssets({.installed = folder.path() / "speech"}, runtime_), runtime_);
    // The recogniser needs an installed English model; without one the test says nothing about the
    // microphone and is skipped.
    if (run(recognizer->modelState(DictationLanguage::english)) != DictationModelState::installed) {
        GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    }
    run(recognizer->prepare(DictationLanguage::english));
    auto source = std::make_shared<MicrophoneSource>(fromSink(44100), runtime_);
    const Dictation dictation(source, recognizer, std::make_shared<FixedMicrophoneAccess>(MicrophoneStatus::granted, true),
                              runtime_.workers());
    const auto heard = run([&]() -> asio::awaitable<std::string> {
        auto events = co_await dictation.start(DictationLanguage::english);
        // Played from a thread of its own while the dictation listens; the dictation stops once
        // the player has played it all.
        std::thread player([&] {
            (void)runTool("paplay", {"--server=" + server_.address(), std::string("--device=") + test::PrivateSoundServer::kSink,
                               speech.string()},
                    "");
            // Three chunks' worth of time, so that the tail of the sentence can pass through the
            // sink and the recording before the stop cuts it off.
            std::this_thread::sleep_for(300ms);
            // Blocking is possible here because this thread is not one of the workers. The stop is
            // what ends the event stream, and so the loop below.
            blockOn(runtime_.workers(), dictation.stop());
        });
        std::string text;
        while (auto event = co_await events.next()) {
            if (const auto* finished = std::get_if<DictationEvent::Finished>(&event->value)) text = finished->transcript.text();
        }
        // Destroying a std::thread that is still joinable would terminate the process, and the
        // player uses locals of this coroutine by reference.
        player.join();
        co_return text;
    }());
    const double overlap = test::wordOverlap(heard, sentence);
    std::printf("microphone heard \"%s\": overlap %.2f\n", heard.c_str(), overlap);
    // Recognition of a synthetic voice is not word-perfect, so half an overlap is enough where
    // equality would make the test fail at random.
    EXPECT_GE(overlap, 0.5);
}

}  // namespace
}  // namespace velmo
