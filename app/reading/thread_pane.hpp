#pragma once
#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reading/thread_column.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class ComposerModel;
class InboxModel;
class OpenThread;
class PaneRendering;
class ThreadEmptyState;
class ThreadPaneModel;

// The reading pane: the to-do pane while a to-do place shows and no thread is open, else the
// open thread once the pane model holds one, else the empty state. Each time it is shown it
// connects the models to the window: the inbox model's after-frame hook, the open timer and the
// debug harness's reference to the pane model. Main thread only.
class ThreadPane : public Gtk::Box {
public:
    enum class Content { todos, empty, thread };

    // The pane model the debug harness drives; none before a pane was first shown, or once it is
    // gone.
    [[nodiscard]] static std::shared_ptr<ThreadPaneModel> currentPane();

    // With `rendering` (the process's one in the window), showing the pane also hands the renderer
    // the pane's inline images and warms its pool up once, and open threads prepare the next ones.
    // With `composer`, an open thread shows its follow-up reminder.
    ThreadPane(std::shared_ptr<InboxModel> model, std::optional<std::string> greeting,
               ThreadCardMaker makeCard = {}, std::shared_ptr<PaneRendering> rendering = nullptr,
               std::shared_ptr<ComposerModel> composer = nullptr);
    ~ThreadPane() override;
    ThreadPane(const ThreadPane&) = delete;
    ThreadPane& operator=(const ThreadPane&) = delete;

    void setGreeting(std::optional<std::string> greeting);

    [[nodiscard]] Content content() const noexcept { return content_; }
    // The slot the to-do pane fills.
    [[nodiscard]] Gtk::Box& todoSlot() noexcept { return todos_; }
    // Present while shown.
    [[nodiscard]] ThreadEmptyState* emptyState() noexcept { return empty_.get(); }
    [[nodiscard]] OpenThread* openThread() noexcept { return thread_.get(); }

private:
    void start();
    void refresh();
    [[nodiscard]] Content chosen() const;

    std::shared_ptr<InboxModel> model_;
    std::optional<std::string> greeting_;
    ThreadCardMaker makeCard_;
    std::shared_ptr<PaneRendering> rendering_;
    std::shared_ptr<ComposerModel> composer_;
    Content content_ = Content::empty;
    Gtk::Box todos_;
    std::unique_ptr<ThreadEmptyState> empty_;
    std::unique_ptr<OpenThread> thread_;
    std::vector<Subscription> subscriptions_;
    Subscription listPlace_;
};

}  // namespace velmo
