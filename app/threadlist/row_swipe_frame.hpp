#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "app/gtk/single_child_widget.hpp"
#include "ui/threadlist/swipe_layers.hpp"

typedef struct _GskRenderNode GskRenderNode;

namespace velmo {

// Wraps a thread row and draws its swipe: while the row has swipe layers, its picture is recorded
// once and then only moved sideways, the action picture ("Archive" or "Later" with its icon) lies
// beneath, and only the strip the moved card uncovers shows it. Springs and fades run on the
// widget's frame clock. The row swipe controller reaches it through `swipe()`. Main thread only.
class RowSwipeFrame : public SingleChildWidget {
public:
    // `now` stands in for the frame clock (seconds) in tests.
    explicit RowSwipeFrame(std::function<double()> now = {});
    ~RowSwipeFrame() override;

    [[nodiscard]] const std::shared_ptr<SwipeRowState>& swipe() const noexcept { return swipe_; }
    // How often the row's own picture was recorded and the action picture made.
    [[nodiscard]] int contentRecordings() const noexcept { return contentRecordings_; }
    [[nodiscard]] int actionPicturesMade() const noexcept { return actionPicturesMade_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    [[nodiscard]] double now() const;
    void startTicking();
    void recordContent();
    void makeActionPicture(RowSwipeAction action, bool filled);
    void appendLayers(GtkSnapshot* snapshot, double offset, std::optional<RowSwipeAction> action, bool isHidden);
    void dropNodes();

    std::function<double()> now_;
    std::shared_ptr<SwipeRowState> swipe_;
    GskRenderNode* content_ = nullptr;
    bool isContentStale_ = true;
    GskRenderNode* actionPicture_ = nullptr;
    std::optional<std::pair<RowSwipeAction, bool>> pendingAction_;
    unsigned tickId_ = 0;
    int contentRecordings_ = 0;
    int actionPicturesMade_ = 0;
};

}  // namespace velmo
