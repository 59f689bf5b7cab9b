/*
 * Picks the foot's one notice by priority and fills it with its own copies of the title, label and
 * action.
 */
#include "ui/window/foot_notice.hpp"

namespace velmo {

std::optional<FootNotice> FootNotice::current(const std::optional<FootUpdate>& updater,
                                              const std::optional<FootWhatsNew>& whatsNew,
                                              const std::optional<InboxTray>& openTray) {
    // An updater that is present but not ready falls through to the what's-new line.
    if (updater && updater->isReady) {
        return FootNotice{std::string(updateTitle), std::string(updateSpokenLabel), std::nullopt,
                          updater->restartToUpdate};
    }
    const InboxTray whatsNewTray{InboxTray::WhatsNew{}};
    // The open tray keeps its notice even when the line is hidden.
    if (whatsNew && (whatsNew->showsLine || openTray == whatsNewTray)) {
        return FootNotice{whatsNew->title, whatsNew->title, whatsNewTray, whatsNew->toggleTray};
    }
    return std::nullopt;
}

}  // namespace velmo
