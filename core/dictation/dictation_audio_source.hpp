#pragma once
#include <asio/awaitable.hpp>

#include "core/dictation/audio_chunk.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

// Where a dictation's audio comes from: the microphone, an audio file or a script.
class DictationAudioSource {
public:
    virtual ~DictationAudioSource() = default;

    // Starting the source records from the microphone, so the user's permission is needed.
    [[nodiscard]] virtual bool usesMicrophone() const = 0;
    // Delivers chunks in recording order on the stream, which ends when the source ends by itself
    // or is stopped. Throws DictationFailure when the source cannot start.
    virtual asio::awaitable<AsyncStream<AudioChunk>> start() = 0;
    // Ends delivery: the stream of the last start finishes, at once or once the reading in
    // progress notices.
    virtual asio::awaitable<void> stop() = 0;
};

}  // namespace velmo
