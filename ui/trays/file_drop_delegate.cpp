/*
 * Passes a file drag on to its drop well and hands an accepted drop to the host. Entering shows
 * the well and starts a read whose answer fills it in; dropping answers from what the well holds
 * at that moment and starts another read, whose answer ends in `landed`. Read callbacks reach the
 * delegate through a weak pointer, so they may arrive after it is gone.
 */
#include "ui/trays/file_drop_delegate.hpp"

#include <utility>

#include "ui/composer/drop_well_state.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {

namespace {

std::vector<DropCandidate> dropCandidates(const FileDropDelegate::Paths& paths) {
    std::vector<DropCandidate> candidates;
    candidates.reserve(paths.size());
    for (const auto& path : paths) candidates.emplace_back(path);
    return candidates;
}

}  // namespace

FileDropDelegate::FileDropDelegate(DropWellState& well, bool isEnabled, Perform perform,
                                   std::shared_ptr<Feedback> feedback)
    : well_(well), isEnabled_(isEnabled), perform_(std::move(perform)), feedback_(std::move(feedback)) {}

// Releases the delegate's own strong reference before any member is destroyed, so a read that
// answers later fails to lock and does nothing.
FileDropDelegate::~FileDropDelegate() { self_.reset(); }

void FileDropDelegate::entered(bool hasFiles, std::int64_t count, const Load& load) {
    if (!validate(hasFiles)) return;
    // The well is shown before the read starts, because `load` may call back at once and the
    // callback skips a hidden well.
    well_.enter(count);
    load([self = std::weak_ptr<FileDropDelegate*>(self_)](Paths paths) {
        const auto alive = self.lock();
        if (!alive) return;
        auto& well = (*alive)->well_;
        // A drag that left in the meantime shows nothing again.
        if (well.isShown()) well.update(dropCandidates(paths));
    });
}

void FileDropDelegate::exited() { well_.hide(); }

bool FileDropDelegate::drop(bool hasFiles, const Load& load) {
    if (!validate(hasFiles)) return false;
    // Asked before `load`, which may answer at once and change the well through `landed`. The
    // answer is provisional: a drop made before the files are known can return true and still be
    // refused on landing.
    const bool accepted = well_.accepts();
    load([self = std::weak_ptr<FileDropDelegate*>(self_)](Paths paths) {
        if (const auto alive = self.lock()) (*alive)->landed(paths);
    });
    return accepted;
}

void FileDropDelegate::landed(const Paths& paths) {
    const auto files = well_.drop(dropCandidates(paths));
    // `files` is empty when the well refused. An accepted landing without paths also stops here,
    // so neither the host's action nor the haptic runs.
    if (!files || paths.empty()) return;
    if (perform_) perform_(paths);
    // The shared feedback is looked up at each landing and not stored, and it may be null too.
    const auto feedback = feedback_ ? feedback_ : Feedback::shared();
    if (feedback && feedback->hapticsOn()) feedback->haptics().perform(HapticPattern::selection);
}

}  // namespace velmo
