#pragma once
// What a running dictation reports. Every dictation that is not cancelled ends with exactly one
// of `Finished` and `Failed`.
#include <variant>

#include "core/dictation/dictation_values.hpp"

namespace velmo {

struct DictationEvent {
    // The level of one chunk (0...1), once per chunk.
    struct Level {
        float level = 0;
        bool operator==(const Level&) const = default;
    };
    // The running transcript after one recognition update.
    struct Transcript {
        DictationTranscript transcript{};
        bool operator==(const Transcript&) const = default;
    };
    // True: silence has lasted QuietMeter::quietAfter; false: sound or speech after silence.
    struct Quiet {
        bool quiet = false;
        bool operator==(const Quiet&) const = default;
    };
    // The settled transcript; the last event of a dictation that succeeded.
    struct Finished {
        DictationTranscript transcript{};
        bool operator==(const Finished&) const = default;
    };
    // The failure and the confirmed text; the last event of a dictation that failed.
    struct Failed {
        DictationError error = DictationError::recognitionFailed;
        DictationTranscript transcript{};
        bool operator==(const Failed&) const = default;
    };

    std::variant<Level, Transcript, Quiet, Finished, Failed> value{Level{}};

    bool operator==(const DictationEvent&) const = default;
};

}  // namespace velmo
