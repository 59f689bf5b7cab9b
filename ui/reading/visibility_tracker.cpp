/*
 * Keeps the latest extent of each item by id and recomputes the pane's visible ids and focus after
 * changes. Spans that arrive before a viewport are stored and take effect once setViewport
 * supplies a pane and a positive height.
 */
#include "ui/reading/visibility_tracker.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "ui/reading/thread_pane_model.hpp"

namespace velmo {

void VisibilityTracker::setViewport(double height, const std::shared_ptr<ThreadPaneModel>& pane) {
    pane_ = pane;
    viewportHeight_ = height;
    report();
}

void VisibilityTracker::setSpan(Span span, const std::string& id) {
    spans_[id] = span;
    report();
}

void VisibilityTracker::removeSpan(const std::string& id) {
    if (spans_.erase(id) == 0) return;
    report();
}

void VisibilityTracker::report() {
    const auto pane = pane_.lock();
    if (!pane || !(viewportHeight_ > 0)) return;

    std::set<std::string> visible;
    for (const auto& [id, span] : spans_) {
        if (span.bottom > kVisibleInset && span.top < viewportHeight_ - kVisibleInset) visible.insert(id);
    }
    // The pane's observable stores quietly when equal; the check keeps the intent plain.
    if (visible != pane->visibleMessageIDs.get()) pane->visibleMessageIDs.set(std::move(visible));

    const auto position = focus(*pane);
    // Without a focus the pane keeps its previous value.
    if (position && pane->mapFocus.get() != position) pane->mapFocus.set(position);
}

std::optional<double> VisibilityTracker::focus(const ThreadPaneModel& pane) const {
    const auto& messages = pane.messages.get();
    if (messages.empty()) return std::nullopt;
    const double middle = viewportHeight_ * 0.5;
    // When the middle falls in a gap after index 2, the result is 3, the end of that message.
    std::optional<double> lastAbove;
    for (std::size_t index = 0; index < messages.size(); ++index) {
        const auto found = spans_.find(messages[index].id);
        if (found == spans_.end()) continue;
        const Span& span = found->second;
        const auto i = static_cast<double>(index);
        if (span.bottom < middle) {
            lastAbove = i + 1;
            continue;
        }
        if (span.top > middle) return lastAbove ? *lastAbove : i;
        // With the middle at 300, a span from 200 to 600 at index 2 gives 100 / 400, so 2.25. The
        // minimum of 1 prevents division by zero for an item without height.
        const double fraction = (middle - span.top) / std::max(1.0, span.bottom - span.top);
        // std::round rounds halves away from zero.
        return std::round((i + fraction) * 100) / 100;
    }
    return lastAbove;
}

}  // namespace velmo
