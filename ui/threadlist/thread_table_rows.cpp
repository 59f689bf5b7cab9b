#include <cmath>
#include <utility>
#include <variant>

#include "platform/clipboard/clipboard.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/threadlist/table_row_view.hpp"
#include "ui/threadlist/thread_table_controller.hpp"
#include "ui/listlayout/date_bucket.hpp"
#include "ui/notifications/login_code_clipboard.hpp"
#include "ui/listlayout/login_code_wording.hpp"

namespace velmo {

namespace {

constexpr const char* kDateHeaderArchiveAllText = "Archive all";

bool rectContains(const Rect& rect, Point point) {
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width && point.y >= rect.origin.y &&
           point.y < rect.origin.y + rect.size.height;
}

}  // namespace

void ThreadTableController::runWithoutAnimation(const std::function<void()>& changes) {
    if (environment_.withoutAnimation) {
        environment_.withoutAnimation(changes);
    } else {
        changes();
    }
}

void ThreadTableController::refreshExisting(Row row) {
    if (row >= 0 && row < layout_.count()) host_->refreshRow(row);
}

bool ThreadTableController::isInSelection(Row row) const {
    return selectedRow_ == row || extendedRows_.contains(row);
}

void ThreadTableController::configure(TableRowView& view, Row row) {
    if (row < 0 || row >= layout_.count()) return;
    const auto item = layout_.item(row);
    std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, ThreadListLayout::Item::SectionHeader>) {
                configureSectionHeader(view, row, kind.section);
            } else if constexpr (std::is_same_v<Kind, ThreadListLayout::Item::DateHeader>) {
                configureDateHeader(view, row, kind.bucket);
            } else if constexpr (std::is_same_v<Kind, ThreadListLayout::Item::Thread>) {
                configureThread(view, row);
            } else {
                configureFooter(view, kind.footer);
            }
        },
        item.value);
}

void ThreadTableController::configureSectionHeader(TableRowView& view, Row row, int section) {
    auto* face = dynamic_cast<SectionHeaderFace*>(&view);
    // The update that takes the model's change fills it again.
    if (!face || !showsModelsLayout()) return;
    SectionHeaderContent content{.header = model_->header(section)};
    content.isSelected = isInSelection(row);
    content.showsFocusRing = showsFocusRing_;
    const std::weak_ptr<InboxModel> weak = model_;
    content.toggle = [weak, section] {
        if (const auto model = weak.lock()) model->toggleFold(section);
    };
    if (model_->triageModel.hasThreadActions()) {
        content.archiveAll = [weak, section] {
            if (const auto model = weak.lock()) model->triageModel.archiveSection(section);
        };
    }
    face->showHeader(std::move(content));
}

void ThreadTableController::configureDateHeader(TableRowView& view, Row row, DateBucket bucket) {
    auto* face = dynamic_cast<LabelRowFace*>(&view);
    if (!face) return;
    LabelRowContent content{.text = std::string(title(bucket)), .isHeader = true};
    if (hoveredRow_ == row && model_->triageModel.hasThreadActions()) content.action = kDateHeaderArchiveAllText;
    if (face->labelContent() == content) return;
    face->showLabel(content, false);
}

void ThreadTableController::configureThread(TableRowView& view, Row row) {
    auto* face = dynamic_cast<ThreadRowFace*>(&view);
    if (!face) return;
    auto presentation = model_->rowPresentation(row);
    if (!presentation) return;
    const auto thread = layout_.thread(row);
    if (const auto swiped = face->swipeThread(); swiped && (!thread || thread->id != *swiped)) face->endSwipe();
    ThreadRowState state{
        .presentation = std::move(*presentation),
        .density = density_,
        .isSelectedRow = isInSelection(row),
        .isHovered = hoveredRow_ == row,
        .showsFocusRing = selectedRow_ == row && showsFocusRing_,
        .isCodeCopied = copiedCodeThread_ && thread && thread->id == *copiedCodeThread_,
    };
    // A hovered row with a login code draws on every fill, so its chip follows the code's expiry.
    const bool followsExpiry = state.isHovered && state.presentation.loginCode.has_value();
    if (!followsExpiry && face->rowState() == state) return;
    face->showRow(state);
}

