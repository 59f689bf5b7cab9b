#include "app/shell/gtk_sound_service.hpp"

#include <gtkmm/mediafile.h>

#include <utility>

namespace velmo {

GtkSoundService::~GtkSoundService() {
    for (Sound& sound : sounds_) sound.started.disconnect();
}

std::optional<std::uint32_t> GtkSoundService::makeSound(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    auto media = Gtk::MediaFile::create_for_filename(file.string());
    if (!media) return std::nullopt;
    sounds_.push_back(Sound{file, media, {}, {}});
    return static_cast<std::uint32_t>(sounds_.size() - 1);
}

void GtkSoundService::play(std::uint32_t sound) {
    if (sound >= sounds_.size()) return;
    Sound& entry = sounds_[sound];
    if (entry.media->get_error()) return;
    // Each play takes a fresh stream. One that was prerolled or sought while paused and played
    // later reaches PulseAudio as late as it waited: its clock ran on while its output stood still.
    auto media = Gtk::MediaFile::create_for_filename(entry.file.string());
    if (!media) return;
    media->set_volume(entry.media->get_volume());
    entry.media->pause();
    entry.media = media;
    if (entry.onStart) watchStart(sound);
    media->play();
}

void GtkSoundService::setVolume(std::uint32_t sound, double volume) {
    if (sound < sounds_.size()) sounds_[sound].media->set_volume(volume);
}

double GtkSoundService::volume(std::uint32_t sound) const {
    return sound < sounds_.size() ? sounds_[sound].media->get_volume() : 1;
}

void GtkSoundService::stop(std::uint32_t sound) {
    // Paused where it is; the next play starts a fresh stream from the beginning.
    if (sound < sounds_.size()) sounds_[sound].media->pause();
}

bool GtkSoundService::isPlaying(std::uint32_t sound) const {
    return sound < sounds_.size() && sounds_[sound].media->get_playing();
}

bool GtkSoundService::canPlay(std::uint32_t sound) const {
    // GTK without a media module makes every file a stream that failed at once ("GTK could not
    // find a media module").
    return sound < sounds_.size() && !sounds_[sound].media->get_error();
}

void GtkSoundService::whenStarted(std::uint32_t sound, std::function<void()> started) {
    if (sound >= sounds_.size() || !started) return;
    sounds_[sound].onStart = std::move(started);
    watchStart(sound);
}

void GtkSoundService::watchStart(std::uint32_t sound) {
    Sound& entry = sounds_[sound];
    entry.started.disconnect();
    entry.started = entry.media->property_timestamp().signal_changed().connect([this, sound] {
        Sound& watched = sounds_[sound];
        if (watched.media->get_timestamp() <= 0) return;
        // Once: the slot is dropped before the call, so the callback may ask for the next one.
        const auto call = std::move(watched.onStart);
        watched.onStart = nullptr;
        watched.started.disconnect();
        if (call) call();
    });
}

const Gtk::MediaStream* GtkSoundService::stream(std::uint32_t sound) const {
    return sound < sounds_.size() ? sounds_[sound].media.get() : nullptr;
}

}  // namespace velmo
