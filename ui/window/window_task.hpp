#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"

namespace velmo {

class AccountQuickSwitch;
class CommandPaletteModel;
class ComposerModel;
class InboxModel;
class JumpTimer;
class SettingsModel;
class WhatsNewModel;
class WindowState;

// What one generation of the session hands the main window's task.
struct WindowTaskLinks {
    // 0 at start, one more at every rebuild of the session's models.
    int generation = 0;
    std::shared_ptr<InboxModel> model;
    // The session's settings: the window's layout is kept in its device settings, and the
    // window feeds it the sidebar's accounts and the composer's senders.
    std::shared_ptr<SettingsModel> settings;
    std::shared_ptr<WhatsNewModel> whatsNew;
    // Reads a text out to assistive technologies.
    std::function<void(std::string)> announce;
    // Its senders are the accounts' send-as aliases.
    std::shared_ptr<ComposerModel> composer{};
    // Opens the what's-new tray if the run asked for it; called at generation 0 only.
    std::function<void()> openWhatsNewIfAsked{};
    // Points the session's search wiring at this generation's models; called at every run,
    // before the inbox model starts.
    std::function<void()> wireSearch{};
    // They speak through `announce`; each change of the palette's results tells `jumps` that an
    // open jump's change is applied.
    std::shared_ptr<CommandPaletteModel> palette{};
    std::shared_ptr<AccountQuickSwitch> quickSwitch{};
    JumpTimer* jumps = nullptr;
};

// Connects one generation's models to the window: run at the window's first showing and again
// after every rebuild. The saved layout is loaded only at generation 0; afterwards the window state
// is the truth and flows back to the device settings through its commits, as one change of the
// settings model, so nothing else writes the device record past it. The reading pane follows the
// settings' remote-image choices, the inbox labels accounts by the settings' names, and the
// settings follow the sidebar's accounts and spaces and the composer's senders, for as long as
// the returned subscriptions live. Never fails.
[[nodiscard]] std::vector<Subscription> runWindowTask(const WindowTaskLinks& links, WindowState& state);

}  // namespace velmo
