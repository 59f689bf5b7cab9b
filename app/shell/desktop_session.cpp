#include "app/shell/desktop_session.hpp"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "app/gtk/system_clipboard.hpp"
#include "app/reading/attachment_desktop.hpp"
#include "app/settings/app_icon_images.hpp"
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
    // The six icon images go where the icon theme finds them before the first is shown.
    installAppIconImages(appIconImagesFolder());
    environment.applyAppIcon = [](std::optional<std::string> name) { applyAppIcon(name); };
    environment.saveAttachments = [](std::weak_ptr<ThreadPaneModel> pane, std::vector<AttachmentSummary> files,
                                     std::optional<std::string> messageID) {
        if (const auto held = pane.lock()) attachmentActions(held).saveAttachments(std::move(files), std::move(messageID));
    };
    return environment;
}

}  // namespace velmo
