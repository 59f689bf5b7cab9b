/*
 * Prints dictation values through overloads that GoogleTest finds by argument-dependent lookup,
 * which is why they sit in the namespace of the types they print. The event overload visits the
 * variant and hands the transcript inside an event to the other overload.
 */
#pragma once
// Test fixture: dictation events as GoogleTest prints them in a failure ("level 0.55",
// "transcript [Thursday|works]", "failed 5 [Thursday|]").
#include <ostream>
#include <variant>

#include "core/dictation/dictation_event.hpp"

namespace velmo {

inline void PrintTo(const DictationTranscript& transcript, std::ostream* out) {
    *out << '[' << transcript.final << '|' << transcript.volatile_ << ']';
}

inline void PrintTo(const DictationEvent& event, std::ostream* out) {
    std::visit(
        [out](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // The branch is chosen at compile time, since the alternatives have different members.
            // Level and Quiet carry no transcript; the last branch takes the two that hold nothing
            // else.
            if constexpr (std::is_same_v<T, DictationEvent::Level>) {
                *out << "level " << value.level;
            } else if constexpr (std::is_same_v<T, DictationEvent::Quiet>) {
                *out << "quiet " << (value.quiet ? "true" : "false");
            } else if constexpr (std::is_same_v<T, DictationEvent::Failed>) {
                *out << "failed " << static_cast<int>(value.error) << ' ';
                PrintTo(value.transcript, out);
            } else {
                *out << (std::is_same_v<T, DictationEvent::Finished> ? "finished " : "transcript ");
                PrintTo(value.transcript, out);
            }
        },
        event.value);
}

}  // namespace velmo
