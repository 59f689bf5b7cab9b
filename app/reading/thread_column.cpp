/*
 * Lays out a thread as a heading followed by one cell for each item, in the pane's order. Heading
 * changes pass through a derived value to showHeading(), and item changes go to refreshItems(),
 * which keeps the cells of unchanged items, makes the others through the card maker and hands on
 * the keyboard when its cell leaves. Once laid out, reportSpans() has the cells tell the tracker
 * where they lie, and topOf() finds one position by id. Under the subject, the participants view
 * chooses between one line and a stacked pair by the width it is given.
 */
#include "app/reading/thread_column.hpp"
#include "app/gtk/ring_focus.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "app/design/text_fonts.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/reading/detail/unheard.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

constexpr int kHeaderSpacing = 8;
constexpr int kHeaderInset = 24;
constexpr int kColumnHeaderBottom = 4;
// The constructor adds both side margins, 24 + 28 = 52, to the width cap, so kMaximumWidth limits
// the content between them.
constexpr int kColumnLeading = 24;
constexpr int kColumnTrailing = 28;
constexpr int kColumnBottom = 24;
// Above a message that runs on from the one before without a header, and above every other item.
constexpr int kContinuationTop = 4;
constexpr int kItemTop = 12;

void setAccessibleLabel(Gtk::Widget& widget, const std::string& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

// WORD_CHAR breaks between words first and inside a word only when it is too long for the line.
// The label is hidden from assistive technologies because the view that holds it carries the
// spoken text.
void styleMetadata(Gtk::Label& label, bool wraps) {
    applyTextStyle(label, TextStyle::metadata, true);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    label.set_xalign(0);
    if (wraps) {
        label.set_wrap(true);
        label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    }
    detail::hideFromAssistiveTechnologies(label);
}

int lineNaturalWidth(const Gtk::Widget& widget) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    return natural;
}

// Gives the widget's box in the coordinates of area, or nothing when GTK can't relate the two, for
// instance when they share no ancestor.
std::optional<graphene_rect_t> boundsIn(const Gtk::Widget& widget, Gtk::Widget& area) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(const_cast<GtkWidget*>(widget.gobj()), area.gobj(), &bounds)) return std::nullopt;
    return bounds;
}

// Only an open message without a header gets 4; an open one with its header, or any other kind of
// item, gets 12.
int itemTopPadding(const ThreadItem& item) {
    const auto* open = std::get_if<ThreadItem::Open>(&item.value);
    return open && !open->showsHeader ? kContinuationTop : kItemTop;
}

// Without a thread only the subject is filled, and the empty participants make showHeading() hide
// that line. Without an inbox the account and the space names stay unknown, but the line is still
// made.
ThreadColumnHeading headingOf(const ThreadPaneModel& pane, const InboxModel* inbox) {
    ThreadColumnHeading heading{.subject = pane.displaySubject()};
    const auto& thread = pane.thread.get();
    if (!thread) return heading;
    const auto spaceName = [inbox](const std::string& id) -> std::optional<std::string> {
        if (!inbox) return std::nullopt;
        return inbox->spaceName(id);
    };
    std::optional<std::string> account;
    if (inbox) account = inbox->accountLabel(thread->id.accountID);
    heading.participants =
        ParticipantsLine::make(*thread, pane.messages.get().size(), pane.wording(), spaceName, std::move(account));
    return heading;
}

}  // namespace

ParticipantsLineView::ParticipantsLineView()
    : Glib::ObjectBase("VelmoParticipantsLine"), stacked_(Gtk::Orientation::VERTICAL, 0) {
    styleMetadata(oneLine_, false);
    styleMetadata(first_, true);
    styleMetadata(second_, true);
    stacked_.append(first_);
    stacked_.append(second_);
    detail::hideFromAssistiveTechnologies(stacked_);
    // Parented straight to this widget with no container between, so this class has to measure,
    // allocate, draw and finally unparent both children itself.
    oneLine_.set_parent(*this);
    stacked_.set_parent(*this);
}

ParticipantsLineView::~ParticipantsLineView() {
    oneLine_.unparent();
    stacked_.unparent();
}

