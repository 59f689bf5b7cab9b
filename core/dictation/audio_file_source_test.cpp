#include "core/dictation/audio_file_source.hpp"

#include <gtest/gtest.h>

#include <asio/strand.hpp>

#include <chrono>
#include <fstream>
#include <mutex>
#include <vector>

#include "core/dictation/dictation_failure.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/jumping_clock.hpp"
#include "platform/audio/wave_file_fixture.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

asio::awaitable<std::vector<AudioChunk>> readAll(AsyncStream<AudioChunk>& stream) {
    std::vector<AudioChunk> chunks;
    while (auto chunk = co_await stream.next()) chunks.push_back(std::move(*chunk));
    co_return chunks;
}

// Sleeps until the sleeping coroutine is cancelled, so a paced reading stops after its first chunk.
asio::awaitable<void> sleepUntilCancelled(Duration) { co_await systemSleep()(24h); }

class AudioFileSourceTest : public ::testing::Test {
protected:
    AudioFileSourceTest() { test::writeToneFile(tone_, 44100, 1, 103'635); }  // 2.35 s

    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(asio::make_strand(runtime_.workers()), std::move(work));
    }
    std::vector<AudioChunk> readWhole(AudioFileSource& source) {
        return run([&]() -> asio::awaitable<std::vector<AudioChunk>> {
            auto stream = co_await source.start();
            co_return co_await readAll(stream);
        }());
    }

    AsyncRuntime runtime_{2, 1};
    TemporaryDirectory folder_;
    const std::filesystem::path tone_ = folder_.file("tone.wav");
};

TEST_F(AudioFileSourceTest, ReadsTenthsOfASecondAndTheRestAsTheLastChunk) {
    JumpingClock clock;
    AudioFileSource source(tone_, false, runtime_, clock.uptime(), clock.sleep());
    EXPECT_FALSE(source.usesMicrophone());
    const auto chunks = readWhole(source);
    ASSERT_EQ(chunks.size(), 24u);
    for (std::size_t index = 0; index < 23; ++index) {
        ASSERT_EQ(chunks[index].buffer()->frameCount(), 4410u);
        EXPECT_DOUBLE_EQ(chunks[index].duration(), 0.1);
    }
    EXPECT_EQ(chunks[23].buffer()->frameCount(), 2205u);
    EXPECT_DOUBLE_EQ(chunks[23].duration(), 0.05);
    EXPECT_GT(chunks[0].level(), 0.8F);
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST_F(AudioFileSourceTest, PacesEachChunkAtItsDeadlineUnmovedByALateWakeUpBeforeIt) {
    JumpingClock clock;
    std::mutex mutex;
    std::vector<Duration> yieldedAt;
    // The reading sleeps right after each chunk, so the clock then reads the chunk's time. The
    // fifth sleep wakes 50 ms late.
    Sleep sleep = [&, jump = clock.sleep()](Duration duration) -> asio::awaitable<void> {
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex);
            index = yieldedAt.size();
            yieldedAt.push_back(clock.now());
        }
        const Duration slept = index == 4 ? duration + 50ms : duration;
        co_await jump(slept);
    };
    AudioFileSource source(tone_, true, runtime_, clock.uptime(), sleep);
    ASSERT_EQ(readWhole(source).size(), 24u);
    std::lock_guard lock(mutex);
    ASSERT_EQ(yieldedAt.size(), 24u);
    for (std::size_t index = 0; index < yieldedAt.size(); ++index) {
        SCOPED_TRACE(index);
        const auto expected = index == 5 ? 550ms : std::chrono::milliseconds(100 * index);
        EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(yieldedAt[index]), expected);
    }
}

TEST_F(AudioFileSourceTest, AStopMidFileEndsTheStreamAtOnce) {
    AudioFileSource source(tone_, true, runtime_, systemUptime(), sleepUntilCancelled);
    const auto chunks = run([&]() -> asio::awaitable<std::vector<AudioChunk>> {
        auto stream = co_await source.start();
        std::vector<AudioChunk> read;
        read.push_back(*co_await stream.next());
        co_await source.stop();
        auto rest = co_await readAll(stream);
        read.insert(read.end(), rest.begin(), rest.end());
        co_return read;
    }());
    EXPECT_EQ(chunks.size(), 1u);
    run(source.stop());  // stopping again does nothing
}

TEST_F(AudioFileSourceTest, ASecondStartEndsTheFirstReading) {
    AudioFileSource source(tone_, true, runtime_, systemUptime(), sleepUntilCancelled);
    run([&]() -> asio::awaitable<void> {
        auto first = co_await source.start();
        EXPECT_TRUE(co_await first.next());
        auto second = co_await source.start();
        EXPECT_TRUE((co_await readAll(first)).empty());
        const auto chunk = co_await second.next();
        EXPECT_TRUE(chunk && chunk->buffer()->frameCount() == 4410u);
        co_await source.stop();
        EXPECT_TRUE((co_await readAll(second)).empty());
    }());
}

TEST_F(AudioFileSourceTest, AMissingOrNonAudioFileIsUnreadableAndEndsAnEarlierReading) {
    std::ofstream(folder_.file("notes.wav")) << "RIFF but not really";
    for (const char* name : {"missing.wav", "notes.wav"}) {
        SCOPED_TRACE(name);
        AudioFileSource source(folder_.file(name), false, runtime_, systemUptime(), systemUptimeSleep());
        try {
            run(source.start());
            ADD_FAILURE() << "the start went on";
        } catch (const DictationFailure& failure) {
            EXPECT_EQ(failure.which(), DictationError::audioFileUnreadable);
        }
    }

    AudioFileSource source(tone_, true, runtime_, systemUptime(), sleepUntilCancelled);
    run([&]() -> asio::awaitable<void> {
        auto first = co_await source.start();
        EXPECT_TRUE(co_await first.next());
        std::filesystem::remove(tone_);
        bool unreadable = false;
        try {
            (void)co_await source.start();
        } catch (const DictationFailure& failure) {
            unreadable = failure.which() == DictationError::audioFileUnreadable;
        }
        EXPECT_TRUE(unreadable);
        EXPECT_TRUE((co_await readAll(first)).empty());
    }());
}

}  // namespace
}  // namespace velmo
