/*
 * Keeps a column of pills in step with the inbox model. Changes of the failures, the undo notice
 * or the action notice all lead to one refresh, which reads the model afresh and creates, updates
 * or removes each pill. The column owns its pills, so each is taken out of the box before it is
 * destroyed.
 */
#include "app/trays/notice_pills.hpp"

#include <string>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/trays/notice_pill.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

// The pill keeps the undo callback, so it holds the model weakly: the offer does not keep the
// model alive, and a press after the model is gone does nothing.
UndoPill::Offer inboxOffer(const std::weak_ptr<InboxModel>& weak, const UndoNotice& notice) {
    return UndoPill::Offer{.id = notice.receipt.id,
                           .titleText = notice.title,
                           .startedAt = notice.startedAt,
                           .deadline = notice.undoableUntil(),
                           .countsDownInWords = notice.isUnsubscribe(),
                           .undo = [weak] {
                               if (const auto model = weak.lock()) model->undo();
                           }};
}

}  // namespace

NoticePills::NoticePills(std::shared_ptr<InboxModel> model)
    : Gtk::Box(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s2)), model_(std::move(model)) {
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::END);
    set_margin_bottom(static_cast<int>(Layout::floatingBarInset));
    set_margin_start(static_cast<int>(Spacing::s2));
    set_margin_end(static_cast<int>(Spacing::s2));
    const auto refreshed = [this] { refresh(); };
    subscriptions_.push_back(model_->failures.subscribe(refreshed));
    subscriptions_.push_back(model_->undoNotice.subscribe(refreshed));
    subscriptions_.push_back(model_->actionNotice.subscribe(refreshed));
    refresh();
}

NoticePills::~NoticePills() {
    // The callbacks capture `this`, so they go first; no change can then reach refresh() while the
    // pills are being removed.
    subscriptions_.clear();
    for (Gtk::Widget* pill : std::initializer_list<Gtk::Widget*>{failure_.get(), undo_.get(), notice_.get()}) {
        if (pill != nullptr) remove(*pill);
    }
}

void NoticePills::refresh() {
    if (model_->failureTitle() && !failure_) {
        failure_ = std::make_unique<FailurePill>(model_);
        // Put in front because the undo or notice pill may already be in the box; those are
        // appended, so the failure stays on top.
        prepend(*failure_);
    } else if (!model_->failureTitle() && failure_) {
        remove(*failure_);
        failure_.reset();
    }

    const auto& notice = model_->undoNotice.get();
    if (notice) {
        auto offer = inboxOffer(model_, *notice);
        if (undo_) {
            // A live pill is updated in place when one offer follows another, so it keeps its
            // place in the box.
            undo_->update(std::move(offer));
        } else {
            undo_ = std::make_unique<UndoPill>(std::move(offer), desktopReducesMotion());
            append(*undo_);
        }
    } else if (undo_) {
        remove(*undo_);
        undo_.reset();
    }

    // An action notice waits behind an undo offer.
    const auto& message = model_->actionNotice.get();
    // With both present only the undo offer shows, and a notice pill already up is removed below.
    // Once the undo notice clears, the next refresh makes the notice pill again if the message is
    // still there.
    if (message && !notice) {
        if (notice_) {
            notice_->setMessage(*message);
        } else {
            notice_ = std::make_unique<NoticePill>(*message);
            append(*notice_);
        }
    } else if (notice_) {
        remove(*notice_);
        notice_.reset();
    }
    // An empty column is hidden, so its margins take no room either.
    set_visible(failure_ || undo_ || notice_);
}

}  // namespace velmo
