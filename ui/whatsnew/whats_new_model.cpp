/*
 * Picks the lines once at construction; later calls fill them from the running version if they are
 * empty.
 */
#include "ui/whatsnew/whats_new_model.hpp"

namespace velmo {

// title_ is built from version_, so version_ must stay declared before it.
WhatsNewModel::WhatsNewModel(AppVersion version, std::vector<ReleaseNotes> notes, std::optional<AppVersion> seen,
                             bool showsLine, const MarkSeen& markSeen)
    : version_(std::move(version)), title_("What\u2019s new in " + version_.displayString()), notes_(std::move(notes)) {
    lines.set(WhatsNew::lines(notes_, seen, version_));
    this->showsLine.set(showsLine && !lines->empty());
    // An empty seen also differs from version_, so a first installation is marked too.
    if (seen != version_ && markSeen) markSeen(version_);
}

bool WhatsNewModel::hasNotes() const { return !lines->empty() || !WhatsNew::lines(notes_, version_).empty(); }

void WhatsNewModel::open() {
    showsLine.set(false);
    if (lines->empty()) lines.set(WhatsNew::lines(notes_, version_));
}

void WhatsNewModel::showLine() {
    if (lines->empty()) lines.set(WhatsNew::lines(notes_, version_));
    showsLine.set(!lines->empty());
}

}  // namespace velmo
