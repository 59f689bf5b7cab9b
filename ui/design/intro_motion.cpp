#include "ui/design/intro_motion.hpp"

namespace velmo::IntroMotion {

namespace {
constexpr Animation kIntroQuickEaseOut = Animation::easeOut(0.15);
}  // namespace

const Animation& quickEaseOut() noexcept { return kIntroQuickEaseOut; }

}  // namespace velmo::IntroMotion
