#include "app/threadlist/thread_list_column.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/root.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "app/accounts/account_notices.hpp"
#include "app/design/list_state_views.hpp"
#include "app/design/sync_progress_views.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/context_menu.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/next_paint_call.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/threadlist/thread_context_menu_view.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/trays/connect_account_state_view.hpp"
#include "app/trays/triage_bar.hpp"
#include "platform/async/clock.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/notifications/login_code_clipboard.hpp"
#include "ui/listlayout/thread_row_presentation.hpp"

namespace velmo {
namespace {

// The column's paddings and heights, in points.
constexpr int kColumnSearchInset = 24;
constexpr int kColumnChipsLeading = 32;
constexpr int kColumnTextLeading = 32;
constexpr int kColumnTextTrailing = 24;
constexpr int kColumnStatusVertical = 12;
constexpr int kColumnStatusOverlayHeight = 56;
constexpr int kColumnStatusOverlayBottom = 12;

// The bottom stack over the list: only its children take the pointer, so the list between and
// around them stays clickable.
class ThreadListBottomStack final : public Gtk::Box {
public:
    ThreadListBottomStack() : Gtk::Box(Gtk::Orientation::VERTICAL) {}

protected:
    bool contains_vfunc(double, double) const override { return false; }
};

void setAccessibleHidden(Gtk::Widget& widget, bool hidden) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, hidden, -1);
}

// Seen, touchable, enabled and heard, or none of them, keeping its place in the layout.
void setPresent(Gtk::Widget& widget, bool present) {
    widget.set_opacity(present ? 1 : 0);
    widget.set_can_target(present);
    widget.set_sensitive(present);
    setAccessibleHidden(widget, !present);
}

void clearBox(Gtk::Box& box) {
    while (Gtk::Widget* child = box.get_first_child()) box.remove(*child);
}

}  // namespace

