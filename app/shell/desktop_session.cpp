#include "app/shell/desktop_session.hpp"

#include <memory>
#include <utility>

#include "app/gtk/system_clipboard.hpp"
#include "app/reading/attachment_desktop.hpp"
#include "app/shell/desktop_appearance.hpp"

namespace velmo {

AppSession::Environment desktopSessionEnvironment(asio::any_io_executor main, FeedbackLaunch::Desktop feedback) {
    AppSession::Environment environment{.main = std::move(main)};
    environment.desktopClipboard = std::make_shared<SystemClipboard>();
    environment.feedback = std::move(feedback);
    environment.applyAppearance = applyDesktopAppearance;
    environment.saveAttachments = [](std::weak_ptr<ThreadPaneModel> pane, std::vector<AttachmentSummary> files,
                                     std::optional<std::string> messageID) {
        if (const auto held = pane.lock()) attachmentActions(held).saveAttachments(std::move(files), std::move(messageID));
    };
    return environment;
}

}  // namespace velmo
