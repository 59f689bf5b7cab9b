#include "app/notifications/notification_sound_hints.hpp"

#include <string>

namespace velmo {

void addNotificationSoundHints(GVariantBuilder& hints, bool playsSound) {
    if (playsSound) {
        const std::string name(kMessageSoundName);
        g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(name.c_str()));
    } else {
        g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    }
}

}  // namespace velmo