void ParticipantsLineView::setLine(const ParticipantsLine& line) {
    if (line == line_) return;
    line_ = line;
    oneLine_.set_text(line_.oneLine());
    first_.set_text(line_.firstLine());
    const auto rest = line_.secondLine();
    // An absent second line is emptied and hidden, so it takes no height in the stack.
    second_.set_text(rest.value_or(""));
    second_.set_visible(rest.has_value());
    // The spoken form doesn't depend on which form is drawn: a first line "A" with a second "B" is
    // heard as "A, B".
    std::string spoken = line_.firstLine();
    if (rest) spoken += ", " + *rest;
    setAccessibleLabel(*this, spoken);
    queue_resize();
}

bool ParticipantsLineView::fitsOneLine(int width) const { return width < 0 || lineNaturalWidth(oneLine_) <= width; }

// Height follows width, since a narrower view may change to the stacked form and wrap.
Gtk::SizeRequestMode ParticipantsLineView::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void ParticipantsLineView::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                         int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    int ignored = 0;
    // The minimum comes from the stacked form, so the column can become narrower than the single
    // line, while the natural width asks for that line in full. With a stacked minimum of 80 and a
    // line of 300 this gives 80 and 300. The max keeps natural from falling below minimum, which
    // GTK requires.
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        stacked_.measure(orientation, -1, minimum, natural, ignored, ignored);
        natural = std::max(minimum, lineNaturalWidth(oneLine_));
        return;
    }
    // The same test as in size_allocate_vfunc(), so the height asked for belongs to the form that
    // will be drawn.
    if (fitsOneLine(forSize)) {
        oneLine_.measure(orientation, -1, minimum, natural, ignored, ignored);
    } else {
        stacked_.measure(orientation, forSize, minimum, natural, ignored, ignored);
    }
}

void ParticipantsLineView::size_allocate_vfunc(int width, int height, int baseline) {
    oneLineFits_ = fitsOneLine(width);
    // Both are laid out; only the chosen one is drawn, and the other is kept unmapped, as a
    // stack keeps the pages it does not show.
    if (oneLine_.get_child_visible() != oneLineFits_) oneLine_.set_child_visible(oneLineFits_);
    if (stacked_.get_child_visible() == oneLineFits_) stacked_.set_child_visible(!oneLineFits_);
    // A label that neither wraps nor ellipsizes can't be narrower than its text, and GTK warns
    // about an allocation below the minimum. At a width of 200, a line of 300 is therefore still
    // given 300 while it is hidden.
    oneLine_.size_allocate(Gtk::Allocation(0, 0, std::max(width, lineNaturalWidth(oneLine_)), height), baseline);
    stacked_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
}

void ParticipantsLineView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (oneLineFits_) snapshot_child(oneLine_, snapshot);
    else snapshot_child(stacked_, snapshot);
}

// id_ is read from item_ and not from the moved-from parameter, so item_ must stay declared before
// id_. A null card leaves a cell that holds only its top margin.
ThreadItemCell::ThreadItemCell(ThreadItem item, std::unique_ptr<Gtk::Widget> card, VisibilityTracker& tracker)
    : item_(std::move(item)),
      id_(item_.id()),
      card_(std::move(card)),
      frame_(Gtk::Orientation::VERTICAL, 0),
      tracker_(tracker) {
    frame_.set_margin_top(itemTopPadding(item_));
    if (card_) frame_.append(*card_);
    setChild(&frame_);
}

// Detaches frame_, a plain member, before it is destroyed. The span is withdrawn only if one was
// ever reported.
ThreadItemCell::~ThreadItemCell() {
    setChild(nullptr);
    if (reported_) tracker_.removeSpan(id_);
}

// Repeated reports of an unchanged position stop here, so the tracker hears only of real moves.
void ThreadItemCell::report(VisibilityTracker::Span span) {
    if (reported_ == span) return;
    reported_ = span;
    tracker_.setSpan(span, id_);
}

