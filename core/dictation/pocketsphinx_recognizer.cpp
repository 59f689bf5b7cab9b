/*
 * Turns a stream of audio chunks into recognition updates with a decoder leased for one
 * recognition. recognize() takes an idle decoder or loads one, resamples each chunk and passes the
 * block to hear(), which decodes it on the blocking pool and yields what changed. Each step is
 * awaited before the next, so blocks reach the decoder in order. When the lease ends, the decoder
 * returns to the idle ones for the next recognition or prepare(). Errors of the decoder and the
 * resampler are logged where they occur, and within a recognition they end the stream as a
 * DictationFailure.
 */
#include "core/dictation/pocketsphinx_recognizer.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/dictation/detail/dictation_logger.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/produced_stream.hpp"
#include "platform/audio/resampler.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

// What the decoder heard after one block of audio.
struct Heard {
    // False means that the utterance is over and the words are final; true means that they may
    // still change with the next block.
    bool inSpeech = false;
    std::string words{};
};

}  // namespace

// The idle decoders, one per model at most; a decoder in use belongs to its recognition alone.
class PocketsphinxRecognizer::Decoders {
public:
    // A decoder taken from the idle ones, given back when the lease ends unless it failed.
    class Lease {
    public:
        Lease(std::shared_ptr<Decoders> owner, PocketsphinxDecoder::Model model,
              std::unique_ptr<PocketsphinxDecoder> decoder)
            : owner_(std::move(owner)), model_(std::move(model)), decoder_(std::move(decoder)) {}
        // Moving empties decoder_, so the destructor of the moved-from lease returns early. The
        // lease moves out of the loading job, and without this the decoder would be given back too
        // soon.
        Lease(Lease&&) noexcept = default;
        Lease(const Lease&) = delete;
        ~Lease() {
            if (!decoder_) return;
            try {
                // A cancelled recognition leaves its utterance open; the next one starts afresh.
                decoder_->endUtterance();
                owner_->giveBack(model_, std::move(decoder_));
            } catch (const PocketsphinxError& error) {
                // When endUtterance throws, the decoder has not been moved yet: decoder_ still
                // owns it and destroys it with the lease.
                detail::dictationLogger().error("A speech decoder is dropped: %{public}s", std::string_view(error.what()));
            }
        }
        PocketsphinxDecoder& decoder() const { return *decoder_; }
        // After a failure the decoder's state is unknown: it is not given back.
        void discard() { decoder_.reset(); }

    private:
        // Keeps the idle decoders alive until the lease ends, even if the recogniser is destroyed
        // first.
        std::shared_ptr<Decoders> owner_;
        PocketsphinxDecoder::Model model_;
        std::unique_ptr<PocketsphinxDecoder> decoder_;
    };

    // An idle decoder of the model, or a newly loaded one; throws PocketsphinxError.
    static std::unique_ptr<PocketsphinxDecoder> take(const std::shared_ptr<Decoders>& self,
                                                     const PocketsphinxDecoder::Model& model) {
        {
            std::lock_guard lock(self->mutex_);
            if (auto found = self->idle_.find(model.acousticModel); found != self->idle_.end()) {
                // The map is keyed by the acoustic model's path alone, so the rest of the model is
                // compared here. A decoder that differs stays idle until giveBack replaces it.
                if (found->second.first == model) {
                    auto decoder = std::move(found->second.second);
                    self->idle_.erase(found);
                    return decoder;
                }
            }
        }
        // Loaded outside the lock, so that a slow load does not hold up other recognitions. Two
        // that start together may therefore each load a decoder of the same model.
        return std::make_unique<PocketsphinxDecoder>(model);
    }

    void giveBack(const PocketsphinxDecoder::Model& model, std::unique_ptr<PocketsphinxDecoder> decoder) {
        std::lock_guard lock(mutex_);
        // Replaces an idle decoder under the same path: when two recognitions of one language end,
        // the later one's decoder stays and the earlier one is destroyed.
        idle_.insert_or_assign(model.acousticModel, std::make_pair(model, std::move(decoder)));
    }

private:
    std::mutex mutex_;
    std::map<std::filesystem::path, std::pair<PocketsphinxDecoder::Model, std::unique_ptr<PocketsphinxDecoder>>>
        idle_;
};

PocketsphinxRecognizer::PocketsphinxRecognizer(SpeechModelAssets assets, AsyncRuntime& runtime)
    : assets_(std::make_shared<const SpeechModelAssets>(std::move(assets))), runtime_(runtime),
      decoders_(std::make_shared<Decoders>()) {}

PocketsphinxRecognizer::~PocketsphinxRecognizer() = default;

asio::awaitable<DictationModelState> PocketsphinxRecognizer::modelState(DictationLanguage language) {
    auto assets = assets_;
    auto read = [assets, language] { return assets->state(language); };
    co_return co_await runtime_.runBlocking(std::move(read));
}

asio::awaitable<void> PocketsphinxRecognizer::installModel(DictationLanguage language, Progress progress) {
    co_await assets_->install(language, std::move(progress));
}

asio::awaitable<void> PocketsphinxRecognizer::prepare(DictationLanguage language) {
    auto load = [assets = assets_, decoders = decoders_, language] {
        const auto model = assets->model(language);
        // A missing model is passed over silently here; recognize() is what reports it, as
        // modelUnsupported.
        if (!model) return;
        try {
            // take() finishes and releases the mutex before giveBack() locks it again. With a
            // matching decoder already idle, this only takes it out and puts it back, without
            // loading.
            decoders->giveBack(*model, Decoders::take(decoders, *model));
        } catch (const PocketsphinxError& error) {
            detail::dictationLogger().error("The %{public}s speech model could not be loaded: %{public}s",
                                  displayName(language), std::string_view(error.what()));
        }
    };
    co_await runtime_.runBlocking(std::move(load));
}

