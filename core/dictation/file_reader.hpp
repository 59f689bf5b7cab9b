#pragma once
// Reads an opened audio file as dictation chunks of a tenth of a second each (the file's rate / 10
// frames), the last holding what is left. The read position advances with every chunk.
#include <optional>

#include "core/dictation/audio_chunk.hpp"
#include "platform/audio/sound_file.hpp"

namespace velmo {

class FileReader {
public:
    explicit FileReader(SoundFile file);

    // The next chunk; nothing at the end of the file or on a read error, which ends the reading
    // as the end of the file does.
    [[nodiscard]] std::optional<AudioChunk> next();

private:
    SoundFile file_;
};

}  // namespace velmo
