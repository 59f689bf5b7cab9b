#include "app/shell/gtk_sound_service.hpp"

#include <gtkmm/mediafile.h>

namespace velmo {

std::optional<std::uint32_t> GtkSoundService::makeSound(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    auto media = Gtk::MediaFile::create_for_filename(file.string());
    if (!media) return std::nullopt;
    sounds_.push_back(media);
    return static_cast<std::uint32_t>(sounds_.size() - 1);
}

void GtkSoundService::play(std::uint32_t sound) {
    if (sound >= sounds_.size()) return;
    const auto& media = sounds_[sound];
    if (media->get_error()) return;
    media->pause();
    if (media->is_seekable()) media->seek(0);
    media->play();
}

const Gtk::MediaStream* GtkSoundService::stream(std::uint32_t sound) const {
    return sound < sounds_.size() ? sounds_[sound].get() : nullptr;
}

}  // namespace velmo