ThreadListColumn::ThreadListColumn(Inputs inputs)
    : model_(std::move(inputs.model)),
      accounts_(std::move(inputs.accounts)),
      clipboard_(std::move(inputs.clipboard)),
      reduceMotion_(inputs.reduceMotion) {
    set_hexpand(true);
    set_vexpand(true);

    // Row 1: the search field, while a search is open.
    searchFieldRow_.set_margin_start(kColumnSearchInset);
    searchFieldRow_.set_margin_end(kColumnSearchInset);
    searchFieldRow_.set_size_request(-1, static_cast<int>(kSearchFieldRowHeight));
    column_.append(searchFieldRow_);
    // Row 2: the filter chips, always in place.
    chipsRow_.set_margin_start(kColumnChipsLeading);
    chipsRow_.set_hexpand(true);
    chipsRow_.set_halign(Gtk::Align::FILL);
    column_.append(chipsRow_);
    // Row 3: the completions, while a search is open.
    completionsRow_.set_margin_start(kColumnSearchInset);
    completionsRow_.set_hexpand(true);
    completionsRow_.set_halign(Gtk::Align::FILL);
    column_.append(completionsRow_);

    // Row 4: the list area.
    table_ = std::make_unique<ThreadTableView>(model_, std::move(inputs.tableEnvironment), inputs.density);
    table_->set_hexpand(true);
    table_->set_vexpand(true);
    tableLayer_.append(*table_);
    tableLayer_.set_hexpand(true);
    tableLayer_.set_vexpand(true);
    hearThroughContent(*this);
    hearThroughContent(listArea_);
    listArea_.set_child(tableLayer_);
    stateLayer_.set_hexpand(true);
    stateLayer_.set_vexpand(true);
    listArea_.add_overlay(stateLayer_);
    statusLayer_.set_valign(Gtk::Align::START);
    statusLayer_.set_halign(Gtk::Align::FILL);
    statusLayer_.set_size_request(-1, kColumnStatusOverlayHeight + kColumnStatusOverlayBottom);
    statusLayer_.set_can_target(false);
    listArea_.add_overlay(statusLayer_);
    progressLayer_.set_valign(Gtk::Align::START);
    progressLayer_.set_halign(Gtk::Align::FILL);
    progressLayer_.set_can_target(false);
    listArea_.add_overlay(progressLayer_);
    listArea_.set_vexpand(true);
    column_.append(listArea_);
    for (Gtk::Box* slot : {&recentSearches_, &searchEmpty_}) {
        slot->set_hexpand(true);
        slot->set_vexpand(true);
    }

    // Row 5: the window's status text.
    applyTextStyle(statusLine_, TextStyle::metadata);
    statusLine_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    statusLine_.set_wrap(true);
    statusLine_.set_lines(2);
    statusLine_.set_ellipsize(Pango::EllipsizeMode::END);
    statusLine_.set_xalign(0);
    statusLine_.set_halign(Gtk::Align::FILL);
    statusLine_.set_margin_start(kColumnTextLeading);
    statusLine_.set_margin_end(kColumnTextTrailing);
    statusLine_.set_margin_top(kColumnStatusVertical);
    statusLine_.set_margin_bottom(kColumnStatusVertical);
    statusLine_.set_visible(false);
    column_.append(statusLine_);
    set_child(column_);

    // The to-do list over the mail column, then the bottom stack over both.
    todo_.set_halign(Gtk::Align::FILL);
    todo_.set_valign(Gtk::Align::FILL);
    todo_.set_visible(false);
    add_overlay(todo_);
    bottomStack_ = std::make_unique<ThreadListBottomStack>();
    bottomStack_->set_valign(Gtk::Align::END);
    bottomStack_->set_halign(Gtk::Align::FILL);
    if (accounts_) {
        notices_ = std::make_unique<AccountNotices>(accounts_, model_, model_->mainExecutor(), systemSleep(),
                                                    reduceMotion_);
        bottomStack_->append(*notices_);
    }
    // The notification prompt card's place: unseen until the window puts a shown card in it.
    notificationPrompt_.set_visible(false);
    bottomStack_->append(notificationPrompt_);
    bottomStack_->append(outgoingPill_);
    triageBar_ = std::make_unique<TriageBar>(model_, reduceMotion_);
    bottomStack_->append(*triageBar_);
    add_overlay(*bottomStack_);
    signal_get_child_position().connect(sigc::mem_fun(*this, &ThreadListColumn::placeOverCover), false);

    tableFade_ = std::make_unique<FrameAnimator>(*table_, 1.0, [this](double value) { table_->set_opacity(value); });
    stateFade_ = std::make_unique<FrameAnimator>(stateLayer_, 1.0, [this](double value) { stateLayer_.set_opacity(value); });
    progressFade_ = std::make_unique<FrameAnimator>(progressLayer_, 0.0, [this](double value) {
        progressLayer_.set_opacity(value);
        // A line that faded out goes at the next turn, which nothing else may ask for.
        if (value <= 0 && progress_) {
            drawn_.reset();
            refresh_.request();
        }
    });

    ThreadContextMenu::Services services;
    services.clipboard = clipboard_;
    // The menu's copy is the chip's: the same clipboard hint and "Copied" on the row.
    services.copyCode = [this](ThreadListLayout::Row row, const ThreadID& id) {
        (void)table_->controller().copyLoginCode(row, id);
    };
    menu_ = std::make_unique<ThreadContextMenuView>(*this, model_, std::move(services));
    keepFocusAcrossMenu(menu_->popover(), [this](GtkWidget*) { return table_->focusSelectedRow(); });
    // The table's gestures ask for menus: a secondary click at its point, the Menu key and
    // Shift+F10 under the selected row.
    table_->controller().setContextMenuHandler([this](const ThreadTableController::ContextMenuRequest& request) {
        return openRowMenu(request);
    });

    values_ = std::make_unique<ThreadListColumnValues>(*model_, accounts_ ? &accounts_->signingIn() : nullptr);
    // Drawn on the next idle turn or frame start, with whatever else changed by then: the facts
    // are read once for all of it.
    facts_ = values_->facts().subscribe([this] { refresh_.request(); });
    refresh();
}

ThreadListColumn::~ThreadListColumn() {
    facts_.cancel();
    menu_.reset();
    if (stateView_) stateLayer_.remove(*stateView_);
    stateView_ = nullptr;
    clearBox(statusLayer_);
    clearBox(progressLayer_);
    if (bottomStack_) remove_overlay(*bottomStack_);
}

