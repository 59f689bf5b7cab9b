#pragma once
#include <functional>
#include <memory>
#include <string>

namespace velmo {

class InboxModel;
class SettingsStorage;
class WhatsNewModel;
class WindowState;

// What one generation of the session hands the main window's task.
struct WindowTaskLinks {
    // 0 at start, one more at every rebuild of the session's models.
    int generation = 0;
    std::shared_ptr<InboxModel> model;
    // Where the device settings, and with them the window's layout, are kept.
    std::shared_ptr<SettingsStorage> settings;
    std::shared_ptr<WhatsNewModel> whatsNew;
    // Reads a text out to assistive technologies.
    std::function<void(std::string)> announce;
};

// Connects one generation's models to the window: run at the window's first showing and again
// after every rebuild. The saved layout is loaded only at generation 0; afterwards the window state
// is the truth and flows back to the device settings through its commits. Never fails.
void runWindowTask(const WindowTaskLinks& links, WindowState& state);

}  // namespace velmo
