#include "app/onboarding/intro_sound_player.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "app/shell/gtk_sound_service.hpp"
#include "core/dictation/sound_server_fixture.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/feedback/system_sound_player.hpp"

namespace velmo {
namespace {

using PlayerClock = std::chrono::steady_clock;

// Cues whose landing comes at once, so the first tenth of a second is already loud.
IntroSoundCues earlyCues() {
    return IntroSoundCues{.swellStart = 0, .impact = 0.05, .ticks = {0.2, 0.3}, .keys = {}, .handOver = 0.6, .duration = 2.5};
}

struct PlayerFixture {
    explicit PlayerFixture(std::shared_ptr<SoundService> sounds) : service(std::move(sounds)) {
        initGtkForTests();
        player = std::make_shared<IntroSoundPlayer>(folder.path(), service, main.io.get_executor(), pool.get_executor());
    }
    ~PlayerFixture() {
        player.reset();
        pool.join();
    }
    bool load(const IntroSoundCues& cues = earlyCues()) {
        std::optional<bool> loaded;
        player->load(cues, [&](bool has) { loaded = has; });
        return iterateMainLoopUntil([&] { return loaded.has_value(); }) && *loaded;
    }
    // Runs the main loop for `seconds`.
    static void wait(double seconds) {
        const auto until = PlayerClock::now() + std::chrono::duration_cast<PlayerClock::duration>(std::chrono::duration<double>(seconds));
        iterateMainLoopUntil([&] { return PlayerClock::now() >= until; });
    }

    TemporaryDirectory folder;
    PolledIoContext main;
    asio::thread_pool pool{1};
    std::shared_ptr<SoundService> service;
    std::shared_ptr<IntroSoundPlayer> player;
};

TEST(IntroSoundPlayer, AStartBeforeAnyLoadAnswersNoneAndPlaysNothing) {
    auto sounds = std::make_shared<RecordingSoundService>();
    PlayerFixture fixture(sounds);
    EXPECT_EQ(fixture.player->start(false), std::nullopt);
    PlayerFixture::wait(0.15);
    EXPECT_TRUE(sounds->played().empty());
    EXPECT_FALSE(fixture.player->isRunning());
}

TEST(IntroSoundPlayer, LoadingWritesAPrivateWaveFileAndMakesOneSound) {
    auto sounds = std::make_shared<RecordingSoundService>();
    PlayerFixture fixture(sounds);
    ASSERT_TRUE(fixture.load());
    ASSERT_EQ(sounds->made().size(), 1u);
    const std::filesystem::path file = sounds->made().front();
    EXPECT_EQ(file, fixture.folder.path() / IntroSoundPlayer::fileName);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string header(4, '\0');
    std::ifstream(file, std::ios::binary).read(header.data(), 4);
    EXPECT_EQ(header, "RIFF");
}

TEST(IntroSoundPlayer, AMutedStartPlaysSilentlyUntilAFadeMakesItAudible) {
    auto sounds = std::make_shared<RecordingSoundService>();
    PlayerFixture fixture(sounds);
    ASSERT_TRUE(fixture.load());
    const std::optional<double> lead = fixture.player->start(true);
    ASSERT_TRUE(lead.has_value());
    EXPECT_GE(*lead, IntroSoundPlayer::scheduleDelay);
    EXPECT_DOUBLE_EQ(fixture.player->volume(), 0);
    // Told to play after the scheduling delay, not at once.
    EXPECT_TRUE(sounds->played().empty());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !sounds->played().empty(); }));
    EXPECT_TRUE(fixture.player->isRunning());

    fixture.player->fade(0.8, false);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !fixture.player->isFading(); }));
    EXPECT_DOUBLE_EQ(fixture.player->volume(), 0.8);
    // Audible from where it is: the stream was not started again.
    EXPECT_EQ(sounds->played().size(), 1u);
    EXPECT_TRUE(fixture.player->isRunning());
    const std::vector<double> volumes = sounds->volumes();
    ASSERT_EQ(volumes.size(), 1u + IntroSoundPlayer::fadeSteps);
    for (std::size_t step = 1; step < volumes.size(); ++step) EXPECT_GT(volumes[step], volumes[step - 1]);
    // Easing out: the first step moves furthest.
    EXPECT_GT(volumes[1] - volumes[0], volumes[12] - volumes[11]);
}

TEST(IntroSoundPlayer, ASecondFadeStartsFromTheVolumeTheFirstReached) {
    auto sounds = std::make_shared<RecordingSoundService>();
    PlayerFixture fixture(sounds);
    ASSERT_TRUE(fixture.load());
    ASSERT_TRUE(fixture.player->start(true).has_value());
    fixture.player->fade(0.8, false);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return sounds->volumes().size() >= 4; }));
    const double reached = fixture.player->volume();
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 0.8);
    fixture.player->fade(0, false);
    const std::size_t before = sounds->volumes().size();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !fixture.player->isFading(); }));
    const std::vector<double> volumes = sounds->volumes();
    ASSERT_EQ(volumes.size(), before + IntroSoundPlayer::fadeSteps);
    // Every step of the second fade lies between where the first stopped and the new target.
    for (std::size_t step = before; step < volumes.size(); ++step) {
        EXPECT_LT(volumes[step], reached);
        EXPECT_GE(volumes[step], 0);
    }
    EXPECT_DOUBLE_EQ(volumes.back(), 0);
    EXPECT_TRUE(fixture.player->isRunning());
}

