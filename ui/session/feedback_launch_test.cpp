/*
 * Checks what each sound mode lets through, with players that only count and with standard error
 * redirected to a temporary file. `make` builds a feedback that has no settings yet;
 * `Made::settings` then creates them and points the shared switches at them. The switches hold the
 * settings weakly, so a test must keep the returned pointer for as long as it expects them to be
 * found.
 */
#include "ui/session/feedback_launch.hpp"

#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/async/manual_main_executor.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// Standard error is sent to a temporary file while it lives; `text()` reads what was written.
class StandardErrorCapture {
public:
    // The initialisers run before the body, so `saved_` already holds the original standard error
    // when descriptor 2 is pointed at the file.
    StandardErrorCapture() : file_(std::tmpfile()), saved_(::dup(2)) { ::dup2(::fileno(file_), 2); }
    ~StandardErrorCapture() {
        restore();
        std::fclose(file_);
    }
    std::string text() {
        restore();
        std::string out;
        // Descriptor 2 was a duplicate of the file's own and shared its offset, which the writes
        // left at the end; reading has to go back to the start.
        std::rewind(file_);
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) out += static_cast<char>(c);
        return out;
    }

private:
    void restore() {
        // A `saved_` of -1 means standard error is already back, so the destructor does nothing
        // more here after a call to `text()`.
        if (saved_ < 0) return;
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_;
};

class CountingSounds final : public FeedbackSoundPlaying {
public:
    void prepare() override { ++prepared; }
    void play(FeedbackMoment) override { ++played; }
    int prepared = 0;
    int played = 0;
};

class CountingHaptics final : public FeedbackHapticPerforming {
public:
    void perform(HapticPattern) override { ++performed; }
    int performed = 0;
};

struct Made {
    std::shared_ptr<Feedback> feedback;
    std::shared_ptr<FeedbackLaunch::Switches> switches = std::make_shared<FeedbackLaunch::Switches>();
    std::shared_ptr<CountingSounds> live = std::make_shared<CountingSounds>();
    std::shared_ptr<CountingHaptics> haptics = std::make_shared<CountingHaptics>();
    std::shared_ptr<ManualMainExecutor> main = std::make_shared<ManualMainExecutor>();

    // The settings the switches read from now on, starting from `device`.
    std::shared_ptr<SettingsModel> settings(DeviceSettings device = {}) {
        auto made = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(std::move(device)),
                                         .main = main->executor()});
        // The feedback's callbacks share this `switches` object, so settings assigned after
        // `makeFeedback` are seen at the next play.
        switches->settings = made;
        return made;
    }
};

Made make(LaunchOptions::SoundMode mode) {
    Made made;
    LaunchOptions options;
    options.sound = mode;
    made.feedback = FeedbackLaunch::makeFeedback(
        options, made.switches,
        {[live = made.live] { return live; }, [] { return FeedbackInput::pointer; }, made.haptics});
    return made;
}

TEST(FeedbackLaunch, LogModeWritesEverySoundEvenWithSoundsOffButHapticsFollowTheSwitch) {
    Made made = make(LaunchOptions::SoundMode::log);
    const auto settings = made.settings(DeviceSettings{.playsSounds = false, .playsHaptics = false});
    StandardErrorCapture capture;
    made.feedback->play(FeedbackMoment::archive);
    made.feedback->play(FeedbackMoment::read);  // a silent moment
    made.feedback->play(FeedbackMoment::inboxEmpty);
    EXPECT_EQ(capture.text(), "feedback sound archive\nfeedback sound inboxEmpty\n");
    EXPECT_EQ(made.haptics->performed, 0);
    EXPECT_EQ(made.live->played, 0);
}

TEST(FeedbackLaunch, SilentModeWritesAndPlaysNothing) {
    Made made = make(LaunchOptions::SoundMode::silent);
    const auto settings = made.settings();
    StandardErrorCapture capture;
    made.feedback->play(FeedbackMoment::archive);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(made.live->played, 0);
    // Only the sound is silenced: with the default device settings, the archive moment still
    // performs its haptic.
    EXPECT_EQ(made.haptics->performed, 1);
}

TEST(FeedbackLaunch, LiveModePlaysOnlyOnceTheSettingsExistAndFollowsThemAtEachPlay) {
    Made made = make(LaunchOptions::SoundMode::live);
    made.feedback->play(FeedbackMoment::archive);
    made.feedback->prepare();
    // The counts never go below zero, so a sum of 0 means that each is 0: without settings,
    // `prepare` must not reach the player either.
    EXPECT_EQ(made.live->played + made.live->prepared + made.haptics->performed, 0);

    const auto settings = made.settings();
    made.feedback->play(FeedbackMoment::archive);
    EXPECT_EQ(made.live->played, 1);
    settings->device().edit([](DeviceSettings& device) { device.playsSounds = false; });
    made.feedback->play(FeedbackMoment::archive);
    EXPECT_EQ(made.live->played, 1);
    // One haptic for each of the two plays since the settings exist: switching sounds off leaves
    // haptics on.
    EXPECT_EQ(made.haptics->performed, 2);
}

}  // namespace
}  // namespace velmo
