#include "ui/threadlist/thread_table_controller.hpp"

#include <algorithm>
#include <iterator>
#include <utility>
#include <variant>

#include "ui/debug/cold_start_timing.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/listlayout/list_reveal.hpp"

namespace velmo {

namespace {

// The top inset counts the floating header as whichever section's header floats.
constexpr double kThreadTableFloatingHeader = ThreadTableController::kHeaderHeight;

RowChanges rowChangesFor(const ListChange& change, bool swipeDeparture, double slowdown) {
    RowChanges changes{.removed = change.removed, .inserted = change.inserted};
    changes.duration = ThreadTableController::kChangeDuration;
    if (!change.action) return changes;
    const auto& action = change.action->value;
    if (std::holds_alternative<ThreadAction::Snooze>(action)) {
        changes.removal = RowEffect::slideLeft;
        changes.insertion = RowEffect::slideLeft;
    } else if (std::holds_alternative<ThreadAction::Archive>(action)) {
        // A row a swipe already carried off screen only fades from its place.
        changes.removal = swipeDeparture ? RowEffect::fade : RowEffect::slideRight;
        changes.insertion = RowEffect::slideRight;
    } else if (std::holds_alternative<ThreadAction::Unsubscribe>(action)) {
        changes.removal = RowEffect::slideUp;
        changes.insertion = RowEffect::slideDown;
        changes.duration = ThreadTableController::kUnsubscribeDuration * slowdown;
    }
    return changes;
}

}  // namespace

std::int64_t& threadTableRowsMade() {
    static std::int64_t made = 0;
    return made;
}

ThreadTableController::ThreadTableController(std::shared_ptr<InboxModel> model, Environment environment,
                                             Density density)
    : model_(std::move(model)),
      environment_(std::move(environment)),
      layout_(ThreadListLayout::empty()),
      density_(density),
      self_(std::make_shared<ThreadTableController*>(this)) {}

ThreadTableController::~ThreadTableController() {
    if (hoverTask_) hoverTask_->cancel();
    if (focusTask_) focusTask_->cancel();
    if (copiedCodeTask_) copiedCodeTask_->cancel();
}

void ThreadTableController::attach(TableHost& host) { host_ = &host; }

bool ThreadTableController::showsModelsLayout() const noexcept { return layoutVersion_ == model_->layoutVersion.get(); }

void ThreadTableController::update(const Inputs& inputs) {
    setDensity(inputs.density);
    isReachable_ = inputs.isReachable;
    host_->setReachable(inputs.isReachable);
    apply(inputs.layoutVersion, inputs.selectedRow, inputs.extendedRows, inputs.showsFocusRing);
    setStackStatus(inputs.stackStatus);
}

void ThreadTableController::apply(int layoutVersion, std::optional<Row> selectedRow, RowSet extendedRows,
                                  bool showsFocusRing) {
    if (layoutVersion == layoutVersion_) {
        if (selectedRow == selectedRow_ && extendedRows == extendedRows_ && showsFocusRing == showsFocusRing_) return;
        const std::optional<Row> oldSelected = selectedRow_;
        RowSet changed;
        std::set_symmetric_difference(extendedRows_.begin(), extendedRows_.end(), extendedRows.begin(),
                                      extendedRows.end(), std::inserter(changed, changed.end()));
        selectedRow_ = selectedRow;
        extendedRows_ = std::move(extendedRows);
        showsFocusRing_ = showsFocusRing;
        if (oldSelected) refreshIfListed(*oldSelected);
        if (selectedRow_ && selectedRow_ != oldSelected) refreshIfListed(*selectedRow_);
        for (const Row row : changed) {
            if (row != oldSelected && row != selectedRow_) refreshIfListed(row);
        }
        mirrorSelection();
        if (selectedRow_ && selectedRow_ != oldSelected) reveal(*selectedRow_);
        markShown();
        return;
    }

    const int previousVersion = layoutVersion_;
    layoutVersion_ = layoutVersion;
    const bool sameQuery = query_ && *query_ == model_->query.get();
    query_ = model_->query.get();
    layout_ = model_->layout.get();
    selectedRow_ = selectedRow;
    extendedRows_ = std::move(extendedRows);
    showsFocusRing_ = showsFocusRing;
    hoveredRow_.reset();

    const auto& change = model_->triageModel.listChange.get();
    const bool animates = layoutVersion == previousVersion + 1 && sameQuery && change &&
                          change->version == layoutVersion &&
                          host_->rowCount() - static_cast<Row>(change->removed.size()) +
                                  static_cast<Row>(change->inserted.size()) ==
                              layout_.count();
    if (animates) {
        animate(*change);
    } else {
        host_->reload();
    }
    mirrorSelection();
    markShown();

    if (layout_.count() > 0) {
        if (const auto restore = takeScrollRestore()) {
            // The host clamps it by the page the list has once laid out; the page it reports now
            // may still be the one under the search field, or none before the first layout.
            host_->scrollTo(*restore);
            applyStartState();
            return;
        }
    }
    if (!sameQuery) {
        host_->scrollTo(0);  // a new query starts at the top
    } else if (selectedRow_) {
        reveal(*selectedRow_);
    }
    applyStartState();
}

void ThreadTableController::animate(const ListChange& change) {
    const bool swipeDeparture = change.action && std::holds_alternative<ThreadAction::Archive>(change.action->value) &&
                                change.removed.size() == 1 && swipeDeparting_;
    swipeDeparting_ = false;
    if (change.removed.empty() && change.inserted.empty()) {
        host_->refreshVisibleRows();
        return;
    }
    if (environment_.reducesMotion && environment_.reducesMotion()) {
        host_->crossFadeReload(kReducedMotionFade);
        return;
    }
    host_->changeRows(rowChangesFor(change, swipeDeparture, environment_.momentSlowdown));
    host_->refreshVisibleRows();
}

double ThreadTableController::topInset() const noexcept {
    return stackStatus_ ? kHeaderHeightWithStatus : kThreadTableFloatingHeader;
}

void ThreadTableController::reveal(Row row) {
    if (row < 0 || row >= layout_.count()) return;
    const double top = isSectionHeaderRow(row) ? 0 : topInset();
    const double bottom = ListReveal::bottomClearance(model_->triageModel.floatingBarCount());
    if (const auto offset = ListReveal::scrollTop(host_->rectOfRow(row), host_->visibleRect(), top, bottom)) {
        host_->scrollTo(*offset);
    }
}

void ThreadTableController::setDensity(Density density) {
    if (density == density_) return;
    const Rect visible = host_->visibleRect();
    std::optional<Row> anchor = host_->rowAt({visible.origin.x, visible.origin.y + topInset()});
    if (selectedRow_ && *selectedRow_ >= 0 && *selectedRow_ < layout_.count()) {
        const Rect selected = host_->rectOfRow(*selectedRow_);
        const bool showing = selected.origin.y < visible.origin.y + visible.size.height &&
                             selected.origin.y + selected.size.height > visible.origin.y;
        if (showing) anchor = selectedRow_;
    }
    const double distance = anchor ? host_->rectOfRow(*anchor).origin.y - visible.origin.y : 0;
    const double oldContentHeight = host_->contentHeight();
    density_ = density;
    if (layout_.count() < 1) return;
    host_->reload();
    mirrorSelection();
    if (anchor && *anchor >= 0 && *anchor < layout_.count()) {
        const double largest = std::max(0.0, oldContentHeight - visible.size.height);
        host_->scrollTo(std::min(largest, std::max(0.0, host_->rectOfRow(*anchor).origin.y - distance)));
    }
}

void ThreadTableController::mirrorSelection() {
    RowSet wanted;
    for (const Row row : extendedRows_) {
        if (row >= 0 && row < layout_.count()) wanted.insert(row);
    }
    if (selectedRow_ && *selectedRow_ >= 0 && *selectedRow_ < layout_.count()) wanted.insert(*selectedRow_);
    if (wanted == host_->selectedRows()) return;
    isMirroringSelection_ = true;
    host_->setSelectedRows(wanted);
    isMirroringSelection_ = false;
}

void ThreadTableController::tableSelectionDidChange() {
    if (isMirroringSelection_) return;
    const RowSet selected = host_->selectedRows();
    if (selected.size() != 1) return;
    const Row row = *selected.begin();
    if (selectedRow_ == row) return;
    model_->selectRow(row, false);
}

void ThreadTableController::setStackStatus(std::optional<std::string> status) {
    if (status == stackStatus_) return;
    const bool heightChanges = status.has_value() != stackStatus_.has_value();
    stackStatus_ = std::move(status);
    if (layout_.count() <= 0 || !isSectionHeaderRow(0)) return;
    if (std::get<ThreadListLayout::Item::SectionHeader>(layout_.item(0).value).section != 0) return;
    if (heightChanges) host_->noteHeightChanged(0);
    host_->refreshRow(0);
}

void ThreadTableController::boundsDidChange() {
    const double y = host_->visibleRect().origin.y;
    if ((y <= 0.5) != model_->isListAtTop.get()) model_->isListAtTop.set(y <= 0.5);
    if (!isRestoringList()) model_->listScrollOffset = y;
    if (hoveredRow_) {
        const Row row = *hoveredRow_;
        hoveredRow_.reset();
        refreshIfListed(row);
    }
    if (hoverTask_) hoverTask_->cancel();
    const std::weak_ptr<ThreadTableController*> weak = self_;
    const Sleep sleep = environment_.sleep;
    hoverTask_ = Task::spawn(environment_.mainExecutor, [weak, sleep]() -> asio::awaitable<void> {
        co_await sleep(kHoverSettleDelay);
        const auto self = weak.lock();
        if (!self) co_return;
        ThreadTableController& controller = **self;
        controller.updateHover(controller.host_->pointerInActiveWindow(), false);
    });
}

void ThreadTableController::updateHover(std::optional<Point> point, bool fade) {
    std::optional<Row> row;
    if (point) {
        const Rect visible = host_->visibleRect();
        const bool inside = point->x >= visible.origin.x && point->x < visible.origin.x + visible.size.width &&
                            point->y >= visible.origin.y && point->y < visible.origin.y + visible.size.height;
        if (inside) row = host_->rowAt(*point);
    }
    setHoveredRow(row, fade);
}

void ThreadTableController::applyStartState() {
    if (didApplyStartState_ || layout_.count() <= 0) return;
    didApplyStartState_ = true;
    const auto threads = static_cast<std::int64_t>(layout_.threadCount());
    if (environment_.markRowsLoaded) {
        environment_.markRowsLoaded(threads);
    } else {
        noteRowsLoaded(static_cast<int>(threads));
    }
    if (environment_.opensAtEnd && environment_.opensAtEnd()) host_->scrollRowToVisible(layout_.count() - 1);
    focusTable(0);
}

void ThreadTableController::focusTable(int attempt) {
    if (host_->isInWindow()) {
        if (!keyboardStaysInSearchField() && !environment_.keyboardHeldElsewhere()) host_->takeKeyboard();
        if (environment_.runsScrollBenchmark) environment_.startScrollBenchmark(layout_.count());
        return;
    }
    if (attempt >= kFocusAttempts) return;
    const std::weak_ptr<ThreadTableController*> weak = self_;
    const Sleep sleep = environment_.sleep;
    focusTask_ = Task::spawn(environment_.mainExecutor, [weak, sleep, attempt]() -> asio::awaitable<void> {
        co_await sleep(kFocusRetryDelay);
        if (const auto self = weak.lock()) (**self).focusTable(attempt + 1);
    });
}

void ThreadTableController::markShown() {
    // A typed query's jump ends at the paint after its first results, not at the text's change.
    if (awaitsSearchResults()) {
        const bool timesQuery = environment_.timesSearchQuery
                                    ? environment_.timesSearchQuery()
                                    : JumpTimer::shared().openKind() == JumpTimer::Kind::searchQuery;
        if (timesQuery) return;
    }
    if (environment_.markShown) {
        environment_.markShown();
    } else {
        JumpTimer::shared().markApplied();
    }
}

std::optional<double> ThreadTableController::takeScrollRestore() { return model_->search.takeScrollRestore(); }

bool ThreadTableController::isRestoringList() const { return model_->search.isRestoringList(); }

bool ThreadTableController::awaitsSearchResults() const {
    const auto& search = model_->search.session.get();
    return search && search->isPending;
}

bool ThreadTableController::keyboardStaysInSearchField() const {
    const auto& search = model_->search.session.get();
    return search && search->keyboardInField;
}

void ThreadTableController::refreshIfListed(Row row) {
    if (row >= 0 && row < layout_.count()) host_->refreshRow(row);
}

bool ThreadTableController::isSectionHeaderRow(Row row) const noexcept {
    if (row < 0 || row >= layout_.count()) return false;
    return std::holds_alternative<ThreadListLayout::Run::SectionHeader>(layout_.run(row).kind);
}

bool ThreadTableController::shouldSelectRow(Row row) const noexcept {
    if (row < 0 || row >= layout_.count()) return false;
    const auto& kind = layout_.run(row).kind;
    if (std::holds_alternative<ThreadListLayout::Run::Threads>(kind)) return true;
    if (std::holds_alternative<ThreadListLayout::Run::SectionHeader>(kind)) return layout_.isCollapsible();
    return false;
}

double ThreadTableController::heightOfRow(Row row) const noexcept {
    if (row < 0 || row >= layout_.count()) return 0;
    return std::visit(
        [this](const auto& kind) -> double {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, ThreadListLayout::Run::SectionHeader>) {
                return kind.section == 0 && stackStatus_ ? kHeaderHeightWithStatus : kHeaderHeight;
            } else if constexpr (std::is_same_v<Kind, ThreadListLayout::Run::DateHeader>) {
                return kDateHeaderHeight;
            } else if constexpr (std::is_same_v<Kind, ThreadListLayout::Run::Threads>) {
                return threadRowHeight();
            } else {
                return kFooterHeight;
            }
        },
        layout_.run(row).kind);
}

double ThreadTableController::topOfRow(Row row) const noexcept {
    double top = 0;
    for (const auto& run : layout_.runs()) {
        if (run.start >= row) break;
        const Row counted = std::min(run.end(), row) - run.start;
        top += static_cast<double>(counted) * heightOfRow(run.start);
    }
    return top;
}

std::optional<ThreadListLayout::Row> ThreadTableController::rowAtHeight(double y) const noexcept {
    if (y < 0) return std::nullopt;
    double top = 0;
    for (const auto& run : layout_.runs()) {
        const double height = heightOfRow(run.start);
        const double runHeight = height * static_cast<double>(run.count);
        if (y < top + runHeight) return run.start + static_cast<Row>((y - top) / height);
        top += runHeight;
    }
    return std::nullopt;
}

}  // namespace velmo