void ThreadTableController::configureFooter(TableRowView& view, const ThreadListLayout::Footer& footer) {
    auto* face = dynamic_cast<LabelRowFace*>(&view);
    if (!face) return;
    auto shown = footer.text();
    LabelRowContent content;
    content.text = std::move(shown.text);
    content.key = std::move(shown.key);
    if (face->labelContent() == content) return;
    face->showLabel(content, content.key.has_value());
}

void ThreadTableController::setHoveredRow(std::optional<Row> row, bool fade) {
    if (row && (*row < 0 || *row >= layout_.count())) row.reset();
    if (row == hoveredRow_) return;
    const std::optional<Row> old = std::exchange(hoveredRow_, row);
    if (old && *old >= 0 && *old < layout_.count()) {
        if (fade) {
            if (auto* face = dynamic_cast<ThreadRowFace*>(host_->rowView(*old))) face->fadeHoverOut();
        }
        refreshExisting(*old);
    }
    if (row) refreshExisting(*row);
}

void ThreadTableController::press(Point point, PointerModifiers modifiers, int clickCount) {
    // The responder rules: an unreachable list takes no keyboard, even from a click.
    if (isReachable_) host_->takeKeyboard();
    const std::optional<Row> row = host_->rowAt(point);
    if (row && archiveAllIfHit(*row, point)) return;
    if (row && copyCodeIfChipHit(*row, point)) return;
    if (!row) {
        dragOrigin_.reset();
        return;
    }
    dragOrigin_ = {*row, point};
    if (*row >= layout_.count()) return;
    runWithoutAnimation([this, &row, modifiers] { activateRow(*row, modifiers); });
    const bool plain = !modifiers.shift && !modifiers.ctrl;
    if (plain && clickCount == 2 && layout_.isThreadRow(*row)) {
        // The first click of the pair already selected and opened the thread.
        runWithoutAnimation([this, &row] { model_->openExpanded(*row); });
    }
}

std::optional<ThreadTableController::DragStart> ThreadTableController::dragTo(Point point) {
    if (!dragOrigin_) return std::nullopt;
    const auto [row, origin] = *dragOrigin_;
    if (std::hypot(point.x - origin.x, point.y - origin.y) < kDragDistance) return std::nullopt;
    dragOrigin_.reset();
    if (row < 0 || row >= layout_.count()) return std::nullopt;
    std::vector<ThreadID> threads = model_->triageModel.dragThreadIDs(row);
    if (threads.empty()) return std::nullopt;
    const auto thread = layout_.thread(row);
    return DragStart{
        .row = row,
        .threads = std::move(threads),
        .subject = thread ? thread->subject : std::string(),
        .imageOrigin = {point.x - kDragImageOffset, point.y - kDragImageOffset},
    };
}

bool ThreadTableController::secondaryPress(Point point) {
    const std::optional<Row> row = host_->rowAt(point);
    if (!row) return false;
    return contextMenu(*row, point);
}

bool ThreadTableController::copyCodeIfChipHit(Row row, Point point) {
    if (row < 0 || row >= layout_.count()) return false;
    const auto thread = layout_.thread(row);
    if (!thread) return false;
    const auto* face = dynamic_cast<const ThreadRowFace*>(host_->rowView(row));
    if (!face) return false;
    const auto chip = face->codeChipRect();
    if (!chip) return false;
    const Rect rowRect = host_->rectOfRow(row);
    const Rect inTable{{rowRect.origin.x + chip->origin.x, rowRect.origin.y + chip->origin.y}, chip->size};
    if (!rectContains(inTable, point)) return false;
    // The chip says "Copied": the click is the chip's, and the code is already there.
    if (copiedCodeThread_ == thread->id) return true;
    return copyLoginCode(row, thread->id);
}

