#include "app/shell/desktop_session.hpp"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "app/gtk/system_clipboard.hpp"
#include "app/shell/desktop_appearance.hpp"

namespace velmo {
namespace {

// Set to "1" by window checks that read a scripted run's copies back from the X clipboard.
constexpr const char* kDesktopClipboardCheckVariable = "VELMO_DESKTOP_CLIPBOARD";

}  // namespace

AppSession::Environment desktopSessionEnvironment(asio::any_io_executor main, FeedbackLaunch::Desktop feedback) {
    AppSession::Environment environment{.main = std::move(main)};
    environment.desktopClipboard = std::make_shared<SystemClipboard>();
    const char* checkAsks = std::getenv(kDesktopClipboardCheckVariable);
    environment.scriptedRunsCopyToDesktop = checkAsks != nullptr && std::string_view(checkAsks) == "1";
    environment.feedback = std::move(feedback);
    environment.applyAppearance = applyDesktopAppearance;
    return environment;
}

}  // namespace velmo