ThreadColumn::ThreadColumn(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ThreadPaneModel> pane,
                           VisibilityTracker& tracker, Observable<std::optional<LinkTarget>>& hoveredLink,
                           ThreadCardMaker makeCard, bool waitsForItems)
    : CappedWidth(kMaximumWidth + kColumnLeading + kColumnTrailing, Placement::centred),
      inbox_(std::move(inbox)),
      pane_(std::move(pane)),
      tracker_(tracker),
      hoveredLink_(hoveredLink),
      makeCard_(std::move(makeCard)),
      stack_(Gtk::Orientation::VERTICAL, 0),
      header_(Gtk::Orientation::VERTICAL, kHeaderSpacing) {
    set_hexpand(true);
    stack_.set_margin_start(kColumnLeading);
    stack_.set_margin_end(kColumnTrailing);
    stack_.set_margin_bottom(kColumnBottom);

    // Made through g_object_new because GTK takes the accessible role at construction and doesn't
    // let it change once the accessible context is realized.
    auto* subject = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr));
    subject_ = Glib::wrap(GTK_LABEL(subject));
    subject_->set_wrap(true);
    subject_->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    subject_->set_xalign(0);
    subject_->set_selectable(true);
    ringSelectableText(*subject_);
    applyTextStyle(*subject_, TextStyle::threadSubject);
    subject_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));

    header_.set_margin_start(kHeaderInset);
    header_.set_margin_end(kHeaderInset);
    header_.set_margin_top(kHeaderInset);
    header_.set_margin_bottom(kColumnHeaderBottom);
    header_.append(*subject_);
    header_.append(participants_);
    header_.append(followUp_);
    header_.append(todo_);
    stack_.append(header_);
    setChild(&stack_);

    // Plain pointers are enough: inbox_ and pane_ keep both objects alive, and the destructor
    // resets heading_ while they are still held. The inbox may be null, which headingOf() handles.
    const auto compute = [inbox = inbox_.get(), pane = pane_.get()] { return headingOf(*pane, inbox); };
    if (inbox_) {
        // The names are plain maps of the inbox: a stored account name renames at once, and the
        // sidebar's names are told through the layout's version that moves after them.
        heading_ = std::make_unique<Derived<ThreadColumnHeading>>(compute, pane_->thread, pane_->messages,
                                                                  inbox_->sidebar, inbox_->layoutVersion,
                                                                  inbox_->accountNames);
    } else {
        heading_ = std::make_unique<Derived<ThreadColumnHeading>>(compute, pane_->thread, pane_->messages);
    }
    subscriptions_.push_back(heading_->subscribe([this] { showHeading(heading_->get()); }));
    subscriptions_.push_back(pane_->items.subscribe([this] { refreshItems(); }));
    showHeading(heading_->get());
    // When waiting, the column stays without cells until the pane's items next announce a change.
    if (!waitsForItems) refreshItems();
}

// The subscription to heading_ is dropped before heading_ itself. The cells go next and take their
// spans out of the tracker, and stack_ is detached last because it is a plain member.
ThreadColumn::~ThreadColumn() {
    subscriptions_.clear();
    heading_.reset();
    cells_.clear();
    setChild(nullptr);
}

// Absent participants are replaced with an empty line as well as hidden, so no names from an
// earlier thread remain in the view.
void ThreadColumn::showHeading(const ThreadColumnHeading& heading) {
    subject_->set_text(heading.subject);
    participants_.setLine(heading.participants.value_or(ParticipantsLine{}));
    participants_.set_visible(heading.participants.has_value());
}

// Matches cells by equality of the whole item, not by id: a message that was opened or changed
// gets a new cell, while an unchanged one keeps its widgets and whatever state they hold.
void ThreadColumn::refreshItems() {
    const auto& items = pane_->items.get();
    const ThreadWording wording = pane_->wording();
    std::vector<std::unique_ptr<ThreadItemCell>> next;
    next.reserve(items.size());
    for (const ThreadItem& item : items) {
        // Cells already moved into next are null and are skipped, so two equal items never claim
        // the same cell; the second takes another match or gets a new one.
        const auto kept = std::find_if(cells_.begin(), cells_.end(),
                                       [&item](const auto& cell) { return cell && cell->item() == item; });
        if (kept != cells_.end()) {
            next.push_back(std::move(*kept));
            continue;
        }
        std::unique_ptr<Gtk::Widget> card;
        if (makeCard_) card = makeCard_(item, *pane_, wording, hoveredLink_);
        next.push_back(std::make_unique<ThreadItemCell>(item, std::move(card), tracker_));
    }
    // Cells no longer shown leave, and take their spans with them. The keyboard in one of them
    // goes to the card that takes its place: left to GTK, it would move a frame later to the
    // first control it finds, the thread's heading.
    std::optional<std::pair<std::size_t, std::string>> focused;
    // What is still non-null here is leaving. The index is the place in the old order, which
    // focusReplacement() needs, and focus is looked for before the cell is removed from the stack.
    for (std::size_t index = 0; index < cells_.size(); ++index) {
        auto& cell = cells_[index];
        if (!cell) continue;
        if (!focused && dropFocusWithin(*cell)) focused.emplace(index, cell->id());
        stack_.remove(*cell);
    }
    // Destroyed before the new cells can report: an old and a new cell may share an id, and the
    // old one's destructor removes the span held under it.
    cells_.clear();
    // Each cell is placed after the one before it, starting from the header. With B kept and A new
    // in front of it, A is inserted after the header and B is then moved behind A.
    Gtk::Widget* previous = &header_;
    for (auto& cell : next) {
        if (cell->get_parent() == nullptr) stack_.insert_child_after(*cell, *previous);
        else stack_.reorder_child_after(*cell, *previous);
        previous = cell.get();
    }
    cells_ = std::move(next);
    // Runs after cells_ holds the new list, because the replacement is looked up there.
    if (focused) focusReplacement(focused->first, focused->second);
}

