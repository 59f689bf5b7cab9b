#pragma once
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/onboarding/tour_step.hpp"

namespace velmo {

// How far the guided tour has come; kept inside the onboarding state. Every step left out of the
// tour is also in `completed`. The positional operations work on the remaining steps (`steps`),
// never on the ten.
struct TourProgress {
    std::set<TourStep> completed{};  // steps whose event was seen, and the steps left out
    std::optional<TourStep> current = TourStep::move;  // none once the tour has run out of steps
    std::optional<std::set<TourStep>> left{};  // none while no step was ever left out

    // Takes the step out of this tour; when it was current, the first remaining step becomes
    // current (completed or not: the next advance passes over it).
    void leaveOut(TourStep step);
    // Marks the event's step completed and answers whether that has just finished the current
    // step. `undid` counts only once `archive` is completed; otherwise it changes nothing.
    bool record(TourEvent event);
    // The next remaining step after the current one that is not completed becomes current (from
    // the start when the current one is none or left out); answers whether a step is current.
    bool advance();
    // The remaining step after the current one becomes current, completed or not; answers whether
    // a step is current.
    bool skip();
    // The remaining step before the current one becomes current; nothing changes at the first.
    void back();

    // The ten steps in tour order without those left out.
    [[nodiscard]] std::vector<TourStep> steps() const;
    [[nodiscard]] bool isFinished() const noexcept { return !current.has_value(); }
    [[nodiscard]] bool isCurrentDone() const { return !current || completed.contains(*current); }
    [[nodiscard]] bool canGoBack() const;
    [[nodiscard]] bool isLast() const;

    bool operator==(const TourProgress&) const = default;
};

// The stored form: "completed" always, an array of step raw texts in any order; "current" and
// "left" only when set. Reading needs "completed"; a missing or null "current" or "left" is none,
// and a text that names no step fails with the JSON library's exception.
void to_json(nlohmann::json& json, const TourProgress& progress);
void from_json(const nlohmann::json& json, TourProgress& progress);

}  // namespace velmo
