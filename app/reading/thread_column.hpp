#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/capped_width.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/derived.hpp"
#include "ui/observation/observable.hpp"
#include "ui/reading/participants_line.hpp"
#include "ui/reading/thread_folding.hpp"
#include "ui/reading/visibility_tracker.hpp"
#include "ui/renderer/link_target.hpp"

namespace velmo {

class InboxModel;
class ThreadPaneModel;
class ThreadWording;

// What the column's header draws: the subject, and with a thread its participants line.
struct ThreadColumnHeading {
    std::string subject;
    std::optional<ParticipantsLine> participants{};

    bool operator==(const ThreadColumnHeading&) const = default;
};

// The participants line: every part on one line when that fits the width, else the participants
// alone above the rest, each wrapping. One element to assistive technologies, reading both.
class ParticipantsLineView : public Gtk::Widget {
public:
    ParticipantsLineView();
    ~ParticipantsLineView() override;
    ParticipantsLineView(const ParticipantsLineView&) = delete;
    ParticipantsLineView& operator=(const ParticipantsLineView&) = delete;

    void setLine(const ParticipantsLine& line);
    [[nodiscard]] const ParticipantsLine& line() const noexcept { return line_; }
    // Whether the last allocation stood everything on one line.
    [[nodiscard]] bool isOneLine() const noexcept { return oneLineFits_; }
    [[nodiscard]] const Gtk::Label& oneLine() const noexcept { return oneLine_; }
    [[nodiscard]] const Gtk::Label& firstLine() const noexcept { return first_; }
    [[nodiscard]] const Gtk::Label& secondLine() const noexcept { return second_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    [[nodiscard]] bool fitsOneLine(int width) const;

    ParticipantsLine line_;
    Gtk::Label oneLine_;
    Gtk::Box stacked_;
    Gtk::Label first_;
    Gtk::Label second_;
    bool oneLineFits_ = true;
};

// What one item of the column shows: the message card, or the earlier-messages line.
using ThreadCardMaker = std::function<std::unique_ptr<Gtk::Widget>(
    const ThreadItem& item, ThreadPaneModel& pane, const ThreadWording& wording,
    Observable<std::optional<LinkTarget>>& hoveredLink)>;

// One item of the column with the space above it; its span leaves the tracker with it.
class ThreadItemCell : public SingleChildWidget {
public:
    ThreadItemCell(ThreadItem item, std::unique_ptr<Gtk::Widget> card, VisibilityTracker& tracker);
    ~ThreadItemCell() override;

    [[nodiscard]] const ThreadItem& item() const noexcept { return item_; }
    [[nodiscard]] const std::string& id() const noexcept { return id_; }
    // The span last handed to the tracker.
    [[nodiscard]] const std::optional<VisibilityTracker::Span>& reported() const noexcept { return reported_; }
    // Hands the tracker the span when its rounded value changed.
    void report(VisibilityTracker::Span span);

private:
    ThreadItem item_;
    std::string id_;
    std::unique_ptr<Gtk::Widget> card_;
    Gtk::Box frame_;
    VisibilityTracker& tracker_;
    std::optional<VisibilityTracker::Span> reported_;
};

// The open thread's scrolling content: the header block (subject, participants line, follow-up
// and to-do lines) and one cell per item of the pane, at most 696 points wide, centred in the
// scroll area. Main thread only.
class ThreadColumn : public CappedWidth {
public:
    static constexpr double kMaximumWidth = 696;
    // The id the header block answers scroll requests to.
    static constexpr const char* kHeaderID = "subject";

    // `waitsForItems`: the pane still holds the previous thread's items (it stores a new thread
    // before it empties them), so the column shows none until the items next change.
    ThreadColumn(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ThreadPaneModel> pane,
                 VisibilityTracker& tracker, Observable<std::optional<LinkTarget>>& hoveredLink,
                 ThreadCardMaker makeCard, bool waitsForItems = false);
    ~ThreadColumn() override;
    ThreadColumn(const ThreadColumn&) = delete;
    ThreadColumn& operator=(const ThreadColumn&) = delete;

    // Hands the tracker each cell's span in `area`'s coordinates, rounded to whole points.
    void reportSpans(Gtk::Widget& area);
    // The top edge of the header ("subject") or of an item's cell in `area`'s coordinates; none
    // for an id the column does not hold.
    [[nodiscard]] std::optional<double> topOf(const std::string& id, Gtk::Widget& area) const;

    [[nodiscard]] Gtk::Label& subject() noexcept { return *subject_; }
    [[nodiscard]] ParticipantsLineView& participants() noexcept { return participants_; }
    [[nodiscard]] Gtk::Box& header() noexcept { return header_; }
    // Where the follow-up and to-do lines go.
    [[nodiscard]] Gtk::Box& followUpSlot() noexcept { return followUp_; }
    [[nodiscard]] Gtk::Box& todoSlot() noexcept { return todo_; }
    [[nodiscard]] const std::vector<std::unique_ptr<ThreadItemCell>>& cells() const noexcept { return cells_; }
    // The width of the header and the cards, inside the column's padding.
    [[nodiscard]] int contentWidth() const { return stack_.get_width(); }

private:
    void showHeading(const ThreadColumnHeading& heading);
    void refreshItems();
    // Gives the keyboard, taken off the cell that was at `index` with item `id`, to its replacement.
    void focusReplacement(std::size_t index, const std::string& id);

    std::shared_ptr<InboxModel> inbox_;
    std::shared_ptr<ThreadPaneModel> pane_;
    VisibilityTracker& tracker_;
    Observable<std::optional<LinkTarget>>& hoveredLink_;
    ThreadCardMaker makeCard_;
    Gtk::Box stack_;
    Gtk::Box header_;
    // A heading to assistive technologies, which GtkLabel can be only from its construction.
    Gtk::Label* subject_;
    ParticipantsLineView participants_;
    Gtk::Box followUp_;
    Gtk::Box todo_;
    std::vector<std::unique_ptr<ThreadItemCell>> cells_;
    // Over the pane's thread and messages and, with an inbox, the names it gives spaces and accounts.
    std::unique_ptr<Derived<ThreadColumnHeading>> heading_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
