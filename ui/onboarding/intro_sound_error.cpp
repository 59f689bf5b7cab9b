/*
 * Maps each refusal to one fixed sentence, which becomes the exception's what().
 */
#include "ui/onboarding/intro_sound_error.hpp"

#include <utility>

namespace velmo {

const char* IntroSoundError::text(Case which) noexcept {
    switch (which) {
        case Case::rangeEndsBeforeStart:
            return "The measured stretch of the intro sound ends before it starts.";
        case Case::sampleRateOutOfRange:
            return "The intro sound needs a sample rate of at least 600 frames per second.";
        case Case::cuesOutsideFilm:
            return "The intro sound's cue times must be numbers inside the film.";
        case Case::tooLongForWav:
            return "The intro sound is too long for a WAV file.";
        case Case::channelsDiffer:
            return "The intro sound's two channels differ in length.";
    }
    // Reached only by a value that is none of the enumerators, so the result is never null.
    return "The intro sound could not be made.";
}

// text() is static, so it can be called before the object exists.
IntroSoundError::IntroSoundError(Case which, std::string detail)
    : std::runtime_error(text(which)), which_(which), detail_(std::move(detail)) {}

}  // namespace velmo
