#pragma once
#include <glibmm/refptr.h>
#include <sigc++/connection.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "ui/feedback/system_sound_player.hpp"

namespace Gtk {
class MediaFile;
class MediaStream;
}

namespace velmo {

// The desktop's sounds through GTK's media files: each play of a wave file takes a fresh media
// stream from its start. A stream runs a media pipeline with threads of its own, so a sound holds
// one only from its play until another sound plays after its end: thirty-six sounds made at start
// kept a hundred and forty idle threads. Without an audio device a stream plays silence; without a
// media backend it cannot play at all. Main thread only.
class GtkSoundService final : public SoundService {
public:
    ~GtkSoundService() override;

    std::optional<std::uint32_t> makeSound(const std::filesystem::path& file) override;
    void play(std::uint32_t sound) override;
    void setVolume(std::uint32_t sound, double volume) override;
    [[nodiscard]] double volume(std::uint32_t sound) const override;
    void stop(std::uint32_t sound) override;
    [[nodiscard]] bool isPlaying(std::uint32_t sound) const override;
    [[nodiscard]] bool canPlay(std::uint32_t sound) const override;
    void whenStarted(std::uint32_t sound, std::function<void()> started) override;

    // The stream a sound plays through, replaced by each play; none before its first play, once
    // another sound played after its end, and for a sound this service did not make.
    [[nodiscard]] const Gtk::MediaStream* stream(std::uint32_t sound) const;

private:
    struct Sound {
        std::filesystem::path file;
        double volume = 1;
        Glib::RefPtr<Gtk::MediaFile> media;  // none while the sound is not playing
        std::function<void()> onStart;  // asked for by `whenStarted`, not called yet
        sigc::connection started;
    };
    // Calls the sound's `onStart` at its current stream's first timestamp.
    void watchStart(std::uint32_t sound);
    // Lets go of the streams of the sounds other than `playing` that have played to their end.
    void releaseEnded(std::uint32_t playing);

    std::vector<Sound> sounds_;
    // Whether GTK has a media backend, learnt from the first sound made.
    std::optional<bool> hasMediaBackend_;
};

}  // namespace velmo
