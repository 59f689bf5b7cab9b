#pragma once
// Brings audio into one mono format at one sample rate, the form a speech decoder listens in:
// channels are averaged into one, then libsamplerate converts the rate. One converter is kept for
// the input format last seen and reused while chunks keep that format; its filter state carries
// across chunks, so a stream of chunks converts as one signal.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/audio/pcm_buffer.hpp"

namespace velmo {

// libsamplerate refused a converter or a conversion; what() carries its reason, for the log.
class ResamplerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Resampler {
public:
    struct Format {
        double sampleRate = 0;
        std::size_t channelCount = 0;
        bool operator==(const Format&) const = default;
    };

    // Mono at the target rate, 16 kHz unless given.
    explicit Resampler(double targetRate = 16000);
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;
    ~Resampler();

    [[nodiscard]] Format target() const noexcept { return {targetRate_, 1}; }
    // The input format of the cached converter; none before the first conversion and after a
    // failed one.
    [[nodiscard]] std::optional<Format> cachedFormat() const noexcept;

    // The buffer in the target format: the same buffer, uncopied, when it is in that format
    // already; null when there is nothing to feed (no frames, or a converter still filling its
    // filter). Throws ResamplerError when it cannot convert (no rate, no channels, libsamplerate's
    // refusal).
    [[nodiscard]] std::shared_ptr<const PcmBuffer> convert(const std::shared_ptr<const PcmBuffer>& buffer);
    // At the end of the input: the frames the cached converter still holds back for its filter,
    // null when none; the converter is then dropped.
    [[nodiscard]] std::shared_ptr<const PcmBuffer> drain();

private:
    struct Converter;
    static void prime(Converter& converter);
    [[nodiscard]] std::shared_ptr<const PcmBuffer> run(const float* input, std::size_t frames, bool endOfInput);

    double targetRate_;
    std::unique_ptr<Converter> converter_;
};

}  // namespace velmo
