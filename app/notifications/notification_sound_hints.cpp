#include "app/notifications/notification_sound_hints.hpp"

#include <string>

namespace velmo {

GVariant* notificationSoundHints(bool playsSound) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    if (playsSound) {
        const std::string name(kMessageSoundName);
        g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(name.c_str()));
    } else {
        g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&hints);
}

}  // namespace velmo
