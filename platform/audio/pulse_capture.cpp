/*
 * Opens a blocking record stream when constructed and turns each block of interleaved floats into
 * a buffer with one array per channel. The channel count checked at construction sizes every later
 * read.
 */
#include "platform/audio/pulse_capture.hpp"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <utility>
#include <vector>

namespace velmo {

// Being a member built before the constructor's body runs, it frees the stream even when that body
// throws.
struct PulseCapture::Handle {
    pa_simple* stream = nullptr;
    ~Handle() {
        if (stream != nullptr) pa_simple_free(stream);
    }
};

PulseCapture::PulseCapture(const Options& options)
    : handle_(std::make_unique<Handle>()), sampleRate_(options.sampleRate), channelCount_(options.channelCount) {
    // The upper bound has to hold before the count is narrowed to 8 bits, where 257 would turn
    // into 1.
    if (options.sampleRate == 0 || options.channelCount == 0 || options.channelCount > PA_CHANNELS_MAX) {
        throw PulseCaptureError("no usable recording format");
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = options.sampleRate;
    spec.channels = static_cast<std::uint8_t>(options.channelCount);
    // Fragments of a tenth of a second, the block the reader asks for, keep the latency there
    // rather than at the server's default of two seconds.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // At 48,000 Hz mono this is 4,800 frames of 4 bytes, 19,200 bytes.
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(100'000, &spec));
    int error = 0;
    handle_->stream = pa_simple_new(options.server ? options.server->c_str() : nullptr, "Velmo", PA_STREAM_RECORD,
                                    options.device ? options.device->c_str() : nullptr, "Dictation", &spec, nullptr,
                                    &attributes, &error);
    if (handle_->stream == nullptr) throw PulseCaptureError(pa_strerror(error));
}

PulseCapture::~PulseCapture() = default;

std::optional<PcmBuffer> PulseCapture::read(std::size_t frames) {
    std::vector<float> interleaved(frames * channelCount_);
    int error = 0;
    // The length is in bytes, not samples. Success means the whole block was filled, so there is
    // no short count to handle.
    if (pa_simple_read(handle_->stream, interleaved.data(), interleaved.size() * sizeof(float), &error) < 0) {
        return std::nullopt;
    }
    return PcmBuffer::fromInterleaved(std::span<const float>(interleaved.data(), frames * channelCount_), channelCount_,
                                      sampleRate_);
}

}  // namespace velmo
