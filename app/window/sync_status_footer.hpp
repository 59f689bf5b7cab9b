#pragma once
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"

namespace velmo {

class InboxModel;

// The sync status line at the bottom of the full sidebar ("Up to date", "Syncing 2 accounts",
// "Offline. Showing saved mail."): metadata text with even digits, wrapped onto as many lines as
// it needs, never cut. Without a line it is hidden and takes no room. It follows every value the
// model's line is made of and holds the model weakly. Main thread only.
class SyncStatusFooter : public Gtk::Label {
public:
    explicit SyncStatusFooter(const std::shared_ptr<InboxModel>& model);
    ~SyncStatusFooter() override;

    [[nodiscard]] const std::optional<std::string>& line() const noexcept { return line_; }

private:
    void refresh();

    std::weak_ptr<InboxModel> model_;
    std::optional<std::string> line_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
