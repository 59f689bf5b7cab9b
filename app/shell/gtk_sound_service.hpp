#pragma once
#include <glibmm/refptr.h>

#include <vector>

#include "ui/sources/system_sound_player.hpp"

namespace Gtk {
class MediaFile;
class MediaStream;
}

namespace velmo {

// The desktop's sounds through GTK's media files: each wave file becomes one media stream, played
// from its start. Without a media backend or an audio device a stream plays silence. Main thread only.
class GtkSoundService final : public SoundService {
public:
    std::optional<std::uint32_t> makeSound(const std::filesystem::path& file) override;
    void play(std::uint32_t sound) override;

    // The stream a sound plays through; none for a sound this service did not make.
    [[nodiscard]] const Gtk::MediaStream* stream(std::uint32_t sound) const;

private:
    std::vector<Glib::RefPtr<Gtk::MediaFile>> sounds_;
};

}  // namespace velmo