TEST(IntroSoundPlayer, AFadeWithStopEndsStoppedAfterItsTwelveSteps) {
    auto sounds = std::make_shared<RecordingSoundService>();
    PlayerFixture fixture(sounds);
    ASSERT_TRUE(fixture.load());
    ASSERT_TRUE(fixture.player->start(false).has_value());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !sounds->played().empty(); }));
    const auto began = PlayerClock::now();
    fixture.player->fade(0, true);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !fixture.player->isRunning(); }));
    EXPECT_GE(PlayerClock::now() - began, std::chrono::milliseconds(12 * 15));
    EXPECT_EQ(sounds->volumes().size(), 1u + IntroSoundPlayer::fadeSteps);
    const std::uint32_t sound = 1;
    EXPECT_FALSE(sounds->isPlaying(sound));
    // A later start plays the same sound again from its beginning.
    ASSERT_TRUE(fixture.player->start(false).has_value());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return sounds->played().size() == 2; }));
    EXPECT_EQ(sounds->made().size(), 1u);
}

TEST(IntroSoundPlayer, ASoundThatCanNeverBeHeardStartsNothing) {
    auto sounds = std::make_shared<RecordingSoundService>();
    sounds->setUnplayable(true);
    PlayerFixture fixture(sounds);
    ASSERT_TRUE(fixture.load());
    EXPECT_EQ(fixture.player->start(false), std::nullopt);
    EXPECT_FALSE(fixture.player->isRunning());
}

// Points the media module's sound output at a server for the scope, as the desktop's session
// would; the sink reads it when a stream first plays.
class SoundServerAddress {
public:
    explicit SoundServerAddress(const std::string& address) {
        if (const char* old = g_getenv("PULSE_SERVER")) saved_ = old;
        g_setenv("PULSE_SERVER", address.c_str(), TRUE);
    }
    ~SoundServerAddress() {
        if (saved_) {
            g_setenv("PULSE_SERVER", saved_->c_str(), TRUE);
        } else {
            g_unsetenv("PULSE_SERVER");
        }
    }
    SoundServerAddress(const SoundServerAddress&) = delete;
    SoundServerAddress& operator=(const SoundServerAddress&) = delete;

private:
    std::optional<std::string> saved_;
};

// The loudest sample of [from, to) of a recording.
int peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int loudest = 0;
    for (std::size_t at = from; at < std::min(to, samples.size()); ++at) loudest = std::max(loudest, std::abs(int(samples[at])));
    return loudest;
}

// Under a private sound server whose null sink is recorded: the sound is heard soon after each
// start, including a start of a sound that waited loaded and one after a stop, and the sink is
// silent after each stop.
TEST(IntroSoundPlayer, TheSoundServerHearsTheSoundSoonAfterStartAndSilenceAfterTheStop) {
    test::PrivateSoundServer server;
    if (!server.ready()) GTEST_SKIP() << "no PulseAudio server could be started";
    SoundServerAddress address(server.address());
    auto sounds = std::make_shared<GtkSoundService>();
    PlayerFixture fixture(sounds);
    ASSERT_TRUE(fixture.load());
    const std::uint32_t sound = 0;
    if (!sounds->canPlay(sound)) GTEST_SKIP() << "GTK has no media module here";

    test::MonitorRecording recording(server, fixture.folder.file("sink.raw"));
    ASSERT_TRUE(recording.waitUntilRecording());
    struct Run {
        std::size_t started;
        std::size_t stopped;
    };
    std::vector<Run> runs;
    for (int run = 0; run < 2; ++run) {
        // Loaded, or stopped, a while before the start.
        PlayerFixture::wait(0.6);
        const std::size_t started = recording.frames();
        ASSERT_TRUE(fixture.player->start(false).has_value());
        PlayerFixture::wait(1.0);
        fixture.player->fade(0, true);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !fixture.player->isRunning(); }));
        runs.push_back({started, recording.frames()});
        // A stopped stream stays silent at the playing volume too.
        sounds->setVolume(sound, IntroSoundPlayer::playingVolume);
    }
    PlayerFixture::wait(0.6);
    const std::vector<std::int16_t> samples = recording.stop();

    constexpr std::size_t rate = test::MonitorRecording::kRate;
    // The recorder writes a fragment behind the sink: what was played just before a stop can
    // land a little after the stop's place in the file.
    constexpr std::size_t settled = rate / 10;
    ASSERT_GE(samples.size(), runs.back().stopped + rate / 2);
    std::size_t quietFrom = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::Message() << "the start at " << double(run.started) / rate << " s");
        EXPECT_EQ(peak(samples, quietFrom, run.started), 0);
        const auto heard = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(run.started), samples.end(),
                                        [](std::int16_t sample) { return std::abs(int(sample)) > 1000; });
        ASSERT_NE(heard, samples.end());
        EXPECT_LE(static_cast<std::size_t>(heard - samples.begin()) - run.started, rate / 2);
        quietFrom = run.stopped + settled;
    }
    EXPECT_EQ(peak(samples, quietFrom, samples.size()), 0);
}

TEST(IntroSoundPlayerDeathTest, WithoutAMediaModuleTheFilmRunsSilent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // GTK's stand-in for a missing media module; the test program is run afresh, where GTK
    // has not chosen its module yet.
    g_setenv("GTK_MEDIA", "none", TRUE);
    EXPECT_EXIT(
        {
            PlayerFixture fixture(std::make_shared<GtkSoundService>());
            const bool loaded = fixture.load();
            const bool silent = !fixture.player->start(false).has_value() && !fixture.player->isRunning();
            std::_Exit(loaded && silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    g_unsetenv("GTK_MEDIA");
}

}  // namespace
}  // namespace velmo
