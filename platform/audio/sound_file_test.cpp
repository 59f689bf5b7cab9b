/*
 * Writes small files into a temporary folder and reads them back, covering short reads, the end of
 * the file and files that cannot be opened.
 */
#include "platform/audio/sound_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/audio/wave_file_fixture.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

TEST(SoundFile, ReadsBlocksOfFramesToTheEnd) {
    TemporaryDirectory folder;
    const auto path = folder.file("tone.wav");
    // Six interleaved samples in two channels make three frames, so blocks of two give 2, 1 and
    // then 0 frames.
    test::writeWaveFile(path, 8000, 2, {100, -100, 200, -200, 300, -300});
    SoundFile file(path);
    EXPECT_EQ(file.sampleRate(), 8000);
    EXPECT_EQ(file.channelCount(), 2u);
    EXPECT_EQ(file.frameCount(), 3u);

    const auto first = file.read(2);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->frameCount(), 2u);
    // 16-bit samples are scaled by 32,768 into the range from -1 to 1.
    EXPECT_FLOAT_EQ(first->channel(0)[1], 200.0F / 32768);
    EXPECT_FLOAT_EQ(first->channel(1)[1], -200.0F / 32768);
    const auto rest = file.read(2);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->frameCount(), 1u);
    const auto past = file.read(2);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->frameCount(), 0u);
}

TEST(SoundFile, RefusesAMissingFileAndOneThatIsNotAudio) {
    TemporaryDirectory folder;
    // The temporary stream closes at the end of this statement, so the text is written before the
    // file is opened.
    std::ofstream(folder.file("notes.wav")) << "not a sound";
    for (const char* name : {"missing.wav", "notes.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SoundFile{folder.file(name)}, SoundFileError);
    }
}

}  // namespace
}  // namespace velmo