AsyncStream<RecognitionUpdate> PocketsphinxRecognizer::recognize(AsyncStream<AudioChunk> audio,
                                                                  DictationLanguage language) {
    auto chunks = std::make_shared<AsyncStream<AudioChunk>>(std::move(audio));
    // Captures shared pointers and not this, so a running stream does not need the recogniser. The
    // runtime is captured by reference and has to outlive the stream.
    auto recognition = [chunks, language, assets = assets_, decoders = decoders_,
                        &runtime = runtime_](AsyncStream<RecognitionUpdate>::Continuation out) -> asio::awaitable<void> {
        auto loadModel = [assets, decoders, language]() -> std::optional<Decoders::Lease> {
            const auto model = assets->model(language);
            if (!model) throw DictationFailure(DictationError::modelUnsupported);
            try {
                return Decoders::Lease(decoders, *model, Decoders::take(decoders, *model));
            } catch (const PocketsphinxError& error) {
                detail::dictationLogger().error("The %{public}s speech model could not be loaded: %{public}s",
                                      displayName(language), std::string_view(error.what()));
                // An empty result stands for a load that failed and was logged; the caller turns
                // it into recognitionFailed. A missing model has thrown modelUnsupported before
                // this point.
                return std::nullopt;
            }
        };
        auto lease = co_await runtime.runBlocking(std::move(loadModel));
        if (!lease) throw DictationFailure(DictationError::recognitionFailed);
        PocketsphinxDecoder& decoder = lease->decoder();
        Resampler resampler(PocketsphinxDecoder::kSampleRate);
        // True from the first speech of an utterance until its end. It tells the silence after
        // speech, which closes an utterance, from the silence before it, which means nothing yet.
        bool heardSpeech = false;
        // The volatile words last sent, so that a block that changes nothing sends nothing.
        std::string shown;

        // Feeds one block (none at the end) and reports what changed: the words of the utterance
        // while speech goes on, its final words once the decoder hears the silence after it.
        auto hear = [&](std::shared_ptr<const PcmBuffer> block, bool atEnd) -> asio::awaitable<void> {
            // The job works on variables of this coroutine, which stays suspended until the job is
            // done, so they need no lock.
            auto decode = [&decoder, &heardSpeech, block, atEnd]() -> std::optional<Heard> {
                if (block) decoder.process(block->channel(0));
                const bool inSpeech = decoder.inSpeech();
                if (inSpeech) heardSpeech = true;
                // For blocks of silence, speech, speech, silence the results are none, a
                // hypothesis, a hypothesis and the final words. At the end of the audio the
                // utterance is closed even if no speech was heard.
                if (atEnd || (!inSpeech && heardSpeech)) {
                    heardSpeech = false;
                    return Heard{false, decoder.endUtterance()};
                }
                if (inSpeech) return Heard{true, decoder.hypothesis()};
                return std::nullopt;
            };
            std::optional<Heard> heard;
            try {
                heard = co_await runtime.runBlocking(std::move(decode));
            } catch (const PocketsphinxError& error) {
                detail::dictationLogger().error("Speech could not be decoded: %{public}s", std::string_view(error.what()));
                // Must come before the throw: unwinding destroys the lease, which would otherwise
                // return a decoder in an unknown state to the idle ones.
                lease->discard();
                throw DictationFailure(DictationError::recognitionFailed);
            }
            if (!heard) co_return;
            if (!heard->inSpeech) {
                // Cleared for the next utterance, so that one beginning with the same words as the
                // last is shown again.
                shown.clear();
                // Closing an utterance without recognised words, as at the end of a silent
                // recording, yields no update.
                if (!heard->words.empty()) out.yield(RecognitionUpdate::makeFinal(std::move(heard->words)));
            } else if (!heard->words.empty() && heard->words != shown) {
                shown = heard->words;
                out.yield(RecognitionUpdate::makeVolatile(heard->words));
            }
        };

        // One resampler serves the whole recognition, so what it holds back from one chunk can
        // come out with a later one or in the drain. A null buffer is passed only together with
        // atEnd.
        const auto convert = [&resampler](const std::shared_ptr<const PcmBuffer>& buffer, bool atEnd) {
            try {
                return atEnd ? resampler.drain() : resampler.convert(buffer);
            } catch (const ResamplerError& error) {
                detail::dictationLogger().error("Audio could not be converted for speech: %{public}s",
                                      std::string_view(error.what()));
                throw DictationFailure(DictationError::recognitionFailed);
            }
        };
        while (auto chunk = co_await chunks->next()) {
            if (!chunk->buffer()) continue;
            auto block = convert(chunk->buffer(), false);
            // A chunk may give no block yet; the decoder is then left alone until there is audio
            // for it.
            if (block) co_await hear(std::move(block), false);
        }
        // Drained only after the last chunk. hear() is called even when the tail is null, because
        // that call closes the open utterance and delivers its final words.
        auto tail = convert(nullptr, true);
        co_await hear(std::move(tail), true);
    };
    return produceStream<RecognitionUpdate>(runtime_.workers(), std::move(recognition));
}

}  // namespace velmo
