/*
 * Builds a row's spoken sentence, picks the space names a row has room for, and hashes a
 * presentation. All three work from their arguments or the value's own fields and keep no state.
 * The hash covers the same ten fields that the defaulted equality compares, so a presentation can
 * serve as a key in unordered containers.
 */
#include "ui/todos/todo_row_presentation.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

constexpr std::size_t kTodoRowShownSpaces = 2;

// "2/5" as "2 of 5 steps done"; a text that is not two non-empty sides of one "/" says nothing.
std::optional<std::string> todoRowSpokenSteps(std::string_view steps) {
    const std::size_t slash = steps.find('/');
    // The second search starts behind the first slash: "1/2/3" finds another at index 3 and is
    // refused, while "2/5" finds none and goes on.
    if (slash == std::string_view::npos || steps.find('/', slash + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view done = steps.substr(0, slash), all = steps.substr(slash + 1);
    if (done.empty() || all.empty()) return std::nullopt;
    return std::string(done) + " of " + std::string(all) + " steps done";
}

}  // namespace

std::string TodoRowPresentation::accessibilityLabel() const {
    std::vector<std::string> parts{"To-do", title};
    if (when) parts.push_back(*when);
    if (steps) {
        // A steps text that cannot be read is left out and the rest of the label is still spoken.
        if (auto spoken = todoRowSpokenSteps(*steps)) parts.push_back(std::move(*spoken));
    }
    if (source) parts.push_back(sourceIsMissing ? *source : "from " + *source);
    if (isUnread) parts.emplace_back("unread mail");
    parts.emplace_back(isDone ? "done" : "open");

    std::string label;
    for (const std::string& part : parts) {
        if (!label.empty()) label += ", ";
        label += part;
    }
    return label;
}

TodoRowSpaces TodoRowSpaces::of(const std::vector<std::string>& spaceIDs,
                                const std::map<std::string, std::string>& spaceNames) {
    std::vector<std::string> names;
    for (const std::string& id : spaceIDs) {
        const auto found = spaceNames.find(id);
        // Unnamed ids are dropped before counting, so they neither take one of the two places nor
        // raise the count of the rest.
        if (found != spaceNames.end() && !found->second.empty()) names.push_back(found->second);
    }
    if (names.size() <= kTodoRowShownSpaces) return {.spaces = std::move(names), .moreSpaces = 0};
    // Taken before the list is cut, or the difference would be 0: five names give 5 - 2 = 3. The
    // return above ensures more than two names, so the unsigned subtraction cannot wrap.
    const auto more = static_cast<std::int64_t>(names.size() - kTodoRowShownSpaces);
    names.resize(kTodoRowShownSpaces);
    return {.spaces = std::move(names), .moreSpaces = more};
}

}  // namespace velmo

std::size_t std::hash<velmo::TodoRowPresentation>::operator()(
    const velmo::TodoRowPresentation& presentation) const noexcept {
    // The defaulted equality picks up a new field by itself, but this list does not. A field left
    // out here would keep equal values hashing alike, yet values differing only in it would
    // collide.
    return velmo::hashFields(presentation.title, presentation.when, presentation.isOverdue, presentation.source,
                             presentation.sourceIsMissing, presentation.isUnread, presentation.isDone,
                             presentation.spaces, presentation.moreSpaces, presentation.steps);
}
