/*
 * Checks the two ways a scripted source can behave: staying open until stop(), and ending after
 * its last chunk. The levels read back through readLevels() show which chunks a stream delivered
 * and whether it ended.
 */
#include "core/dictation/scripted_audio_source.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

// Returns after `count` levels or at the end of the stream, whichever comes first. A result
// shorter than `count` therefore means that the stream ended.
asio::awaitable<std::vector<float>> readLevels(AsyncStream<AudioChunk>& chunks, int count) {
    std::vector<float> levels;
    while (static_cast<int>(levels.size()) < count) {
        auto chunk = co_await chunks.next();
        if (!chunk) break;
        levels.push_back(chunk->level());
    }
    co_return levels;
}

TEST(ScriptedAudioSource, HandsEveryStartAllChunksAndStopEndsTheLast) {
    ManualMainExecutor main;
    // The level 1.5 is clamped to 1, as -2 is to 0 below.
    ScriptedAudioSource source(3, false, true, 1.5F);
    EXPECT_TRUE(source.usesMicrophone());
    ASSERT_EQ(source.chunks().size(), 3u);
    EXPECT_EQ(source.chunks()[0].level(), 1);
    EXPECT_DOUBLE_EQ(source.chunks()[0].duration(), 0.1);
    EXPECT_EQ(ScriptedAudioSource(1, false, false, -2).chunks()[0].level(), 0);

    auto first = main.run(source.start());
    auto second = main.run(source.start());
    EXPECT_EQ(source.starts(), 2);
    // Asks for exactly the three queued chunks, since a fourth read would wait on a stream still
    // open.
    EXPECT_EQ(main.run(readLevels(first, 3)), std::vector<float>(3, 1.0F));
    EXPECT_EQ(main.run(readLevels(second, 3)), std::vector<float>(3, 1.0F));
    main.run(source.stop());
    EXPECT_FALSE(source.continuation().has_value());
    // The stream of the last start ends.
    EXPECT_TRUE(main.run(readLevels(second, 1)).empty());
}

TEST(ScriptedAudioSource, EndsByItselfAfterTheLastChunkLikeAFile) {
    ManualMainExecutor main;
    ScriptedAudioSource file({AudioChunk(nullptr, 0.2, 0.3F), AudioChunk(nullptr, 0.2, 0.6F)}, true, false);
    EXPECT_FALSE(file.usesMicrophone());
    auto chunks = main.run(file.start());
    // Five are asked for and two come, so the stream ended without stop().
    EXPECT_EQ(main.run(readLevels(chunks, 5)), (std::vector<float>{0.3F, 0.6F}));
}

}  // namespace
}  // namespace velmo
