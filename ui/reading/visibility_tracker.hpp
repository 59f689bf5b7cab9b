#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velmo {

class ThreadPaneModel;

// Turns the open thread's column geometry into what the rest of the pane reads of it: which items
// are on screen (`visibleMessageIDs`) and where the reader is, in message units (`mapFocus`).
// Every report computes at once and writes only values that differ from the pane's. Main thread
// only; the pane model is held weakly.
class VisibilityTracker {
public:
    // An item's vertical extent in the scroll area's visible coordinates, whole points: 0 is the
    // top edge of what shows, negative values lie above it.
    struct Span {
        double top = 0;
        double bottom = 0;
        bool operator==(const Span&) const = default;
    };

    // An item must reach this far into the viewport, past either edge, to count as visible.
    static constexpr double kVisibleInset = 16;

    void setViewport(double height, const std::shared_ptr<ThreadPaneModel>& pane);
    void setSpan(Span span, const std::string& id);
    void removeSpan(const std::string& id);
    void report();
    // The position of the viewport's middle line over the pane's messages: the index of the
    // message under it plus how far through it the line is, to two decimals. None without
    // messages or without a measured one.
    [[nodiscard]] std::optional<double> focus(const ThreadPaneModel& pane) const;

    [[nodiscard]] const std::map<std::string, Span>& spans() const noexcept { return spans_; }
    [[nodiscard]] double viewportHeight() const noexcept { return viewportHeight_; }

private:
    std::weak_ptr<ThreadPaneModel> pane_;
    std::map<std::string, Span> spans_;
    double viewportHeight_ = 0;
};

}  // namespace velmo
