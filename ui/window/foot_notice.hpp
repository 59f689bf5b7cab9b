#pragma once
// The one notice the sidebar's foot may show above its buttons: a downloaded update that waits for
// a restart, else the line of what is new. Worked out afresh at every redraw; it keeps no state.
#include <functional>
#include <optional>
#include <string>

#include "ui/triage/inbox_tray.hpp"

namespace velmo {

// What the notice reads of the updater: whether a downloaded update waits to be installed, and
// the restart that installs it.
struct FootUpdate {
    bool isReady = false;
    std::function<void()> restartToUpdate;
};

// What it reads of the what's-new model: its line, whether the line shows, and the toggle of its
// tray.
struct FootWhatsNew {
    std::string title;
    bool showsLine = false;
    std::function<void()> toggleTray;
};

struct FootNotice {
    static constexpr std::string_view updateTitle = "Update ready \u00B7 Restart";
    static constexpr std::string_view updateSpokenLabel = "Update ready, restart to install";

    std::string title;
    std::string spokenLabel;
    // The tray drawn beside the notice; none for the update notice.
    std::optional<InboxTray> tray{};
    std::function<void()> action;

    // The first that applies: an update ready (with an updater), then the what's-new line while it
    // shows or while its tray is open; none otherwise.
    [[nodiscard]] static std::optional<FootNotice> current(const std::optional<FootUpdate>& updater,
                                                           const std::optional<FootWhatsNew>& whatsNew,
                                                           const std::optional<InboxTray>& openTray);

    // The notice's row is selected while its own tray is open.
    [[nodiscard]] bool isSelected(const std::optional<InboxTray>& openTray) const { return tray && tray == openTray; }
};

}  // namespace velmo
