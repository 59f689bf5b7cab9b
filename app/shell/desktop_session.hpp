#pragma once
#include <asio/any_io_executor.hpp>

#include "ui/session/app_session.hpp"

namespace velmo {

// What the desktop gives the session: its clipboard, through GDK, the sound player and input kind
// of the feedback, and libadwaita's colour scheme for the appearance. The session keeps runs that
// stay off the user's data away from the clipboard itself, unless the environment has
// VELMO_DESKTOP_CLIPBOARD=1 (a test aid for window checks; see LaunchOptions::keepsOffUserData).
[[nodiscard]] AppSession::Environment desktopSessionEnvironment(asio::any_io_executor main,
                                                                FeedbackLaunch::Desktop feedback);

}  // namespace velmo