void ThreadColumn::focusReplacement(std::size_t index, const std::string& id) {
    if (cells_.empty()) return;
    // The same message opened or redrawn, else what came in at its place: the first message the
    // earlier line stood for.
    const auto same = std::find_if(cells_.begin(), cells_.end(), [&id](const auto& cell) { return cell->id() == id; });
    // The old index may lie beyond a shorter list, so it is clamped: index 5 with three cells left
    // gives cell 2, the last.
    ThreadItemCell& target = same != cells_.end() ? **same : *cells_[std::min(index, cells_.size() - 1)];
    // Once the card has been laid out: a sender's header chooses there which of its two forms it
    // draws, and hides the other from the keyboard. A tick comes before its frame's layout, so the
    // second tick follows the first layout.
    auto ticks = std::make_shared<int>(0);
    // The callback belongs to target and goes with it, so the captured reference does not outlive
    // the cell. The count is shared so that copies of the callback see the same number.
    target.add_tick_callback([&target, ticks](const Glib::RefPtr<Gdk::FrameClock>&) {
        if (++*ticks < 2) return true;
        // A keyboard that went somewhere meanwhile stays there.
        GtkRoot* root = gtk_widget_get_root(target.gobj());
        // The root is null if the cell was taken out of its window in the meantime, and then
        // nothing is focused.
        if (root != nullptr && gtk_root_get_focus(root) == nullptr) {
            (void)target.child_focus(Gtk::DirectionType::TAB_FORWARD);
        }
        return false;
    });
}

// Needs a finished layout, since the positions come from the current allocation. A cell whose
// bounds can't be computed keeps the span it last reported.
void ThreadColumn::reportSpans(Gtk::Widget& area) {
    for (const auto& cell : cells_) {
        const auto bounds = boundsIn(*cell, area);
        if (!bounds) continue;
        // std::round takes halves away from zero, as the tracker expects.
        const double top = std::round(bounds->origin.y);
        // Rounds the bottom edge itself and not the height, so cells that touch share an edge. A
        // top of 10.4 and a height of 20.3 give 10 and 31, and a neighbour starting at 30.7 also
        // starts at 31.
        const double bottom = std::round(bounds->origin.y + bounds->size.height);
        cell->report({top, bottom});
    }
}

// Gives the top of the header or of the cell with this id, in the coordinates of area, or nothing
// for an unknown id. Bounds leave out a widget's own margin, so the header's 24 is subtracted: an
// origin of 24 gives 0. A cell needs no such step, as its top margin belongs to the frame inside
// it and is already counted.
std::optional<double> ThreadColumn::topOf(const std::string& id, Gtk::Widget& area) const {
    const Gtk::Widget* target = nullptr;
    if (id == kHeaderID) {
        target = &header_;
    } else {
        for (const auto& cell : cells_) {
            if (cell->id() == id) target = cell.get();
        }
    }
    if (target == nullptr) return std::nullopt;
    const auto bounds = boundsIn(*target, area);
    if (!bounds) return std::nullopt;
    // The header's own top padding scrolls with it.
    return bounds->origin.y - (target == &header_ ? kHeaderInset : 0);
}

}  // namespace velmo
