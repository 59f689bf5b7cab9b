/*
 * Folds a thread's labels into one stack by keeping the best found so far, starting from none.
 */
#include "core/rules/inbox_labels.hpp"

namespace velmo {

const InboxLabels& InboxLabels::empty() {
    static const InboxLabels none;
    return none;
}

std::set<std::string> InboxLabels::labelIDs() const {
    std::set<std::string> ids;
    for (const auto& [labelID, stack] : stacks) ids.insert(labelID);
    return ids;
}

// Stacks are declared in priority order, so the higher priority is the smaller value.
std::optional<Stack> InboxLabels::withLabel(std::optional<Stack> held, std::string_view labelID) const noexcept {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    const auto found = stacks.find(labelID);
    if (found == stacks.end()) return held;
    // With low held, a label for fyi replaces it; with fyi held, a label for low changes nothing.
    if (!held || found->second < *held) return found->second;
    return held;
}

}  // namespace velmo

std::size_t std::hash<velmo::InboxLabels>::operator()(const velmo::InboxLabels& labels) const noexcept {
    std::size_t seed = labels.stacks.size();
    // The map iterates in key order, so equal label sets hash alike whatever order they were
    // filled in, as operator== requires.
    for (const auto& [labelID, stack] : labels.stacks) {
        const std::size_t entry = std::hash<std::string>{}(labelID) ^ (static_cast<std::size_t>(stack) + 1);
        seed ^= entry + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
