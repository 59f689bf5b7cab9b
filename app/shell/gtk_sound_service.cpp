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
    if (!hasMediaBackend_) {
        // GTK without a media module fails every stream at once ("GTK could not find a media
        // module"), so one stream tells for all; it goes at once, taking its pipeline with it.
        const auto probe = Gtk::MediaFile::create_for_filename(file.string());
        if (!probe) return std::nullopt;
        hasMediaBackend_ = !probe->get_error();
    }
    sounds_.push_back(Sound{.file = file});
    return static_cast<std::uint32_t>(sounds_.size() - 1);
}

void GtkSoundService::play(std::uint32_t sound) {
    if (sound >= sounds_.size() || !canPlay(sound)) return;
    Sound& entry = sounds_[sound];
    // Each play takes a fresh stream. One that was prerolled or sought while paused and played
    // later reaches PulseAudio as late as it waited: its clock ran on while its output stood still.
    auto media = Gtk::MediaFile::create_for_filename(entry.file.string());
    if (!media) return;
    media->set_volume(entry.volume);
    entry.started.disconnect();
    if (entry.media) entry.media->pause();
    entry.media = media;
    if (entry.onStart) watchStart(sound);
    media->play();
    releaseEnded(sound);
}

void GtkSoundService::releaseEnded(std::uint32_t playing) {
    for (std::uint32_t other = 0; other < sounds_.size(); ++other) {
        Sound& entry = sounds_[other];
        if (other == playing || !entry.media || !entry.media->get_ended()) continue;
        entry.started.disconnect();
        entry.media.reset();
    }
}

void GtkSoundService::setVolume(std::uint32_t sound, double volume) {
    if (sound >= sounds_.size()) return;
    sounds_[sound].volume = volume;
    if (sounds_[sound].media) sounds_[sound].media->set_volume(volume);
}

double GtkSoundService::volume(std::uint32_t sound) const { return sound < sounds_.size() ? sounds_[sound].volume : 1; }

void GtkSoundService::stop(std::uint32_t sound) {
    // Paused where it is; the next play starts a fresh stream from the beginning.
    if (sound < sounds_.size() && sounds_[sound].media) sounds_[sound].media->pause();
}

bool GtkSoundService::isPlaying(std::uint32_t sound) const {
    return sound < sounds_.size() && sounds_[sound].media && sounds_[sound].media->get_playing();
}

bool GtkSoundService::canPlay(std::uint32_t sound) const {
    if (sound >= sounds_.size() || !hasMediaBackend_.value_or(false)) return false;
    // A file the backend could not read fails its stream.
    return !sounds_[sound].media || !sounds_[sound].media->get_error();
}

void GtkSoundService::whenStarted(std::uint32_t sound, std::function<void()> started) {
    if (sound >= sounds_.size() || !started) return;
    sounds_[sound].onStart = std::move(started);
    watchStart(sound);
}

void GtkSoundService::watchStart(std::uint32_t sound) {
    Sound& entry = sounds_[sound];
    entry.started.disconnect();
    if (!entry.media) return;  // the next play watches its stream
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
