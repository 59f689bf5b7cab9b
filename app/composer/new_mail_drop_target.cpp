/*
 * Wraps the pane in an overlay and joins three parts: the composer's drop well state, the DropWell
 * that draws it and the FileDrop that feeds it. Changes in the composer switch the FileDrop on or
 * off through `refresh`, and an accepted drop goes to the composer as a new mail.
 */
#include "app/composer/new_mail_drop_target.hpp"

#include <cstdint>

#include "app/trays/drop_well.hpp"
#include "app/trays/file_drop.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {
namespace {

constexpr double kNewMailWellRadius = 20;
constexpr int kNewMailWellInset = 16;

}  // namespace

NewMailDropTarget::NewMailDropTarget(Gtk::Widget& content, std::shared_ptr<ComposerModel> composer,
                                     std::shared_ptr<Announcer> announcer)
    : composer_(std::move(composer)) {
    set_child(content);
    well_ = std::make_unique<DropWell>(composer_->newMailDropWell(), kNewMailWellRadius, DropWell::Style::quiet,
                                       std::move(announcer));
    well_->set_margin(kNewMailWellInset);
    add_overlay(*well_);
    std::weak_ptr<ComposerModel> weak = composer_;
    // Takes the enabled state as it is now; the subscriptions below report later changes.
    drop_ = std::make_unique<FileDrop>(*this, composer_->newMailDropWell(), isEnabled(),
                                       [weak](const std::vector<std::filesystem::path>& paths) {
                                           // Decided again at the drop: the composer may have changed.
                                           if (const auto held = weak.lock(); held && !held->isComposing()) {
                                               held->newMail(paths);
                                           }
                                       });
    drop_->takeBeforeChildren();
    signal_map().connect([weak, this] {
        // A function rather than a number, so the limit is read when it is needed and follows the
        // current `composing`. It gives 0 when the composer or its `composing` is missing.
        composer_->newMailDropWell().limitBytes = [weak] {
            const auto held = weak.lock();
            return held && held->composing ? held->composing->limits().maxAttachmentBytes : std::int64_t{0};
        };
    });
    const auto follow = [this] { refresh(); };
    subscriptions_.push_back(composer_->session.subscribe(follow));
    subscriptions_.push_back(composer_->isOpening.subscribe(follow));
    subscriptions_.push_back(composer_->accounts.subscribe(follow));
    subscriptions_.push_back(composer_->preferredAccountID.subscribe(follow));
}

NewMailDropTarget::~NewMailDropTarget() {
    // The subscriptions go first because their callback uses `drop_`. The well leaves the overlay
    // before its owner destroys it, and the pane is released because it belongs to the caller.
    subscriptions_.clear();
    drop_.reset();
    remove_overlay(*well_);
    unset_child();
}

// Needs both halves: no draft open or opening, and an account to write from.
bool NewMailDropTarget::isEnabled() const { return !composer_->isComposing() && composer_->composeAccountID(); }

void NewMailDropTarget::refresh() { drop_->setEnabled(isEnabled()); }

}  // namespace velmo
