#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reading/thread_column.hpp"
#include "ui/observation/observable.hpp"
#include "ui/reading/thread_rendering.hpp"
#include "ui/reading/visibility_tracker.hpp"
#include "ui/renderer/link_target.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class ComposerModel;
class FollowUpLine;
class InboxModel;
class MessageMapView;
class ReplyArea;
class ThreadPaneModel;
class ThreadToolbarView;
class TodoLine;

// Fades the bottom of the scroll area into the pane's ground. Takes no pointer and is not heard.
class BottomFade : public Gtk::Widget {
public:
    static constexpr double kHeight = 12;
    BottomFade();

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};

// Where the link under the pointer leads: its host, else its scheme, on a small raised surface at
// most 280 points wide, cut in the middle. Not heard: the link itself is.
class HoveredLinkLine : public Gtk::Widget {
public:
    static constexpr double kMaximumWidth = 280;
    static constexpr double kHeight = 24;
    static constexpr double kPadding = 8;

    // The host, else the scheme; none when the link has neither.
    [[nodiscard]] static std::optional<std::string> text(const LinkTarget& link);

    HoveredLinkLine();
    ~HoveredLinkLine() override;
    HoveredLinkLine(const HoveredLinkLine&) = delete;
    HoveredLinkLine& operator=(const HoveredLinkLine&) = delete;

    // Hides the line for none, or a link without host or scheme.
    void show(const std::optional<LinkTarget>& link);
    [[nodiscard]] const Gtk::Label& label() const noexcept { return label_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Gtk::Label label_;
};

// One open thread: the toolbar, the scroll area with the thread column and the message map, the
// bottom fade and the hovered-link line over it, and the reply area below. The scroll area is made
// anew for each thread id, so each thread starts at the top; the tracker and the hovered link
// carry over from thread to thread. Applies the pane's scroll requests without animation and
// measures the scroll area and its cells for the tracker after each layout. An accessible group
// named "Thread". Main thread only.
class OpenThread : public Gtk::Box {
public:
    static constexpr const char* kAccessibleLabel = "Thread";
    // From this many messages on, the scroll area shows no scroll bar.
    static constexpr std::size_t kHiddenIndicatorsFrom = 3;

    // With `rendering`, each thread opened prepares the threads after it, and the pool's idle web
    // views follow the column's width.
    // With `composer`, the thread's header shows its follow-up reminder and the reply area sits at
    // its foot.
    OpenThread(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ThreadPaneModel> pane, ThreadCardMaker makeCard = {},
               std::shared_ptr<ThreadRendering> rendering = nullptr, std::shared_ptr<ComposerModel> composer = nullptr);
    ~OpenThread() override;
    OpenThread(const OpenThread&) = delete;
    OpenThread& operator=(const OpenThread&) = delete;

    // The link under the pointer in a rendered body; the cards set and clear it.
    Observable<std::optional<LinkTarget>> hoveredLink;

    [[nodiscard]] VisibilityTracker& visibility() noexcept { return visibility_; }
    [[nodiscard]] Gtk::ScrolledWindow& scroller() noexcept { return *scroller_; }
    [[nodiscard]] ThreadColumn& column() noexcept { return *column_; }
    [[nodiscard]] const BottomFade& fade() const noexcept { return fade_; }
    [[nodiscard]] const HoveredLinkLine& linkLine() const noexcept { return linkLine_; }
    // The thread id the scroll area was made for.
    [[nodiscard]] const ThreadID& threadID() const noexcept { return threadID_; }
    // The slots of the toolbar, the message map and the reply area.
    [[nodiscard]] Gtk::Box& toolbarSlot() noexcept { return toolbar_; }
    [[nodiscard]] Gtk::Box& mapSlot() noexcept { return map_; }
    [[nodiscard]] Gtk::Box& replySlot() noexcept { return reply_; }
    [[nodiscard]] ThreadToolbarView& toolbar() noexcept { return *toolbarView_; }
    [[nodiscard]] MessageMapView& map() noexcept { return *mapView_; }
    // The reply area below the scroll area; present with a composer.
    [[nodiscard]] ReplyArea* replyArea() noexcept { return replyArea_.get(); }
    // The open thread's follow-up line, in the column's header.
    [[nodiscard]] FollowUpLine* followUp() noexcept { return followUp_.get(); }
    [[nodiscard]] TodoLine* todoLine() noexcept { return todoLine_.get(); }

private:
    void followThread();
    void prepareNextThreads();
    // `waitsForItems`: made for a newly opened thread whose items the pane has not yet replaced.
    void rebuildScrollArea(bool waitsForItems);
    void refreshIndicators();
    void requestScroll();
    // After each layout: the viewport's height, the cells' spans, then a waiting scroll request.
    void measureLayout();
    void connectFrameClock();
    void disconnectFrameClock();

    std::shared_ptr<InboxModel> inbox_;
    std::shared_ptr<ThreadPaneModel> pane_;
    ThreadCardMaker makeCard_;
    std::shared_ptr<ThreadRendering> rendering_;
    std::shared_ptr<ComposerModel> composer_;
    VisibilityTracker visibility_;
    ThreadID threadID_;
    Gtk::Box toolbar_;
    Gtk::Overlay area_;
    std::unique_ptr<Gtk::ScrolledWindow> scroller_;
    std::unique_ptr<ThreadColumn> column_;
    Gtk::Box map_;
    BottomFade fade_;
    HoveredLinkLine linkLine_;
    Gtk::Box reply_;
    std::unique_ptr<ThreadToolbarView> toolbarView_;
    std::unique_ptr<MessageMapView> mapView_;
    std::unique_ptr<FollowUpLine> followUp_;
    std::unique_ptr<TodoLine> todoLine_;
    std::unique_ptr<ReplyArea> replyArea_;
    std::optional<std::string> pendingScroll_;
    int measuredHeight_ = -1;
    int measuredWidth_ = -1;
    void* clock_ = nullptr;
    unsigned long layoutHandler_ = 0;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
