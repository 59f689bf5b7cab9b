#pragma once
#include <gtkmm/overlay.h>

#include <memory>
#include <vector>

#include "ui/observation/observable.hpp"

namespace velmo {

class Announcer;
class ComposerModel;
class DropWell;
class FileDrop;

// Files dragged onto the reading pane start a new mail with them: the composer's quiet new-mail well
// shows over the pane while they hover, and a drop opens a new mail from the account new mail is
// written from with the files pending for it. Refused while a draft is open or opening, or with no
// account to write from; folders and files over the back end's limit the well refuses by itself.
// The pane stays the caller's and must outlive the target. Main thread only.
class NewMailDropTarget : public Gtk::Overlay {
public:
    NewMailDropTarget(Gtk::Widget& content, std::shared_ptr<ComposerModel> composer,
                      std::shared_ptr<Announcer> announcer = nullptr);
    ~NewMailDropTarget() override;
    NewMailDropTarget(const NewMailDropTarget&) = delete;
    NewMailDropTarget& operator=(const NewMailDropTarget&) = delete;

    // Whether a drop would be taken now.
    [[nodiscard]] bool isEnabled() const;
    [[nodiscard]] DropWell& well() noexcept { return *well_; }

private:
    void refresh();

    std::shared_ptr<ComposerModel> composer_;
    std::unique_ptr<DropWell> well_;
    std::unique_ptr<FileDrop> drop_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
