/*
 * Maps the reason an availability holds to a fixed sentence for the settings, or to none while the
 * model is available.
 */
#include "core/dictation/on_device_availability.hpp"

namespace velmo {

// The views point at string literals, so they stay valid after the object is gone.
std::optional<std::string_view> OnDeviceAvailability::userText() const noexcept {
    if (!reason_) return std::nullopt;
    switch (*reason_) {
        case Reason::deviceNotEligible:
            return "This computer has no on-device model for summaries. Notifications show the first line of a mail.";
        case Reason::appleIntelligenceOff:
            return "The on-device model is off. Summaries start once it is turned on in Settings.";
        case Reason::modelNotReady:
            return "The on-device model is getting ready. Summaries start by themselves.";
        case Reason::untestedModel:
            return "Velmo has not been tested with this computer's on-device model yet. Notifications show the first "
                   "line of a mail.";
        // Leaves the switch for the general sentence below, which also catches a value outside the
        // enumeration.
        case Reason::other:
            break;
    }
    return "The on-device model is not available right now. Notifications show the first line of a mail.";
}

}  // namespace velmo