bool ThreadListColumn::placeOverCover(Gtk::Widget* child, Gdk::Rectangle& place) {
    if (child != bottomStack_.get() || !footCover_) return false;
    Gtk::Widget* cover = footCover_();
    graphene_rect_t covered;
    if (cover == nullptr || !cover->get_mapped() || !gtk_widget_compute_bounds(cover->gobj(), GTK_WIDGET(gobj()), &covered)) {
        return false;
    }
    const int width = get_width();
    const int height = get_height();
    int ignored = 0;
    int stackWidth = 0;
    int stackHeight = 0;
    bottomStack_->measure(Gtk::Orientation::HORIZONTAL, -1, ignored, stackWidth, ignored, ignored);
    bottomStack_->measure(Gtk::Orientation::VERTICAL, width, ignored, stackHeight, ignored, ignored);
    // The stack's children stand centred: what they draw spans their widest, within the column.
    const double drawnLeft = std::max(0.0, (width - stackWidth) / 2.0);
    const double drawnRight = std::min(static_cast<double>(width), (width + stackWidth) / 2.0);
    const double coverTop = covered.origin.y;
    const bool meets = stackWidth > 0 && covered.origin.x < drawnRight &&
                       covered.origin.x + covered.size.width > drawnLeft && coverTop < height &&
                       coverTop + covered.size.height > height - stackHeight;
    if (!meets) return false;
    place = Gdk::Rectangle(0, std::max(0, static_cast<int>(std::floor(coverTop)) - stackHeight), width, stackHeight);
    return true;
}

void ThreadListColumn::refreshChanged() {
    // A change of a followed value that left the facts as they were draws nothing.
    if (drawn_ && *drawn_ == values_->facts().get()) return;
    refresh();
}

bool ThreadListColumn::reduced() const { return Motion::isReduced(reduceMotion_); }

void ThreadListColumn::setReachable(bool reachable) {
    if (reachable_ == reachable) return;
    reachable_ = reachable;
    refresh();
}

void ThreadListColumn::setStatusLine(std::optional<std::string> line) {
    statusLine_.set_visible(line.has_value());
    statusLine_.set_text(line.value_or(""));
}

void ThreadListColumn::refresh() {
    const ThreadListColumnFacts facts = values_->facts().get();
    drawn_ = facts;
    applyChips(facts);
    applyListArea(facts);
    applyProgress(facts);
    applyTodos(facts);
}

void ThreadListColumn::applyChips(const ThreadListColumnFacts& facts) {
    searchFieldRow_.set_visible(facts.isSearching);
    // The completions' row takes room only while there is something to complete.
    completionsRow_.set_visible(facts.hasSuggestions);
    chipsRow_.set_size_request(-1, static_cast<int>(chipsRowHeight(facts.isSearching)));
    setPresent(chipsRow_, showsFilterChips(facts));
}

void ThreadListColumn::applyListArea(const ThreadListColumnFacts& facts) {
    const ListArea area = velmo::listArea(facts);
    // The table stays made: unbuilt, it is only out of sight, reach and hearing.
    table_->set_visible(area.buildsTable);
    setAccessibleHidden(*table_, !area.showsTable);
    table_->set_can_target(area.showsTable);
    table_->setListReachable(reachable_ && area.showsTable);
    const double tableOpacity = area.showsTable ? 1 : 0;
    if (tableOpacity != table_->get_opacity()) tableFade_->animate(tableOpacity, Motion::fadeAnimation());

    const bool stateChanged = !shownState_ || *shownState_ != area.state || area.title != area_.title ||
                              area.detail != area_.detail;
    area_ = area;
    if (stateChanged) {
        replaceState(area.state, facts);
    } else if (area.state == ListStateView::failed && failed_) {
        failed_->setRetrying(facts.isRetrying);
    } else if (area.state == ListStateView::connectAccount && connect_) {
        connect_->setSigningIn(facts.isSigningIn);
    } else if (area.state == ListStateView::emptyState) {
        // A new emptying, a stamp that came or went, or another action shows the state afresh.
        if (emptyStateMade_ != std::make_pair(landed_.stamp(facts), emptyStateActionTitle(facts))) {
            replaceState(area.state, facts);
        }
    }

    // The sync status over the skeleton and the empty state.
    if (area.statusOverlay) {
        if (!statusText_) {
            statusText_ = std::make_unique<SyncStatusText>(*area.statusOverlay);
            statusText_->set_valign(Gtk::Align::END);
            statusText_->set_halign(Gtk::Align::START);
            statusText_->set_hexpand(true);
            statusText_->set_margin_start(kColumnTextLeading);
            statusText_->set_margin_end(kColumnTextTrailing);
            statusText_->set_margin_bottom(kColumnStatusOverlayBottom);
            statusText_->set_size_request(-1, kColumnStatusOverlayHeight);
            statusLayer_.append(*statusText_);
        } else {
            statusText_->setLine(*area.statusOverlay);
        }
    } else if (statusText_) {
        statusLayer_.remove(*statusText_);
        statusText_.reset();
    }
    statusLayer_.set_visible(statusText_ != nullptr);
}

