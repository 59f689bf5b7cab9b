/*
 * Compares two snapshots of the watched values and turns the differences into tour events. Each
 * call to observe replaces the remembered snapshot, so a change is judged once, whether or not it
 * gives an event. Undo notices take a path of their own, because one going away can mean an undo
 * or a deadline that ran out.
 */
#include "ui/onboarding/tour_watch.hpp"

#include <utility>
#include <variant>

namespace velmo {
namespace {

// A new notice, one that replaced another included, by the action it offers to undo.
std::optional<TourEvent> actionEvent(const ThreadAction& action) {
    if (std::holds_alternative<ThreadAction::Archive>(action.value)) return TourEvent::archived;
    if (std::holds_alternative<ThreadAction::Snooze>(action.value)) return TourEvent::snoozed;
    return std::nullopt;
}

std::optional<TourEvent> noticeEvent(const std::optional<TourNoticeValue>& old, const std::optional<TourNoticeValue>& now,
                                     ThreadAction::Date at) {
    // The receipt decides what is new: the same receipt with another deadline gives no event.
    if (now && (!old || old->receiptID != now->receiptID)) return actionEvent(now->action);
    // Gone early means undone; gone at its deadline means it ran out.
    if (!now && old && old->undoableUntil - at > TourWatch::kUndoMargin) return TourEvent::undid;
    return std::nullopt;
}

}  // namespace

// `layoutVersion_` reads from `seen_`, since `initial` has been moved from; this relies on `seen_`
// being declared first.
TourWatch::TourWatch(TourWatchedValues initial) : seen_(std::move(initial)), layoutVersion_(seen_.layoutVersion) {}

std::vector<TourEvent> TourWatch::observe(const TourWatchedValues& now, ThreadAction::Date at) {
    std::vector<TourEvent> events;
    const TourWatchedValues old = std::exchange(seen_, now);
    // Until the new layout version is adopted, a changed row gives no event, and it is not made up
    // for later because `seen_` has already moved on.
    if (now.selectedRow != old.selectedRow && now.selectedRow && layoutVersion_ == now.layoutVersion) {
        events.push_back(TourEvent::movedSelection);
    }
    if (now.openThread != old.openThread && now.openThread) events.push_back(TourEvent::openedThread);
    if (now.undoNotice != old.undoNotice) {
        if (const auto event = noticeEvent(old.undoNotice, now.undoNotice, at)) events.push_back(*event);
    }
    if (now.spaceID != old.spaceID && now.spaceID) events.push_back(TourEvent::showedSpace);
    if (now.isPaletteOpen && !old.isPaletteOpen) events.push_back(TourEvent::openedPalette);
    if (now.draftThread != old.draftThread && now.draftThread) events.push_back(TourEvent::startedReply);
    // Both bodies must exist, so opening a draft, from none to some text, does not count as
    // writing.
    if (now.draftBody && old.draftBody && *now.draftBody != *old.draftBody) events.push_back(TourEvent::wroteReply);
    return events;
}

}  // namespace velmo