bool ThreadTableController::copyLoginCode(Row row, const ThreadID& thread) {
    const auto presentation = model_->rowPresentation(row);
    if (!presentation || !presentation->loginCode) return false;
    // The chip's text stands for "still fresh": an expired code, or one without an expiry, is not copied.
    if (!presentation->loginCodeChip(model_->clock())) return false;
    if (!environment_.clipboard) return false;
    // Only through the session's clipboard, with the markers that keep clipboard histories off it.
    LoginCodeClipboard::copy(*presentation->loginCode, *environment_.clipboard);
    if (model_->announce) model_->announce(std::string(LoginCodeWording::copied));
    copiedCodeThread_ = thread;
    refreshExisting(row);
    if (copiedCodeTask_) copiedCodeTask_->cancel();
    const std::weak_ptr<ThreadTableController*> weak = self_;
    const Sleep sleep = environment_.sleep;
    copiedCodeTask_ = Task::spawn(environment_.mainExecutor, [weak, sleep, thread]() -> asio::awaitable<void> {
        if (!co_await sleptOut(sleep, kCopiedFeedbackDuration)) co_return;
        const auto self = weak.lock();
        if (!self) co_return;
        ThreadTableController& controller = **self;
        controller.copiedCodeThread_.reset();
        const Rect visible = controller.host_->visibleRect();
        const auto first = controller.host_->rowAt(visible.origin);
        if (!first) co_return;
        for (Row shown = *first; shown < controller.layout_.count(); ++shown) {
            if (controller.topOfRow(shown) >= visible.origin.y + visible.size.height) break;
            const auto there = controller.layout_.thread(shown);
            if (there && there->id == thread) controller.refreshExisting(shown);
        }
    });
    return true;
}

bool ThreadTableController::archiveAllIfHit(Row row, Point point) {
    if (row < 0 || row >= layout_.count()) return false;
    if (!std::holds_alternative<ThreadListLayout::Item::DateHeader>(layout_.item(row).value)) return false;
    if (!model_->triageModel.hasThreadActions()) return false;
    const Rect rect = host_->rectOfRow(row);
    const double width = kArchiveAllMargin + kArchiveAllWord;
    const Rect target{{rect.origin.x + rect.size.width - width, rect.origin.y}, {width, rect.size.height}};
    if (!rectContains(target, point)) return false;
    model_->triageModel.archiveDateGroup(row);
    return true;
}

void ThreadTableController::activateRow(Row row, PointerModifiers modifiers) {
    model_->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    if (row < 0 || row >= layout_.count()) return;
    const auto item = layout_.item(row);
    if (std::holds_alternative<ThreadListLayout::Item::Thread>(item.value)) {
        if (modifiers.shift || modifiers.ctrl) {
            model_->triageModel.selectRow(row, modifiers.shift, modifiers.ctrl);
        } else {
            model_->selectRow(row, true);
        }
    } else if (const auto* footer = std::get_if<ThreadListLayout::Item::FooterRow>(&item.value)) {
        if (const auto* search = std::get_if<ThreadListLayout::Footer::Search>(&footer->footer.value)) {
            model_->search.performSearchFooter(search->footer);
        }
    } else if (const auto* header = std::get_if<ThreadListLayout::Item::SectionHeader>(&item.value)) {
        model_->toggleFold(header->section);
    }
}

bool ThreadTableController::performSwipeAction(RowSwipeAction action, Row row) {
    if (row < 0 || row >= layout_.count() || !layout_.isThreadRow(row) || !model_->triageModel.hasThreadActions()) return false;
    if (action == RowSwipeAction::snooze) {
        model_->triageModel.openTray(InboxModel::Tray{InboxTray::Snooze{}}, {row}, trayAnchor(row));
    } else {
        model_->triageModel.triage(ThreadAction::archive(), {row});
    }
    return true;
}

Rect ThreadTableController::trayAnchor(Row row) const {
    const Rect inWindow = host_->windowRectOfRow(row);
    return {{inWindow.origin.x + kRowAnchorInset, inWindow.origin.y}, inWindow.size};
}

bool ThreadTableController::contextMenu(Row row, Point at) {
    if (row < 0 || row >= layout_.count() || !contextMenuHandler_) return false;
    const std::weak_ptr<ThreadTableController*> weak = self_;
    ContextMenuRequest request{
        .row = row,
        .rows = model_->triageModel.contextRows(row),
        .anchor = trayAnchor(row),
        .at = at,
        .copyCode = [weak](Row codeRow, const ThreadID& thread) {
            const auto self = weak.lock();
            return self && (**self).copyLoginCode(codeRow, thread);
        },
    };
    if (!contextMenuHandler_(request)) return false;
    // The row looks hovered while its menu is open.
    setHoveredRow(row, false);
    return true;
}

void ThreadTableController::showContextMenuForSelection() {
    if (!selectedRow_ || *selectedRow_ < 0 || *selectedRow_ >= layout_.count()) return;
    const Rect rect = host_->rectOfRow(*selectedRow_);
    contextMenu(*selectedRow_, {rect.origin.x + kRowAnchorInset, rect.origin.y + rect.size.height});
}

}  // namespace velmo
