#include "ui/window/window_task.hpp"

#include "platform/log/logger.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/session/window_state.hpp"
#include "ui/settings/settings_storage.hpp"

namespace velmo {
namespace {

const Logger& windowTaskLog() {
    static const Logger log("velmo", "MainWindow");
    return log;
}

}  // namespace

void runWindowTask(const WindowTaskLinks& links, WindowState& state) {
    if (links.generation == 0 && links.settings) {
        const DeviceSettings device = links.settings->loadDevice();
        state.setSidebarPreference(device.sidebar);
        state.setColumns(device.columns);
    }
    state.onCommit = [weak = std::weak_ptr<SettingsStorage>(links.settings)](
                         std::optional<WindowLayout::Sidebar> sidebar, const WindowLayout::ColumnWidths& columns) {
        const auto settings = weak.lock();
        if (!settings) return;
        DeviceSettings device = settings->loadDevice();
        device.sidebar = sidebar;
        device.columns = columns;
        try {
            settings->saveDevice(device);
        } catch (const SettingsStorageError&) {
            // The layout in use stays; the next commit tries again.
            windowTaskLog().error("The window layout was not stored");
        }
    };
    if (!links.model) return;
    links.model->announce = links.announce;
    links.model->whatsNew.set(links.whatsNew);
    links.model->start();
}

}  // namespace velmo
