#include "app/shell/gtk_sound_service.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/mediastream.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/feedback/feedback_sound.hpp"

namespace velmo {
namespace {

// GStreamer plays into ALSA's null device, whatever sound server or card the machine has: the
// test hears the stream end without making a sound.
class NullAudioDevice {
public:
    NullAudioDevice() {
        std::ofstream(folder_.file("asound.conf")) << "pcm.!default { type null }\nctl.!default { type null }\n";
        remember("ALSA_CONFIG_PATH", folder_.file("asound.conf").string());
        remember("PULSE_SERVER", "unix:" + folder_.file("no-server").string());
    }
    ~NullAudioDevice() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                g_setenv(name.c_str(), value->c_str(), TRUE);
            } else {
                g_unsetenv(name.c_str());
            }
        }
    }
    NullAudioDevice(const NullAudioDevice&) = delete;
    NullAudioDevice& operator=(const NullAudioDevice&) = delete;

private:
    void remember(const std::string& name, const std::string& value) {
        const char* old = g_getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        g_setenv(name.c_str(), value.c_str(), TRUE);
    }

    TemporaryDirectory folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(GtkSoundService, PlaysAFeedbackSoundToItsEndThroughTheMediaModule) {
    initGtkForTests();
    NullAudioDevice device;
    TemporaryDirectory folder;
    const auto written = prepareFeedbackSounds(folder.file("sounds"));
    ASSERT_FALSE(written.empty());
    ASSERT_FALSE(written.begin()->second.empty());

    GtkSoundService service;
    const auto sound = service.makeSound(written.begin()->second.front());
    ASSERT_TRUE(sound.has_value());
    service.play(*sound);
    const Gtk::MediaStream* stream = service.stream(*sound);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return stream->get_ended() || stream->get_error(); }));
    const Glib::Error error = stream->get_error();
    EXPECT_FALSE(error) << (error ? error.what() : "");
    EXPECT_TRUE(stream->get_ended());
    EXPECT_GT(stream->get_duration(), 0);
}

// A stream runs a pipeline with threads of its own: a sound holds one from its play until another
// sound plays after its end, and what was set on it before then is kept for its next stream.
TEST(GtkSoundService, ASoundHoldsAStreamOnlyFromItsPlayUntilAnotherPlaysAfterItsEnd) {
    initGtkForTests();
    NullAudioDevice device;
    TemporaryDirectory folder;
    std::vector<std::filesystem::path> files;
    for (const auto& [moment, paths] : prepareFeedbackSounds(folder.file("sounds"))) {
        files.insert(files.end(), paths.begin(), paths.end());
    }
    ASSERT_GE(files.size(), 2u);

    GtkSoundService service;
    std::vector<std::uint32_t> sounds;
    for (const auto& file : files) sounds.push_back(service.makeSound(file).value());
    for (const std::uint32_t sound : sounds) {
        EXPECT_EQ(service.stream(sound), nullptr);
        EXPECT_TRUE(service.canPlay(sound));
    }
    const std::uint32_t first = sounds[0];
    const std::uint32_t second = sounds[1];
    service.setVolume(first, 0.25);
    service.play(first);
    const Gtk::MediaStream* stream = service.stream(first);
    ASSERT_NE(stream, nullptr);
    EXPECT_DOUBLE_EQ(stream->get_volume(), 0.25);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return stream->get_ended() || stream->get_error(); }));
    EXPECT_TRUE(stream->get_ended());
    EXPECT_NE(service.stream(first), nullptr) << "kept until another sound plays";

    service.play(second);
    EXPECT_EQ(service.stream(first), nullptr);
    EXPECT_NE(service.stream(second), nullptr);
    EXPECT_DOUBLE_EQ(service.volume(first), 0.25);
    EXPECT_TRUE(service.canPlay(first));
}

}  // namespace
}  // namespace velmo
