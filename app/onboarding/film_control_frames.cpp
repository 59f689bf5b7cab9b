/*
 * Holds the one shared list, created empty on first call.
 */
#include "app/onboarding/film_control_frames.hpp"

namespace velmo {

std::vector<Rect>& filmControlFrames() noexcept {
    static std::vector<Rect> frames;
    return frames;
}

}  // namespace velmo
