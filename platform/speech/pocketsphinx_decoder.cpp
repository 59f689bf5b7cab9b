/*
 * Wraps a pocketsphinx decoder: the constructor loads the model, process() turns float samples
 * into 16-bit audio and feeds them in, and the words come back through plainWords(). inUtterance_
 * mirrors whether the library has an utterance open, so a repeated startUtterance() or an early
 * endUtterance() does nothing. The library's log is routed before the model loads, so that
 * warnings from loading are caught too.
 */
#include "platform/speech/pocketsphinx_decoder.hpp"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger& speechLog() {
    static const Logger logger("velmo", "speech");
    return logger;
}

// pocketsphinx writes every step of loading to stderr; only its warnings and errors reach the log.
void forwardLogLine(void*, err_lvl_t level, const char* format, ...) {
    if (level != ERR_WARN && level != ERR_ERROR && level != ERR_FATAL) return;
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    // A message longer than 511 characters is cut there; the line is terminated either way.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    speechLog().error("pocketsphinx: %{public}s", text);
}

void routeLogOnce() {
    static std::once_flag routed;
    // Runs once per process, however many decoders are built; a second constructor waits until it
    // is done.
    std::call_once(routed, [] {
        err_set_callback(forwardLogLine, nullptr);
        // Its settings table is printed straight to the log file, past the callback.
        err_set_logfp(nullptr);
    });
}

// pocketsphinx marks fillers and pronunciation variants ("<sil>", "[NOISE]", "read(2)"); the
// words shown drop the fillers and the variant numbers.
std::string plainWords(const char* hypothesis) {
    if (hypothesis == nullptr) return {};
    std::string words;
    std::string_view rest(hypothesis);
    while (!rest.empty()) {
        const auto start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        // The last word has no space after it, so its end is capped at the text's length. "<sil>
        // read(2) [NOISE] the" comes out as "read the".
        const auto end = std::min(rest.find(' '), rest.size());
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);
        if (word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+') continue;
        // A parenthesis at the very start is not taken as a variant mark, since cutting there
        // would leave an empty word.
        if (const auto variant = word.find('('); variant != std::string_view::npos && variant > 0) {
            word = word.substr(0, variant);
        }
        if (!words.empty()) words += ' ';
        words += word;
    }
    return words;
}

}  // namespace

// Keeps pocketsphinx's types out of the header. The null test covers a constructor that throws
// before there is a decoder.
struct PocketsphinxDecoder::Handle {
    ps_decoder_t* decoder = nullptr;
    ~Handle() {
        if (decoder != nullptr) ps_free(decoder);
    }
};

PocketsphinxDecoder::PocketsphinxDecoder(const Model& model) : handle_(std::make_unique<Handle>()) {
    routeLogOnce();
    // Named strings, because the c_str() pointers must stay valid through cmd_ln_init.
    const std::string acoustic = model.acousticModel.string();
    const std::string language = model.languageModel.string();
    const std::string dictionary = model.dictionary.string();
    cmd_ln_t* configuration = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.c_str(), "-lm",
                                          language.c_str(), "-dict", dictionary.c_str(), nullptr);
    if (configuration == nullptr) throw PocketsphinxError("the speech model's settings were refused");
    handle_->decoder = ps_init(configuration);
    // The decoder holds its own reference to the configuration.
    cmd_ln_free_r(configuration);
    if (handle_->decoder == nullptr) throw PocketsphinxError("the speech model could not be loaded");
}

PocketsphinxDecoder::~PocketsphinxDecoder() = default;

void PocketsphinxDecoder::startUtterance() {
    if (inUtterance_) return;
    if (ps_start_utt(handle_->decoder) < 0) throw PocketsphinxError("the decoder could not start an utterance");
    inUtterance_ = true;
}

void PocketsphinxDecoder::process(std::span<const float> samples) {
    if (samples.empty()) return;
    startUtterance();
    std::vector<std::int16_t> pcm(samples.size());
    std::ranges::transform(samples, pcm.begin(), [](float sample) {
        // 1.0 becomes 32767 and -1.0 becomes -32767; 0.5 gives 16383.5, rounded to 16384. Without
        // the clamp a louder sample would not fit in 16 bits.
        const float scaled = std::clamp(sample, -1.0F, 1.0F) * 32767.0F;
        return static_cast<std::int16_t>(std::lround(scaled));
    });
    // The two FALSE flags ask for the search to run now and say that this is not the whole
    // utterance.
    if (ps_process_raw(handle_->decoder, pcm.data(), pcm.size(), FALSE, FALSE) < 0) {
        throw PocketsphinxError("the decoder refused the audio");
    }
}

bool PocketsphinxDecoder::inSpeech() const {
    return inUtterance_ && ps_get_in_speech(handle_->decoder) != 0;
}

std::string PocketsphinxDecoder::hypothesis() const {
    if (!inUtterance_) return {};
    std::int32_t score = 0;
    return plainWords(ps_get_hyp(handle_->decoder, &score));
}

std::string PocketsphinxDecoder::endUtterance() {
    if (!inUtterance_) return {};
    // Cleared before the call that may fail, so after a throw the next process() tries to start a
    // new utterance.
    inUtterance_ = false;
    if (ps_end_utt(handle_->decoder) < 0) throw PocketsphinxError("the decoder could not end the utterance");
    std::int32_t score = 0;
    // Read only after ps_end_utt, which finishes the search over the audio still pending.
    return plainWords(ps_get_hyp(handle_->decoder, &score));
}

}  // namespace velmo