Gtk::Widget* ThreadListColumn::makeState(const ThreadListColumnFacts& facts) {
    const bool isReduced = reduced();
    skeleton_.reset();
    failed_.reset();
    connect_.reset();
    emptyState_.reset();
    switch (area_.state) {
        case ListStateView::clear: return nullptr;
        case ListStateView::skeleton:
            skeleton_ = std::make_unique<SkeletonList>(isReduced);
            return skeleton_.get();
        case ListStateView::failed: {
            std::weak_ptr<InboxModel> weak = model_;
            std::optional<FailedStateView::Words> words;
            if (facts.storeIsDamaged) {
                words = FailedStateView::Words{area_.title, area_.detail.value_or(""), std::string(kRepairTitle),
                                               std::string(kRepairingTitle)};
            }
            // The retry of a list failed on a damaged database is its repair.
            failed_ = std::make_unique<FailedStateView>(facts.isRetrying, [weak] {
                if (const auto model = weak.lock()) model->retryList();
            }, std::move(words));
            return failed_.get();
        }
        case ListStateView::recentSearches: return &recentSearches_;
        case ListStateView::searchEmpty: return &searchEmpty_;
        case ListStateView::connectAccount:
            connect_ = std::make_unique<ConnectAccountStateView>(facts.isSigningIn,
                                                                 [this] { addAccount(); });
            return connect_.get();
        case ListStateView::emptyState: {
            std::optional<EmptyStateView::Stamp> stamp;
            if (const auto offered = landed_.stamp(facts)) {
                // The moment read now is the one recorded, whenever the landing starts.
                stamp = EmptyStateView::Stamp{.lands = offered->lands,
                                              .onLanded = [this, moment = offered->moment] { landed_.land(moment); }};
            }
            std::function<void()> action;
            if (const auto chosen = facts.emptyStateAction) {
                std::weak_ptr<InboxModel> weak = model_;
                action = [weak, chosen = *chosen] {
                    if (const auto model = weak.lock()) model->performEmptyStateAction(chosen);
                };
            }
            emptyStateMade_ = std::make_pair(landed_.stamp(facts), emptyStateActionTitle(facts));
            emptyState_ = std::make_unique<EmptyStateView>(area_.title, area_.detail, emptyStateActionTitle(facts),
                                                           std::move(action), std::move(stamp), isReduced);
            return emptyState_.get();
        }
    }
    return nullptr;
}

void ThreadListColumn::replaceState(ListStateView state, const ThreadListColumnFacts& facts) {
    // The shown view leaves the layer before its owner frees it for the next one.
    if (stateView_ && stateView_->get_parent() == &stateLayer_) stateLayer_.remove(*stateView_);
    stateView_ = nullptr;
    showState(state, makeState(facts));
}

void ThreadListColumn::showState(ListStateView state, Gtk::Widget* view) {
    shownState_ = state;
    stateView_ = view;
    if (view && view->get_parent() != &stateLayer_) {
        view->set_hexpand(true);
        view->set_vexpand(true);
        stateLayer_.append(*view);
    }
    // A clear state lets every click through to the table.
    stateLayer_.set_can_target(view != nullptr);
    stateLayer_.set_visible(view != nullptr);
    if (view && state == ListStateView::skeleton) {
        stateLayer_.set_opacity(0);
        stateFade_->animate(1, Motion::fadeAnimation());
    } else {
        withoutAnimation([&] { stateFade_->animate(1, std::nullopt); });
        stateLayer_.set_opacity(1);
    }
}

