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
    sounds_.push_back(Sound{media, {}});
    return static_cast<std::uint32_t>(sounds_.size() - 1);
}

void GtkSoundService::play(std::uint32_t sound) {
    if (sound >= sounds_.size()) return;
    const auto& media = sounds_[sound].media;
    if (media->get_error()) return;
    media->pause();
    if (media->is_seekable()) media->seek(0);
    media->play();
}

void GtkSoundService::setVolume(std::uint32_t sound, double volume) {
    if (sound < sounds_.size()) sounds_[sound].media->set_volume(volume);
}

double GtkSoundService::volume(std::uint32_t sound) const {
    return sound < sounds_.size() ? sounds_[sound].media->get_volume() : 1;
}

void GtkSoundService::stop(std::uint32_t sound) {
    if (sound >= sounds_.size()) return;
    const auto& media = sounds_[sound].media;
    media->pause();
    if (media->is_seekable()) media->seek(0);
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
    sounds_[sound].started.disconnect();
    sounds_[sound].started = sounds_[sound].media->property_timestamp().signal_changed().connect(
        [this, sound, started = std::move(started)] {
            if (sounds_[sound].media->get_timestamp() <= 0) return;
            // Once: the slot is dropped before the call, so the callback may ask for the next one.
            const auto call = started;
            sounds_[sound].started.disconnect();
            call();
        });
}

const Gtk::MediaStream* GtkSoundService::stream(std::uint32_t sound) const {
    return sound < sounds_.size() ? sounds_[sound].media.get() : nullptr;
}

}  // namespace velmo
