#pragma once
// Where the speech models of the dictation languages live, and the installation of one that is
// not yet in place. A model is three parts in one folder: the acoustic model folder "en-us", the
// language model "en-us.lm.bin" and the dictionary "cmudict-en-us.dict". English is the system's
// package; German is installed only from a folder of the same three parts that the configuration
// names (VELMO_GERMAN_SPEECH_MODEL), copied into the user's data folder. Nothing is downloaded.
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/dictation/dictation_values.hpp"
#include "platform/speech/pocketsphinx_decoder.hpp"

namespace velmo {

class AsyncRuntime;
class ConfigurationValues;

class SpeechModelAssets {
public:
    using Progress = std::function<void(double)>;

    struct Locations {
        // The English model of the system's package.
        std::filesystem::path english = "/usr/share/pocketsphinx/model/en-us";
        // The folder a German model is installed from; none: German is unsupported.
        std::optional<std::filesystem::path> germanSource{};
        // The folder installed models are kept in, one folder per language's raw value.
        std::filesystem::path installed{};

        bool operator==(const Locations&) const = default;

        // The package's English model, German from VELMO_GERMAN_SPEECH_MODEL, installed models in
        // "$XDG_DATA_HOME/velmo/speech".
        [[nodiscard]] static Locations standard(const ConfigurationValues& configuration);
    };

    static constexpr const char* kGermanSourceName = "VELMO_GERMAN_SPEECH_MODEL";

    // Copies wait on the blocking pool of `runtime`.
    SpeechModelAssets(Locations locations, AsyncRuntime& runtime);

    [[nodiscard]] const Locations& locations() const noexcept { return locations_; }
    // The parts of the language's model in place; none when it is not installed.
    [[nodiscard]] std::optional<PocketsphinxDecoder::Model> model(DictationLanguage language) const;
    // Installed when its parts are in place; German needs a download (a copy) when the named folder
    // holds the parts; anything else is unsupported.
    [[nodiscard]] DictationModelState state(DictationLanguage language) const;
    // Puts the language's model in place, reporting the share of its bytes copied, from 0 to
    // exactly one 1.0 at the end; a model in place reports 1.0 once. The copy goes to a private
    // folder (0700) beside the target and is renamed into place whole. Throws modelUnsupported when
    // there is nothing to install from, modelDownloadFailed when a part cannot be read or written
    // (nothing is left behind and 1.0 is never reported).
    asio::awaitable<void> install(DictationLanguage language, Progress progress) const;

private:
    [[nodiscard]] std::filesystem::path installedFolder(DictationLanguage language) const;

    Locations locations_;
    AsyncRuntime& runtime_;
};

}  // namespace velmo
