#include "ui/design/intro_motion.hpp"

namespace velmo::IntroMotion {

const Animation& quickEaseOut() noexcept {
    static const Animation animation = Animation::easeOut(0.15);
    return animation;
}

}  // namespace velmo::IntroMotion
