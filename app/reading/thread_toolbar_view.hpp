#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/inline_hint.hpp"
#include "ui/observation/observable.hpp"
#include "ui/reading/thread_toolbar.hpp"

namespace velmo {

class InboxModel;
class InlineHintSource;
class StyledButton;
class ThreadPaneModel;
class TourAnchorAttachment;

// One icon button of the reading toolbar: a 28-point square with a 20-point symbol, active and
// available as its item says, disabled unless the item is enabled. A click activates the toolkit
// action of its command in the command table, which also takes the click away while the command
// cannot run. Its title and key show as an inline hint on hover, when forced, and
// also on a disabled button, with the note "Not available yet": the hint hangs on the wrapper
// around the button, which neither the item nor the action disables. `hover` runs whenever the
// pointer enters. Spoken as the item's accessible label with the hint "Key …". Main thread only.
class ToolbarButton : public SingleChildWidget {
public:
    static constexpr double kSymbolSize = 20;
    static constexpr double kSide = 28;

    ToolbarButton(ThreadToolbarItem item, bool isHinted, InlineHintEdge edge, std::function<void()> hover);
    ~ToolbarButton() override;
    ToolbarButton(const ToolbarButton&) = delete;
    ToolbarButton& operator=(const ToolbarButton&) = delete;

    void setHinted(bool isHinted);

    [[nodiscard]] const ThreadToolbarItem& item() const noexcept { return item_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] InlineHintSource& hint() noexcept { return *hint_; }
    // What the hint reads: title, key and the note of a disabled button.
    [[nodiscard]] InlineHintLabel hintLabel() const;

private:
    ThreadToolbarItem item_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<InlineHintSource> hint_;
    std::unique_ptr<TourAnchorAttachment> tourAnchor_;  // Archive and Snooze, which the tour points at
};

// The bar over the open thread: triage buttons, a hairline divider, reply buttons, and navigation
// at the far right, in a content column at most 696 points less twice the inset wide, padded 24
// and 28 points plus the inset and centred. Always 52 points high on the pane's ground with a
// hairline at its foot, empty while no thread is open. One accessible group, "Thread actions".
// Each button names the action of its command in the command table (`win.archive`,
// `win.next-thread` ...), which the keys and the palette run too. Main thread only.
class ThreadToolbarView : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    static constexpr const char* kAccessibleLabel = "Thread actions";
    static constexpr int kHeight = 52;
    static constexpr double kMaximumWidth = 696;
    static constexpr int kLeadingPadding = 24;
    static constexpr int kTrailingPadding = 28;
    static constexpr int kSpacing = 4;
    static constexpr int kDividerHeight = 16;
    static constexpr int kMinimumGap = 16;

    ThreadToolbarView(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ThreadPaneModel> pane, double inset = 0);
    ~ThreadToolbarView() override;
    ThreadToolbarView(const ThreadToolbarView&) = delete;
    ThreadToolbarView& operator=(const ThreadToolbarView&) = delete;

    void setInset(double inset);

    [[nodiscard]] const std::optional<ThreadToolbar>& toolbar() const noexcept { return toolbar_; }
    // The buttons in display order; none while no thread is open.
    [[nodiscard]] std::vector<ToolbarButton*> buttons() const;
    [[nodiscard]] ToolbarButton* button(ThreadPaneAction action) const;
    [[nodiscard]] const Gtk::Box& content() const noexcept { return content_; }
    [[nodiscard]] const Gtk::Widget& divider() const noexcept { return divider_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void refresh();
    void refreshHints();
    void clear();
    [[nodiscard]] std::unique_ptr<ToolbarButton> make(const ThreadToolbarItem& item, InlineHintEdge edge);
    [[nodiscard]] double pixelLength() const;

    std::shared_ptr<InboxModel> inbox_;
    std::shared_ptr<ThreadPaneModel> pane_;
    double inset_;
    std::optional<ThreadToolbar> toolbar_;
    Gtk::Box content_;
    Gtk::Box divider_;
    Gtk::Box gap_;
    std::vector<std::unique_ptr<ToolbarButton>> buttons_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
