#pragma once
// The reading pane's way to the composer: its reply, reply-all, forward and read-receipt actions
// open or send through the composer model. Handed to the pane only when the model can compose.
#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ui/composer/composer_model.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {

struct ComposerPaneActions final : ThreadPaneActionPerforming {
    // `opensDrafts` false leaves replies and forwards out: only the read receipt, which is sent
    // without a draft, stays.
    explicit ComposerPaneActions(std::shared_ptr<ComposerModel> model, bool opensDrafts = true)
        : composer(std::move(model)), opensDrafts(opensDrafts) {}

    [[nodiscard]] std::set<ThreadPaneAction> supportedActions() const override;
    // Callable from any thread: the composer is reached on its main executor. A read receipt
    // needs the message's id; every other action does nothing.
    asio::awaitable<void> perform(ThreadPaneAction action, ThreadID thread,
                                  std::optional<std::string> messageID) override;

    std::shared_ptr<ComposerModel> composer;
    bool opensDrafts = true;
};

}  // namespace velmo
