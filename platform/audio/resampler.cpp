#include "platform/audio/resampler.hpp"

#include <samplerate.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace velmo {
namespace {

// Sinc filtering keeps what a speech decoder hears free of the aliasing a linear step leaves,
// at a fraction of the decoder's own cost.
constexpr int kConverterType = SRC_SINC_FASTEST;

std::vector<float> mono(const PcmBuffer& buffer) {
    if (buffer.channelCount() == 1) {
        const auto samples = buffer.channel(0);
        return {samples.begin(), samples.end()};
    }
    std::vector<float> mixed(buffer.frameCount(), 0.0F);
    const float share = 1.0F / static_cast<float>(buffer.channelCount());
    for (std::size_t channel = 0; channel < buffer.channelCount(); ++channel) {
        const auto samples = buffer.channel(channel);
        for (std::size_t frame = 0; frame < mixed.size(); ++frame) mixed[frame] += samples[frame] * share;
    }
    return mixed;
}

// Input frames a converter may take before its first output: far past any filter's length.
constexpr int kMostPrimingFrames = 8192;

}  // namespace

struct Resampler::Converter {
    Format input;
    double ratio = 1;
    SRC_STATE* state = nullptr;  // none where only the channels change
    ~Converter() {
        if (state != nullptr) src_delete(state);
    }
};

// The filter holds back its output until it has seen the input past each output frame. Silence
// fed ahead, until the first output frame comes out, fills it, so that every chunk from then on
// gives its own length in output frames (within one) and the audio comes out a filter's delay
// later, as a converter without priming gives it.
void Resampler::prime(Converter& converter) {
    const float silence = 0;
    float output[8];
    for (int fed = 0; fed < kMostPrimingFrames; ++fed) {
        SRC_DATA data{};
        data.data_in = &silence;
        data.input_frames = 1;
        data.data_out = output;
        data.output_frames = 8;
        data.src_ratio = converter.ratio;
        if (const int error = src_process(converter.state, &data); error != 0) throw ResamplerError(src_strerror(error));
        if (data.output_frames_gen > 0) return;
    }
}

Resampler::Resampler(double targetRate) : targetRate_(targetRate) {}
Resampler::~Resampler() = default;

std::optional<Resampler::Format> Resampler::cachedFormat() const noexcept {
    if (!converter_) return std::nullopt;
    return converter_->input;
}

std::shared_ptr<const PcmBuffer> Resampler::convert(const std::shared_ptr<const PcmBuffer>& buffer) {
    if (!buffer || buffer->frameCount() == 0) return nullptr;
    const Format format{buffer->sampleRate(), buffer->channelCount()};
    if (format == target()) return buffer;
    if (!converter_ || converter_->input != format) {
        converter_.reset();
        if (!(format.sampleRate > 0) || format.channelCount == 0) {
            throw ResamplerError("the audio has no sample rate or no channels");
        }
        auto made = std::make_unique<Converter>();
        made->input = format;
        made->ratio = targetRate_ / format.sampleRate;
        if (format.sampleRate != targetRate_) {
            if (src_is_valid_ratio(made->ratio) == 0) throw ResamplerError("the rates are too far apart");
            int error = 0;
            made->state = src_new(kConverterType, 1, &error);
            if (made->state == nullptr) throw ResamplerError(src_strerror(error));
            prime(*made);
        }
        converter_ = std::move(made);
    }
    const auto samples = mono(*buffer);
    if (converter_->state == nullptr) {
        return std::make_shared<const PcmBuffer>(std::vector<std::vector<float>>{samples}, targetRate_);
    }
    return run(samples.data(), samples.size(), false);
}

std::shared_ptr<const PcmBuffer> Resampler::drain() {
    if (!converter_ || converter_->state == nullptr) {
        converter_.reset();
        return nullptr;
    }
    auto tail = run(nullptr, 0, true);
    converter_.reset();
    return tail;
}

std::shared_ptr<const PcmBuffer> Resampler::run(const float* input, std::size_t frames, bool endOfInput) {
    // The converter may also give back frames it held for its filter; a drain's tail is at most
    // the filter's length.
    const double wanted = std::ceil(static_cast<double>(frames) * converter_->ratio) + 1;
    const std::size_t capacity = static_cast<std::size_t>(wanted) + (endOfInput ? 4096 : 256);
    if (frames > static_cast<std::size_t>(std::numeric_limits<long>::max())) {
        converter_.reset();
        throw ResamplerError("too many frames in one buffer");
    }
    std::vector<float> output;
    std::size_t used = 0;
    std::size_t made = 0;
    // A drain may take several calls before libsamplerate has given back its whole tail.
    do {
        output.resize(made + capacity);
        SRC_DATA data{};
        data.data_in = input == nullptr ? nullptr : input + used;
        data.input_frames = static_cast<long>(frames - used);
        data.data_out = output.data() + made;
        data.output_frames = static_cast<long>(capacity);
        data.end_of_input = endOfInput ? 1 : 0;
        data.src_ratio = converter_->ratio;
        if (const int error = src_process(converter_->state, &data); error != 0) {
            converter_.reset();
            throw ResamplerError(src_strerror(error));
        }
        used += static_cast<std::size_t>(data.input_frames_used);
        made += static_cast<std::size_t>(data.output_frames_gen);
        if (data.output_frames_gen == 0 && used >= frames) break;
    } while (true);
    if (made == 0) return nullptr;
    output.resize(made);
    return std::make_shared<const PcmBuffer>(std::vector<std::vector<float>>{std::move(output)}, targetRate_);
}

}  // namespace velmo
