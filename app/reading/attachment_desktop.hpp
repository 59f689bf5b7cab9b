#pragma once
// The desktop behind the attachment actions: GIO's default application for opening, the native
// file chooser for saving, the session's clipboard for copying, the sniffer for the fetched bytes
// and the blocking pool for the copies.
#include <memory>

#include "ui/reading/attachment_actions.hpp"

namespace velmo {

class ThreadPaneModel;

[[nodiscard]] AttachmentDesktop desktopForAttachments();
// The actions over a pane with the desktop's parts. Main thread only.
[[nodiscard]] AttachmentActions attachmentActions(const std::shared_ptr<ThreadPaneModel>& pane);

}  // namespace velmo
