// The window's own commands in the shown inbox's command table (the sidebar and the settings), and
// the keys' chords, which run a command of the table only where the window's keys reach it. Their
// toolkit actions come from the table (WindowCommands).
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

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
#include "ui/window/keyboard_targets.hpp"

namespace velmo {
namespace {

constexpr std::string_view kWindowCommands[] = {"toggle-sidebar", "settings", "settings-section"};

// The inbox rooms' commands whose keys are chords: they reach only where the inbox takes the keys,
// and those keys act without animation, as the monitor's own keys do.
constexpr ShortcutAction kInboxRoomChords[] = {ShortcutAction::search, ShortcutAction::searchProvider,
                                               ShortcutAction::rewrite, ShortcutAction::dictate, ShortcutAction::remindMe};
// Of those, the ones that also act without animation from a control: the search opens at once
// from its button too, while the composer's Rewrite, Dictate and Remind me open their trays with
// motion when clicked.
constexpr ShortcutAction kQuietRoomCommands[] = {ShortcutAction::search, ShortcutAction::searchProvider};

bool isInboxRoomChord(const CommandCall& call) {
    return std::ranges::any_of(kInboxRoomChords,
                               [&](const ShortcutAction& action) { return call.id == CommandCall::of(action).id; });
}

}  // namespace

bool MainWindow::placesTakeKeys() const {
    const auto model = boundModel_.lock();
    return model && !model->trays.tray.get() && !isSettingsOpen_ && !keys_->isComposing() &&
           !(keyboard_->quickSwitch && keyboard_->quickSwitch->isActive.get());
}

// Where the keyboard monitor hands a chord to the inbox's rooms: not to the settings, an input
// method that composes, a running quick switch or an open palette, which keep their own keys.
bool MainWindow::keysReachInbox() const {
    const auto model = boundModel_.lock();
    const auto* palette = keyboard_->palette.get();
    return model && !isSettingsOpen_ && !keys_->isComposing() &&
           !(keyboard_->quickSwitch && keyboard_->quickSwitch->isActive.get()) && !(palette && palette->isOpen());
}

// The conditions of the keys only: a button or menu item naming the same action runs wherever the
// command itself can.
bool MainWindow::chordReaches(const CommandCall& call) const {
    // The place keys, as the monitor sends them.
    if (call.id == "show-space" || call.id == "show-today") return placesTakeKeys();
    if (isInboxRoomChord(call)) return keysReachInbox();
    // An open tray keeps the window's layout as it is; the settings cover the sidebar.
    if (call.id == CommandCall::of(ShortcutAction::toggleSidebar).id) {
        const auto model = boundModel_.lock();
        return model && !model->trays.tray.get() && !isSettingsOpen_;
    }
    return true;
}

bool MainWindow::runChord(const KeyEvent& event) {
    const auto call = KeyboardMonitor::chordOf(event);
    // A key the first run let pass to its own field is no command's.
    if (!call || keyboard_->interceptorPassedKey() || !chordReaches(*call)) return false;
    bool ran = false;
    const auto activate = [&] { ran = commands_ && commands_->activate(*call); };
    if (isInboxRoomChord(*call)) withoutAnimation(activate);
    else activate();
    return ran;
}

void MainWindow::gateWindowCommands() {
    const auto model = boundModel_.lock();
    if (!model) return;
    const auto quiet = [this, &model](std::string_view id, std::optional<JumpTimer::Kind> jump) {
        const auto own = model->commands.performer(id);
        if (!own) return;
        gatedCommands_.emplace_back(id, *own);
        model->commands.bind(id, {.isAvailable = own->isAvailable,
                                  .perform = [this, own, jump](int number) {
                                      // A pick in the palette keeps the palette's own jump.
                                      if (jump && keyboard_->jumps->openKind() != JumpTimer::Kind::paletteSwitch) {
                                          keyboard_->jumps->begin(*jump);
                                      }
                                      withoutAnimation([&] { own->perform(number); });
                                  }});
    };
    quiet("show-space", JumpTimer::Kind::space);
    quiet("show-today", JumpTimer::Kind::space);
    for (const ShortcutAction& action : kQuietRoomCommands) quiet(CommandCall::of(action).id, std::nullopt);
    quiet(CommandCall::of(ShortcutAction::commandPalette).id, std::nullopt);
}

void MainWindow::bindWindowCommands(const std::shared_ptr<InboxModel>& model, const std::weak_ptr<SettingsModel>& settings) {
    boundModel_ = model;
    // The foot's button is always there to press; only its key waits for a tray to close.
    model->commands.bind("toggle-sidebar", {.isAvailable = [this](int) { return canToggleSidebar_; },
                                            .perform = [this](int) { toggleSidebar(); }});
    // "Settings…" and Ctrl+, open the settings at the section shown last; the palette's section
    // entries open one by its place in the settings' list.
    model->commands.bind("settings", {.isAvailable = [settings](int) { return !settings.expired(); },
                                      .perform = [settings](int) {
                                          if (const auto shown = settings.lock()) withoutAnimation([&] { shown->open(); });
                                      }});
    model->commands.bind("settings-section",
                         {.isAvailable =
                              [settings](int index) {
                                  return !settings.expired() && index >= 0 &&
                                         static_cast<std::size_t>(index) < SettingsModel::kSections.size();
                              },
                          .perform = [settings](int index) {
                              if (const auto shown = settings.lock()) {
                                  withoutAnimation([&] { shown->open(SettingsModel::kSections[static_cast<std::size_t>(index)]); });
                              }
                          }});
}

void MainWindow::unbindWindowCommands() {
    if (const auto model = boundModel_.lock()) {
        for (const auto id : kWindowCommands) model->commands.unbind(id);
        for (auto& [id, own] : gatedCommands_) model->commands.bind(id, std::move(own));
    }
    gatedCommands_.clear();
    boundModel_.reset();
    if (commands_) commands_->follow(nullptr);
}

}  // namespace velmo
