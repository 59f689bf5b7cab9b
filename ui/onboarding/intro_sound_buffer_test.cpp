/*
 * Exercises the WAV encoding and the measurements of the intro sound's buffer on small hand-made
 * samples, then on the rendered film. The helpers at the top decode fields straight from the
 * encoded bytes, so header and samples are compared with literal numbers and not with the
 * encoder's own arithmetic. Refusals are checked by catching IntroSoundError and comparing both
 * its case and its text. The last test writes the film's sound to disk and compares what outside
 * programs report with the buffer it came from.
 */
#include "ui/onboarding/intro_sound_buffer.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"
#include "ui/onboarding/intro_sound.hpp"
#include "ui/onboarding/intro_sound_error.hpp"

namespace velmo {
namespace {

// Reads four little-endian bytes from the highest down, so 24 00 00 00 (hex) gives 36. The cast to
// unsigned char keeps a byte of 0x80 or more from being sign-extended and filling the upper bits.
std::uint32_t wavWord(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::uint16_t wavHalf(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// The samples follow a 44-byte header, interleaved as left then right, two bytes each. Frame 2 of
// the right channel therefore lies at 44 + 8 + 2 = 54.
std::int16_t wavSample(const std::string& bytes, std::size_t frame, int channel) {
    return static_cast<std::int16_t>(wavHalf(bytes, 44 + 4 * frame + 2 * channel));
}

TEST(IntroSoundBuffer, WavHeaderAndSamples) {
    // The inputs cover the conversion's edges: full scale in both signs, values beyond it that
    // must be held at the limit, a NaN that must become 0, and values whose scaled size is not
    // whole. The fractional sample rate must reach the header truncated, as 44100.
    const IntroSoundBuffer buffer{.sampleRate = 44'100.9,
                                  .left = {1.0f, -1.0f, 0.5f, 0.0f, 2.0f, -3.0f, -0.25f},
                                  .right = {-1.0f, 1.0f, -0.5f, 0.99999f, NAN, 1e-9f, 0.25f},
                                  .unscaledPeak = 1};
    const std::string wav = buffer.wavData();
    const std::size_t m = buffer.left.size();
    ASSERT_EQ(wav.size(), 44 + 4 * m);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out the eight bytes of the tag and of the size itself: seven frames
    // make a file of 72 bytes and a stored size of 64.
    EXPECT_EQ(wavWord(wav, 4), 36 + 4 * m);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wavWord(wav, 16), 16u);
    EXPECT_EQ(wavHalf(wav, 20), 1);  // integer PCM
    EXPECT_EQ(wavHalf(wav, 22), 2);  // stereo
    EXPECT_EQ(wavWord(wav, 24), 44'100u);
    EXPECT_EQ(wavWord(wav, 28), 4 * 44'100u);
    EXPECT_EQ(wavHalf(wav, 32), 4);
    EXPECT_EQ(wavHalf(wav, 34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(wavWord(wav, 40), 4 * m);

    // Samples are multiplied by 32767 and truncated toward zero: 0.5 gives 16383.5 and so 16383,
    // -0.25 gives -8191, and 0.99999 stays one step below full scale at 32766. No input reaches
    // -32768.
    const struct {
        std::int16_t left, right;
    } expected[] = {{32767, -32767}, {-32767, 32767}, {16383, -16383}, {0, 32766}, {32767, 0}, {-32767, 0}, {-8191, 8191}};
    for (std::size_t frame = 0; frame < m; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(wavSample(wav, frame, 0), expected[frame].left);
        EXPECT_EQ(wavSample(wav, frame, 1), expected[frame].right);
    }
    // Without frames the file is still a complete header.
    EXPECT_EQ(IntroSoundBuffer{.sampleRate = 8000}.wavData().size(), 44u);
}

TEST(IntroSoundBuffer, RefusesWhatAWavFileCannotHold) {
    using Case = IntroSoundError::Case;
    // The rate of 1073741824 is 2^30. At four bytes per frame the header's byte rate would be
    // 2^32, one more than its 32-bit field can hold.
    const struct {
        const char* name;
        IntroSoundBuffer buffer;
        Case which;
    } cases[] = {
        {"rate not a number", {.sampleRate = NAN, .left = {0}, .right = {0}}, Case::sampleRateOutOfRange},
        {"negative rate", {.sampleRate = -1, .left = {0}, .right = {0}}, Case::sampleRateOutOfRange},
        {"rate beyond the header", {.sampleRate = 1073741824.0, .left = {0}, .right = {0}}, Case::sampleRateOutOfRange},
        {"short right channel", {.sampleRate = 8000, .left = {0, 0}, .right = {0}}, Case::channelsDiffer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)c.buffer.wavData();
            ADD_FAILURE() << "encoded";
        } catch (const IntroSoundError& error) {
            EXPECT_EQ(error.which(), c.which);
            EXPECT_STREQ(error.what(), IntroSoundError::text(c.which));
        }
    }
}

TEST(IntroSoundBuffer, Measures) {
    // At four frames per second each frame lasts 0.25 s, so the expected values can be worked out
    // by hand. The only loud frame is number 1, at 0.25 s.
    const IntroSoundBuffer buffer{.sampleRate = 4, .left = {0, 3, 0, -0.5f}, .right = {0, 4, 0.25f, 0}};
    EXPECT_DOUBLE_EQ(buffer.duration(), 1);
    EXPECT_EQ(buffer.peak(), 4);
    EXPECT_FLOAT_EQ(buffer.rms(0.25, 0.5), std::sqrt(12.5f));  // frame 1 alone: (9 + 16) over both channels
    // Times outside the buffer are held at its ends: frames 0 to 4, eight samples over both
    // channels.
    EXPECT_FLOAT_EQ(buffer.rms(-3, 100), std::sqrt((9 + 16 + 0.0625f + 0.25f) / 8));
    EXPECT_EQ(buffer.rms(0.3, 0.4), 0);  // both ends on frame 1
    EXPECT_EQ(buffer.firstSound(0), 0.25);
    // Only the right channel's 4 exceeds 3.5, so this fails if the left channel alone is searched.
    EXPECT_EQ(buffer.firstSound(3.5f), 0.25);
    EXPECT_EQ(buffer.firstSound(0.3f), 0.25);
    // The threshold itself does not count as sound; a sample has to be larger.
    EXPECT_FALSE(buffer.firstSound(4));

    const IntroSoundBuffer silence{.sampleRate = 4, .left = {0, 0}, .right = {0, 0}};
    EXPECT_FALSE(silence.firstSound(0));
    EXPECT_EQ(silence.peak(), 0);
    EXPECT_EQ(IntroSoundBuffer{}.peak(), 0);
    // A default buffer has a rate of 0 too, so dividing without a check for frames would give NaN
    // here.
    EXPECT_EQ(IntroSoundBuffer{}.duration(), 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [from, to] : {std::pair{0.75, 0.25}, std::pair{0.5, nan}, std::pair{nan, 0.5}, std::pair{9.0, 12.0}}) {
        // A stretch past the end starts after the last frame, where its end is held.
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        try {
            (void)buffer.rms(from, to);
            ADD_FAILURE() << "measured";
        } catch (const IntroSoundError& error) {
            EXPECT_EQ(error.which(), IntroSoundError::Case::rangeEndsBeforeStart);
            EXPECT_STREQ(error.what(), "The measured stretch of the intro sound ends before it starts.");
        }
    }
}

// Two readers we did not write, Python's wave module and sox, read the film's sound file.
TEST(IntroSoundBuffer, IndependentReadersReadTheFilmsSound) {
    const IntroSoundBuffer sound = IntroSound::render(*IntroSoundCues::film(false, {640, 560}),
                                                      IntroSound::Layers::all, 44'100);
    TemporaryDirectory directory;
    const auto path = directory.file("velmo-intro.wav");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a reader opens it. Binary mode keeps newline bytes in the samples untouched.
    std::ofstream(path, std::ios::binary) << sound.wavData();

    const auto python = pythonProgram();
    ASSERT_TRUE(python);
    const ToolResult read = runTool(*python,
                                    {"-c",
                                     "import sys, wave\n"
                                     "with wave.open(sys.argv[1]) as f:\n"
                                     "    print(f.getnchannels(), f.getframerate(), f.getnframes(), f.getsampwidth())\n",
                                     path.string()},
                                    "");
    EXPECT_EQ(read.exitStatus, 0);
    // Channels, rate, frames and bytes per sample; 13.4 s at 44100 frames per second are 590940
    // frames.
    EXPECT_EQ(read.output, "2 44100 590940 2\n");

    const ToolResult channels = runTool("sox", {"--i", "-c", path.string()}, "");
    ASSERT_NE(channels.exitStatus, 127) << "sox is not installed; scripts/setup installs it";
    EXPECT_EQ(channels.output, "2\n");
    EXPECT_EQ(runTool("sox", {"--i", "-r", path.string()}, "").output, "44100\n");
    EXPECT_EQ(runTool("sox", {"--i", "-s", path.string()}, "").output, "590940\n");

    // sox writes its statistics to standard error; the file's name goes in as an argument, not
    // into the shell's text.
    const ToolResult stat = runTool("sh", {"-c", "sox \"$1\" -n stat 2>&1", "sh", path.string()}, "");
    ASSERT_EQ(stat.exitStatus, 0) << stat.output;
    // Reads the number after a label in sox's report; stod skips the padding and stops at the
    // line's end. The check inside is an EXPECT because ASSERT needs a function that returns void,
    // so a missing label fails the test and yields 0.
    const auto amplitude = [&](const char* label) {
        const auto at = stat.output.find(label);
        EXPECT_NE(at, std::string::npos) << stat.output;
        return at == std::string::npos ? 0.0 : std::stod(stat.output.substr(at + std::strlen(label)));
    };
    // sox names the largest and the most negative sample; ours is the larger of their sizes.
    // sox scales 16-bit samples by 1/32768, ours are scaled by 32767 and truncated.
    const double largest = std::max(amplitude("Maximum amplitude:"), -amplitude("Minimum amplitude:"));
    // Truncation loses less than one 16-bit step and the differing scales less than another, hence
    // two steps. A peak of 0.5 is stored as 16383, which sox reports as about 0.49997.
    EXPECT_NEAR(largest, sound.peak(), 2.0 / 32768);
}

}  // namespace
}  // namespace velmo
