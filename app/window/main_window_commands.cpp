// The window's own commands in the shown inbox's command table: the sidebar, the place keys and
// the settings. Their toolkit actions come from the table (WindowCommands).
#include <memory>

#include "app/gtk/frame_animator.hpp"
#include "app/window/keyboard_controller.hpp"
#include "app/window/main_window.hpp"
#include "app/window/window_commands.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/todos/todo_place.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo {
namespace {

constexpr std::string_view kWindowCommands[] = {"toggle-sidebar", "show-space", "show-today", "settings"};

}  // namespace

bool MainWindow::placesTakeKeys() const {
    const auto model = boundModel_.lock();
    return model && !model->trays.tray.get() && !isSettingsOpen_ && !keys_->isComposing() &&
           !(keyboard_->quickSwitch && keyboard_->quickSwitch->isActive.get());
}

void MainWindow::bindWindowCommands(const std::shared_ptr<InboxModel>& model, const std::weak_ptr<SettingsModel>& settings) {
    boundModel_ = model;
    const std::weak_ptr<InboxModel> weak = model;
    model->commands.bind("toggle-sidebar",
                         {.isAvailable = [this](int) { return canToggleSidebar_ && !isSettingsOpen_; },
                          .perform = [this, weak](int) {
                              // An open tray keeps the window's layout as it is.
                              const auto shown = weak.lock();
                              if (shown && shown->trays.tray.get()) return;
                              toggleSidebar();
                          }});
    model->commands.bind("show-space", {.isAvailable = [this](int) { return placesTakeKeys(); },
                                        .perform = [this, weak](int number) {
                                            const auto shown = weak.lock();
                                            if (!shown) return;
                                            keyboard_->jumps->begin(JumpTimer::Kind::space);
                                            withoutAnimation([&] { shown->showSpace(number); });
                                        }});
    model->commands.bind("show-today", {.isAvailable =
                                            [this, weak](int) {
                                                const auto shown = weak.lock();
                                                return placesTakeKeys() && shown && shown->todos.get();
                                            },
                                        .perform = [this, weak](int) {
                                            const auto shown = weak.lock();
                                            if (!shown) return;
                                            keyboard_->jumps->begin(JumpTimer::Kind::space);
                                            withoutAnimation([&] { shown->showTodoPlace(TodoPlace::today); });
                                        }});
    // "Settings…" and Ctrl+, open the settings at the section shown last.
    model->commands.bind("settings", {.isAvailable = [settings](int) { return !settings.expired(); },
                                      .perform = [settings](int) {
                                          if (const auto shown = settings.lock()) withoutAnimation([&] { shown->open(); });
                                      }});
}

void MainWindow::unbindWindowCommands() {
    if (const auto model = boundModel_.lock()) {
        for (const auto id : kWindowCommands) model->commands.unbind(id);
    }
    boundModel_.reset();
    if (commands_) commands_->follow(nullptr);
}

}  // namespace velmo
