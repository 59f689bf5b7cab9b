#pragma once
// Test fixture: a performer of the reading pane's actions that records what it is asked to do.
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/reading/thread_pane_model.hpp"

namespace velmo {

class ScriptedPaneActions final : public ThreadPaneActionPerforming {
public:
    struct Call {
        ThreadPaneAction action;
        ThreadID thread;
        std::optional<std::string> messageID;
        bool operator==(const Call&) const = default;
    };

    // The composer's actions unless the test names others.
    std::set<ThreadPaneAction> supported{ThreadPaneAction::reply, ThreadPaneAction::replyAll,
                                         ThreadPaneAction::forward, ThreadPaneAction::sendReadReceipt};
    std::vector<Call> calls;

    [[nodiscard]] std::set<ThreadPaneAction> supportedActions() const override { return supported; }
    asio::awaitable<void> perform(ThreadPaneAction action, ThreadID thread,
                                  std::optional<std::string> messageID) override {
        calls.push_back({action, std::move(thread), std::move(messageID)});
        co_return;
    }
};

}  // namespace velmo
