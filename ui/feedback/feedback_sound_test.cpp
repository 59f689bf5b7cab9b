/*
 * Checks the synthesised sounds at three levels: the rendered samples, the bytes of a wave file,
 * and the files in a folder. Python's wave module reads one file back, as a decoder independent of
 * the writer. The folder test works on a real temporary directory.
 */
#include "ui/feedback/feedback_sound.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"

namespace velmo {
namespace {

// Builds the value from the highest byte down, so the bytes 34 00 00 00 give 52. The cast to
// unsigned char stops bytes from 0x80 up from being sign-extended over the others. Four bytes must
// be there from at onwards.
std::uint32_t soundLittleEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

TEST(FeedbackSound, TheArchiveSoundIs706SamplesPeakingAtItsLevel) {
    const auto spec = *FeedbackTokens::spec(FeedbackMoment::archive).sound;
    const auto samples = FeedbackSound::render(spec, 1, FeedbackSound::kSampleRate);
    // render rounds duration times rate up, so 706 means a product above 705 and at most 706; 16
    // ms, for one, gives 705.6.
    ASSERT_EQ(samples.size(), 706u);
    float peak = 0;
    for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    EXPECT_FLOAT_EQ(peak, static_cast<float>(std::pow(10.0, -42.0 / 20)));

    const auto variants = FeedbackSound::variants(FeedbackMoment::archive);
    ASSERT_TRUE(variants);
    // Exact equality holds because each render starts the noise from the same seed and the first
    // variant leaves the pitch as it is.
    EXPECT_EQ((*variants)[0], samples);
    EXPECT_EQ((*variants)[1].size(), 706u);
    EXPECT_EQ((*variants)[2].size(), 706u);
    EXPECT_NE((*variants)[1], samples);
    EXPECT_FALSE(FeedbackSound::variants(FeedbackMoment::read));
    EXPECT_TRUE(FeedbackSound::render(FeedbackSoundSpec{}, 1, 44100).empty());
}

TEST(FeedbackSound, WritesAWaveFileThatPythonReadsBack) {
    // Covers each branch of wavData: in range, at both limits, beyond both, and not a number.
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, 2.0f, -1.0f, -3.0f, NAN};
    const std::string wav = FeedbackSound::wavData(samples, 44100);
    ASSERT_EQ(wav.size(), 44 + 2 * samples.size());
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 60 - 8 = 52.
    EXPECT_EQ(soundLittleEndian(wav, 4), 36 + 2 * samples.size());
    // The byte rate: 44100 samples of 2 bytes each second.
    EXPECT_EQ(soundLittleEndian(wav, 28), 88200u);

    TemporaryDirectory folder;
    // The unnamed stream closes at the end of the statement, so the file is complete before Python
    // opens it.
    std::ofstream(folder.file("s.wav"), std::ios::binary) << wav;
    const auto program = pythonProgram();
    ASSERT_TRUE(program);
    const auto read = runTool(*program,
                              {"-c",
                               "import sys, wave, struct\n"
                               "w = wave.open(sys.argv[1])\n"
                               "n = w.getnframes()\n"
                               "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), n,\n"
                               "      *struct.unpack('<%dh' % n, w.readframes(n)))\n",
                               folder.file("s.wav").string()},
                              "");
    EXPECT_EQ(read.exitStatus, 0);
    EXPECT_EQ(read.output, "1 2 44100 8 0 16383 -16383 32767 32767 -32767 -32767 32767\n");
}

TEST(FeedbackSound, PreparesEveryVariantInAFolderOfTheUsersAlone) {
    TemporaryDirectory root;
    const auto folder = root.path() / "runtime" / "feedback";
    const auto written = prepareFeedbackSounds(folder);
    EXPECT_EQ(written.size(), 12u);  // read, threshold and snap have no sound
    EXPECT_FALSE(written.contains(FeedbackMoment::read));
    ASSERT_EQ(written.at(FeedbackMoment::archive).size(), 3u);
    EXPECT_EQ(written.at(FeedbackMoment::archive)[1].filename(), "archive-1.wav");
    EXPECT_EQ(std::filesystem::file_size(written.at(FeedbackMoment::archive)[0]), 44u + 2 * 706);
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // A link planted where the folder should be is refused, and nothing is written through it.
    const auto planted = root.path() / "planted";
    // The link's target is a real, empty folder, so the refusal comes from the link and not from a
    // broken path.
    std::filesystem::create_directory(root.path() / "elsewhere");
    std::filesystem::create_directory_symlink(root.path() / "elsewhere", planted);
    EXPECT_TRUE(prepareFeedbackSounds(planted).empty());
    EXPECT_TRUE(std::filesystem::is_empty(root.path() / "elsewhere"));
}

}  // namespace
}  // namespace velmo
