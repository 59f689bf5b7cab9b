#pragma once
// One pocketsphinx decoder over one model: an acoustic model folder, a binary language model and
// a pronunciation dictionary. It hears 16 kHz mono audio an utterance at a time and tells whether
// it is hearing speech, so a caller can end an utterance at the silence after it. Loading takes a
// second or more, so callers keep a decoder between recognitions; one decoder serves one caller
// at a time.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace velmo {

// The model could not be loaded or the decoder refused the audio.
class PocketsphinxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PocketsphinxDecoder {
public:
    struct Model {
        std::filesystem::path acousticModel;  // the folder holding mdef, means, variances ...
        std::filesystem::path languageModel;  // an ARPA or binary n-gram model
        std::filesystem::path dictionary;
        bool operator==(const Model&) const = default;
    };

    // The rate the decoder hears at.
    static constexpr double kSampleRate = 16000;

    // Loads the model; throws PocketsphinxError when it cannot.
    explicit PocketsphinxDecoder(const Model& model);
    PocketsphinxDecoder(const PocketsphinxDecoder&) = delete;
    PocketsphinxDecoder& operator=(const PocketsphinxDecoder&) = delete;
    ~PocketsphinxDecoder();

    [[nodiscard]] bool inUtterance() const noexcept { return inUtterance_; }
    void startUtterance();
    // Feeds samples from -1 to 1 at kSampleRate, one channel; starts an utterance when none is open.
    void process(std::span<const float> samples);
    // The decoder has heard speech since the utterance started.
    [[nodiscard]] bool inSpeech() const;
    // The words heard so far in the open utterance, separated by single spaces; empty when none.
    [[nodiscard]] std::string hypothesis() const;
    // Ends the open utterance and gives its settled words; empty when there was none.
    std::string endUtterance();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    bool inUtterance_ = false;
};

}  // namespace velmo