void ThreadListColumn::applyProgress(const ThreadListColumnFacts& facts) {
    const auto line = velmo::progressLine(facts);
    if (line) {
        if (!progress_) {
            progress_ = std::make_unique<SyncProgressLine>(line->fraction, reduced());
            progress_->set_hexpand(true);
            progressLayer_.append(*progress_);
            progressFade_->animate(1, Motion::easeOut(true));
        } else {
            progress_->setFraction(line->fraction);
            if (progressFade_->target() < 1) progressFade_->animate(1, Motion::easeOut(true));
        }
    } else if (progress_ && progressFade_->target() > 0) {
        // The line fades out where it is, then goes.
        progressFade_->animate(0, Motion::easeOut(false));
    }
    if (!line && progress_ && progressLayer_.get_opacity() <= 0) {
        progressLayer_.remove(*progress_);
        progress_.reset();
    }
}

void ThreadListColumn::applyTodos(const ThreadListColumnFacts& facts) {
    // A keyboard left on a thread row made insensitive under a to-do place would go, a frame
    // later, to the window's first control: it lets go now, for the to-do list to take.
    // So does one on a to-do row as the to-do list goes, for the thread list to take.
    if (facts.showsTodos) (void)dropFocusWithin(column_);
    const bool listTakesKeyboard = !facts.showsTodos && todo_.get_visible() && dropFocusWithin(todo_);
    setPresent(column_, !facts.showsTodos);
    todo_.set_visible(facts.showsTodos && model_->todos.get() != nullptr);
    if (!listTakesKeyboard) return;
    if (!tableKeyboard_) {
        tableKeyboard_ = std::make_unique<NextPaintCall>(*this, [this] {
            if (!table_ || !table_->get_mapped() || rootFocus(get_root()) != nullptr) return;
            if (!table_->focusSelectedRow()) table_->list().grab_focus();
        });
    }
    tableKeyboard_->request();
}

void ThreadListColumn::addAccount() {
    if (!accounts_ || accounts_->isSigningIn()) return;
    // The controller clears the last failure and starts the sign-in as a task it does not keep.
    accounts_->beginSignIn(std::nullopt);
}

std::optional<std::pair<Rect, Rect>> ThreadListColumn::rowRects(ThreadListLayout::Row row) {
    const auto& controller = table_->controller();
    if (row < 0 || row >= controller.layout().count()) return std::nullopt;
    auto& scroller = table_->scroller();
    const double top = controller.topOfRow(row) - scroller.get_vadjustment()->get_value();
    double x = 0;
    double y = top;
    if (!scroller.translate_coordinates(*this, 0, top, x, y)) return std::nullopt;
    const Rect inColumn{{x, y}, {static_cast<double>(scroller.get_width()), controller.heightOfRow(row)}};
    Rect inWindow = inColumn;
    if (auto* root = dynamic_cast<Gtk::Widget*>(get_root())) {
        double wx = 0;
        double wy = 0;
        if (translate_coordinates(*root, x, y, wx, wy)) inWindow.origin = {wx, wy};
    }
    return std::make_pair(inColumn, inWindow);
}

bool ThreadListColumn::showContextMenu(ThreadListLayout::Row row, Rect rect) {
    Rect anchor = rect;
    if (auto* root = dynamic_cast<Gtk::Widget*>(get_root())) {
        double wx = 0;
        double wy = 0;
        if (translate_coordinates(*root, rect.origin.x, rect.origin.y, wx, wy)) anchor.origin = {wx, wy};
    }
    return menu_->open(row, rect, anchor);
}

bool ThreadListColumn::showSelectionMenu() {
    const auto selected = model_->selectedRow.get();
    if (!selected) return false;
    const auto rects = rowRects(*selected);
    if (!rects) return false;
    // Under the row: the popover points at the row's lower edge.
    Rect pointing = rects->first;
    pointing.origin.y += pointing.size.height;
    pointing.size.height = 1;
    return menu_->open(*selected, pointing, rects->second);
}

bool ThreadListColumn::openRowMenu(const ThreadTableController::ContextMenuRequest& request) {
    // The pop-up point comes in the list's document coordinates.
    auto& scroller = table_->scroller();
    const double listY = request.at.y - scroller.get_vadjustment()->get_value();
    double cx = 0;
    double cy = 0;
    if (!table_->list().translate_coordinates(*this, request.at.x, listY, cx, cy)) return false;
    return menu_->open(request.row, Rect{{cx, cy}, {1, 1}}, request.anchor);
}

}  // namespace velmo
