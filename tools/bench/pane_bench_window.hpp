// The reading pane as the application shows it, for the benchmarks that time opening threads: a
// practice session kept off the user's data, the pane with its message cards and the process's
// renderer environment in a 1200 x 900 window, and the timing hooks that end each open at its paint.
#pragma once
#include <gtkmm/window.h>

#include <memory>
#include <optional>

#include "app/debug/timing_hooks.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "app/reading/message_cards.hpp"
#include "app/reading/pane_rendering.hpp"
#include "app/reading/thread_pane.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_open_timer.hpp"
#include "ui/session/app_session.hpp"

namespace velmo {

class PaneBenchWindow {
public:
    PaneBenchWindow(PolledIoContext& main, LaunchOptions options)
        : session_(AppSession::make(std::move(options),
                                    AppSession::Environment{
                                        .main = main.io.get_executor(),
                                        .accounts = AccountsController::make(std::nullopt, {.main = main.io.get_executor()}),
                                        .desktopClipboard = std::make_shared<InMemoryClipboard>(),
                                        .defaults = std::make_shared<InMemoryUserDefaults>(),
                                    })),
          model_(session_->model.get()),
          rendering_(std::make_shared<PaneRendering>(
              main.io.get_executor(),
              std::make_shared<WebKitContentRuleListStore>(folder_.file("content-rules").string()))),
          pane_(model_, std::nullopt, messageCards(rendering_->rendering), rendering_) {
        window_.set_default_size(1200, 900);
        window_.set_child(pane_);
        window_.present();
        hooks_ = std::make_unique<TimingHooks>(window_, JumpTimer::shared(), ThreadOpenTimer::shared());
        // What the main window starts for each generation of models.
        model_->start();
    }

    ~PaneBenchWindow() {
        hooks_.reset();
        window_.unset_child();
    }
    PaneBenchWindow(const PaneBenchWindow&) = delete;
    PaneBenchWindow& operator=(const PaneBenchWindow&) = delete;

    [[nodiscard]] const std::shared_ptr<InboxModel>& model() const noexcept { return model_; }
    [[nodiscard]] PaneRendering& rendering() const noexcept { return *rendering_; }

private:
    TemporaryDirectory folder_;
    std::shared_ptr<AppSession> session_;
    std::shared_ptr<InboxModel> model_;
    std::shared_ptr<PaneRendering> rendering_;
    Gtk::Window window_;
    ThreadPane pane_;
    std::unique_ptr<TimingHooks> hooks_;
};

}  // namespace velmo
