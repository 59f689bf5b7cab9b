#pragma once
// The sound of one notification as hints of the notification daemon's Notify call. GNotification
// sends no hints, so the presenter adds them only where it calls org.freedesktop.Notifications
// itself.
#include <glib.h>

#include <string_view>

namespace velmo {

// The name the desktop's sound theme gives the sound of a new message.
inline constexpr std::string_view kMessageSoundName = "message-new-email";

// Adds to an a{sv} builder "sound-name" = "message-new-email" when the notification plays a sound,
// else "suppress-sound" = true, so that a server with a default sound stays silent.
void addNotificationSoundHints(GVariantBuilder& hints, bool playsSound);

}  // namespace velmo
