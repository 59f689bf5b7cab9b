#pragma once
#include <stdexcept>
#include <string>

namespace velmo {

// Asked of the intro sound what it cannot do: the limits of its rendering, measuring and WAV
// encoding, which would otherwise read outside buffers or write a header that lies.
class IntroSoundError : public std::runtime_error {
public:
    enum class Case { rangeEndsBeforeStart, sampleRateOutOfRange, cuesOutsideFilm, tooLongForWav, channelsDiffer };

    // what() is the case's text; `detail` (the numbers involved) goes to the log.
    IntroSoundError(Case which, std::string detail);

    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const std::string& detail() const noexcept { return detail_; }
    [[nodiscard]] static const char* text(Case which) noexcept;

private:
    Case which_;
    std::string detail_;
};

}  // namespace velmo
