/*
 * Keeps stored mutations and the expectations of actions in flight apart, and reports which
 * indices each change touches. A caller hands the indices from store(), expect() or forget() to
 * show(), which takes the expectation with the highest id, else the stored mutation, else removes
 * the entry. byIndex_ points into the nodes of expected_, so both must change together. shown()
 * builds the same result from scratch.
 */
#include "ui/practice/synthetic_mutation_layers.hpp"

#include <utility>

namespace velmo {

namespace {

std::vector<int> keysOf(const std::map<int, SyntheticInbox::Mutation>& mutations) {
    std::vector<int> keys;
    keys.reserve(mutations.size());
    for (const auto& [index, mutation] : mutations) keys.push_back(index);
    return keys;
}

}  // namespace

SyntheticMutationLayers::SyntheticMutationLayers(const Shown& stored) : stored_(stored.begin(), stored.end()) {
    for (const auto& [index, mutation] : stored_) count(mutation, 1);
}

// Gone wins over snoozed, so a mutation with both counts once. Removal must pass the value that
// was added, or the figures drift.
void SyntheticMutationLayers::count(const Mutation& mutation, long sign) noexcept {
    figures_.changed += sign;
    if (mutation.isGone) {
        figures_.gone += sign;
    } else if (mutation.snoozedUntil) {
        figures_.snoozed += sign;
    }
}

std::vector<int> SyntheticMutationLayers::store(std::map<int, Mutation> stored) {
    // Both maps are in index order: one walk over the two finds every difference.
    std::vector<int> changed;
    auto old = stored_.begin();
    auto fresh = stored.begin();
    while (old != stored_.end() || fresh != stored.end()) {
        // Stored {4, 7, 9} against fresh {4, 7, 12} with only 4 altered: 4 differs, 7 is equal, 9
        // is lost, 12 is new, giving {4, 9, 12}. The end checks come before either iterator is
        // read.
        if (fresh == stored.end() || (old != stored_.end() && old->first < fresh->first)) {
            count(old->second, -1);
            changed.push_back(old->first);
            ++old;
        } else if (old == stored_.end() || fresh->first < old->first) {
            count(fresh->second, 1);
            changed.push_back(fresh->first);
            ++fresh;
        } else {
            if (old->second != fresh->second) {
                count(old->second, -1);
                count(fresh->second, 1);
                changed.push_back(old->first);
            }
            ++old;
            ++fresh;
        }
    }
    stored_.swap(stored);
    return changed;
}

std::vector<int> SyntheticMutationLayers::expect(std::uint64_t id, std::map<int, Mutation> expected) {
    std::vector<int> indices = keysOf(expected);
    if (indices.empty()) return indices;
    // An id laid before is removed first, since emplace would keep the old map. Its indices are
    // returned too, so threads only it covered are refreshed; a repeated index does no harm in
    // show().
    std::vector<int> replaced = forget(id);
    indices.insert(indices.end(), replaced.begin(), replaced.end());
    const auto& laid = expected_.emplace(id, std::move(expected)).first->second;
    for (const auto& [index, mutation] : laid) byIndex_[index][id] = &mutation;
    return indices;
}

std::vector<int> SyntheticMutationLayers::forget(std::uint64_t id) {
    const auto found = expected_.find(id);
    if (found == expected_.end()) return {};
    std::vector<int> indices = keysOf(found->second);
    // The pointers go before expected_.erase() frees what they point at.
    for (const int index : indices) {
        const auto layers = byIndex_.find(index);
        if (layers == byIndex_.end()) continue;
        layers->second.erase(id);
        if (layers->second.empty()) byIndex_.erase(layers);
    }
    expected_.erase(found);
    return indices;
}

bool SyntheticMutationLayers::show(const std::vector<int>& indices, Shown& shown) const {
    bool changed = false;
    for (const int index : indices) {
        const Mutation* wanted = nullptr;
        if (const auto layers = byIndex_.find(index); layers != byIndex_.end() && !layers->second.empty()) {
            wanted = layers->second.rbegin()->second;
        } else if (const auto found = stored_.find(index); found != stored_.end()) {
            wanted = &found->second;
        }
        const auto current = shown.find(index);
        if (wanted == nullptr) {
            if (current == shown.end()) continue;
            shown.erase(current);
        } else if (current == shown.end()) {
            shown.emplace(index, *wanted);
        } else if (current->second != *wanted) {
            current->second = *wanted;
        } else {
            continue;
        }
        changed = true;
    }
    return changed;
}

SyntheticMutationLayers::Shown SyntheticMutationLayers::shown() const {
    Shown shown(stored_.begin(), stored_.end());
    // Ascending ids let the highest overwrite the rest, matching rbegin() in show().
    for (const auto& [id, expected] : expected_) {
        for (const auto& [index, mutation] : expected) shown[index] = mutation;
    }
    return shown;
}

}  // namespace velmo
