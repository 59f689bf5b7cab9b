/*
 * Records the effective answer at construction and again on each real change of the setting,
 * counting every application.
 */
#include "ui/session/screen_share_guard.hpp"

namespace velmo {

ScreenShareGuard::ScreenShareGuard(bool hides, std::optional<bool> override) : hides_(hides), override_(override) {
    apply();
}

void ScreenShareGuard::setHides(bool hides) {
    if (hides == hides_) return;
    hides_ = hides;
    apply();
}

void ScreenShareGuard::apply() {
    applied_ = effective();
    ++applications_;
}

std::string ScreenShareGuard::stateLine() const {
    std::string line = std::string("hidden from screen sharing: ") + (applied_ ? "true" : "false");
    // Tests whether an override is there, not its value, so a launch option of false is named too.
    if (override_) line += " (launch option)";
    return line;
}

}  // namespace velmo
