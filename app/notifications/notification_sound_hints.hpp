#pragma once
// The sound of one notification as the hints of the desktop notification service's Notify call
// (Desktop Notifications Specification 1.2, "Hints"). GNotification sends no hints, so the presenter
// adds them only where it calls org.freedesktop.Notifications itself.
#include <glib.h>

#include <string_view>

namespace velmo {

// The sound the desktop's theme names for a new message (Sound Naming Specification).
inline constexpr std::string_view kMessageSoundName = "message-new-email";

// Adds to an a{sv} builder "sound-name" = "message-new-email" when the notification plays a sound,
// else "suppress-sound" = true, so that a server with a default sound stays silent.
void addNotificationSoundHints(GVariantBuilder& hints, bool playsSound);

}  // namespace velmo
