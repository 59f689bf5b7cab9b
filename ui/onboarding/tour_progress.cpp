/*
 * Keeps a user's place in the tour and turns it to and from JSON. Moves work on the list from
 * steps(), which is rebuilt on each call from the full step order minus the steps left out, so a
 * position holds only until `left` changes. Finishing and moving are separate: record() marks a
 * step as completed and says whether it was the current one, and advance() then moves on. No
 * current step means the tour is not on any step.
 */
#include "ui/onboarding/tour_progress.hpp"

#include <algorithm>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"

namespace velmo {
namespace {

// Gives nullopt both for no step and for a step that is not in the list, so callers handle the two
// alike.
std::optional<std::size_t> positionOf(const std::vector<TourStep>& steps, const std::optional<TourStep>& step) {
    if (!step) return std::nullopt;
    const auto found = std::find(steps.begin(), steps.end(), *step);
    if (found == steps.end()) return std::nullopt;
    return static_cast<std::size_t>(found - steps.begin());
}

nlohmann::json tourStepArray(const std::set<TourStep>& steps) {
    auto array = nlohmann::json::array();
    for (const TourStep step : steps) array.push_back(step);
    return array;
}

std::set<TourStep> readTourSteps(const nlohmann::json& json) {
    std::set<TourStep> steps;
    for (const nlohmann::json& element : JSONFields::array(json)) steps.insert(element.get<TourStep>());
    return steps;
}

}  // namespace

std::vector<TourStep> TourProgress::steps() const {
    std::vector<TourStep> remaining;
    for (const TourStep step : allCases<TourStep>()) {
        if (!left || !left->contains(step)) remaining.push_back(step);
    }
    return remaining;
}

// The step goes into `left` before steps() is called, so the new current step cannot be the one
// just left out. Marking it completed also makes a later record() of it return false.
void TourProgress::leaveOut(TourStep step) {
    completed.insert(step);
    if (!left) left.emplace();
    left->insert(step);
    if (current == step) {
        const std::vector<TourStep> remaining = steps();
        current = remaining.empty() ? std::nullopt : std::optional<TourStep>(remaining.front());
    }
}

bool TourProgress::record(TourEvent event) {
    const TourStep step = finishedStep(event);
    // Undoing some earlier action must not pass the undo step.
    if (event == TourEvent::undid && !completed.contains(TourStep::archive)) return false;
    // A step finished out of turn is still stored, though the result is false; advance() passes
    // over it later.
    if (!completed.insert(step).second) return false;
    return current == step;
}

bool TourProgress::advance() {
    const std::vector<TourStep> remaining = steps();
    const auto position = positionOf(remaining, current);
    // Searches forward only. With four steps, the second current and the third completed, it
    // starts at index 2 and picks the fourth. Without a position it starts at 0; from the last
    // step it starts at the end and finds nothing.
    const auto start = remaining.begin() + static_cast<std::ptrdiff_t>(position ? *position + 1 : 0);
    const auto next =
        std::find_if(start, remaining.end(), [this](TourStep step) { return !completed.contains(step); });
    if (next == remaining.end()) {
        current = std::nullopt;
        return false;
    }
    current = *next;
    return true;
}

// Goes to the neighbouring step even if that is completed, and does not mark the skipped one.
// Without a position it ends the tour, where advance() would start from the front.
bool TourProgress::skip() {
    const std::vector<TourStep> remaining = steps();
    const auto position = positionOf(remaining, current);
    if (!position || *position + 1 >= remaining.size()) {
        current = std::nullopt;
        return false;
    }
    current = remaining[*position + 1];
    return true;
}

void TourProgress::back() {
    const std::vector<TourStep> remaining = steps();
    const auto position = positionOf(remaining, current);
    if (position && *position > 0) current = remaining[*position - 1];
}

bool TourProgress::canGoBack() const {
    const auto position = positionOf(steps(), current);
    return position && *position > 0;
}

// False when there is no current step, even if no steps remain.
bool TourProgress::isLast() const {
    const std::vector<TourStep> remaining = steps();
    const auto position = positionOf(remaining, current);
    return position && *position + 1 == remaining.size();
}

void to_json(nlohmann::json& json, const TourProgress& progress) {
    auto object = nlohmann::json::object();
    object["completed"] = tourStepArray(progress.completed);
    JSONFields::putIfPresent(object, "current", progress.current);
    // An absent `left` is not written, which keeps it distinct from an empty set.
    if (progress.left) object["left"] = tourStepArray(*progress.left);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, TourProgress& progress) {
    // Reads into a local first, so an exception midway leaves the caller's progress unchanged.
    TourProgress read;
    read.completed = readTourSteps(JSONFields::member(json, "completed"));
    read.current = JSONFields::optionalValue(json, "current", JSONFields::value<TourStep>);
    read.left = JSONFields::optionalValue(json, "left", readTourSteps);
    progress = std::move(read);
}

}  // namespace velmo
