#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <vector>

#include "ui/composer/follow_up_line_rule.hpp"
#include "ui/observation/observable.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class ComposerModel;
class StyledButton;

// The open thread's follow-up reminder in one line: "Reminds you … if nobody replies." with Change
// and Remove, or once it came due "No reply since …" with Remind again and Done. Hidden, taking no
// space, without a thread, a composer or a reminder; follows the composer's reminders. Main thread
// only.
class FollowUpLine : public Glib::ExtraClassInit, public Gtk::Box {
public:
    FollowUpLine(std::optional<ThreadID> thread, std::shared_ptr<ComposerModel> composer);
    ~FollowUpLine() override;
    FollowUpLine(const FollowUpLine&) = delete;
    FollowUpLine& operator=(const FollowUpLine&) = delete;

    [[nodiscard]] const std::optional<FollowUpLineContent>& content() const noexcept { return content_; }
    [[nodiscard]] const Gtk::Label& text() const noexcept { return text_; }
    [[nodiscard]] StyledButton& changeButton() noexcept { return *change_; }
    [[nodiscard]] StyledButton& removeButton() noexcept { return *remove_; }

private:
    void refresh();

    std::optional<ThreadID> thread_;
    std::shared_ptr<ComposerModel> composer_;
    std::optional<FollowUpLineContent> content_;
    Gtk::Label text_;
    Gtk::Label changeTitle_;
    Gtk::Label removeTitle_;
    std::unique_ptr<StyledButton> change_;
    std::unique_ptr<StyledButton> remove_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
