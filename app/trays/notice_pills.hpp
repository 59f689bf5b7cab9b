#pragma once
#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "ui/observation/observable.hpp"

namespace velmo {

class FailurePill;
class InboxModel;
class NoticePill;
class UndoPill;

// The pills over the foot of the thread list, as the inbox model has them: the failure pill on
// top, then the undo offer of the last triage action, or else its one-line notice. Changes show at
// once. Main thread only.
class NoticePills : public Gtk::Box {
public:
    explicit NoticePills(std::shared_ptr<InboxModel> model);
    ~NoticePills() override;

    // None while the model has nothing of the kind to show.
    [[nodiscard]] FailurePill* failurePill() noexcept { return failure_.get(); }
    [[nodiscard]] UndoPill* undoPill() noexcept { return undo_.get(); }
    [[nodiscard]] NoticePill* noticePill() noexcept { return notice_.get(); }

private:
    void refresh();

    std::shared_ptr<InboxModel> model_;
    std::unique_ptr<FailurePill> failure_;
    std::unique_ptr<UndoPill> undo_;
    std::unique_ptr<NoticePill> notice_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
