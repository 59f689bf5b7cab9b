/*
 * Orders a flat list of palette commands into sections, by match quality for a typed query and by
 * recent places without one. The entry point trims the query and picks a path: the query path
 * scores the commands and passes the survivors on for threshold, boost and sorting, while the
 * browsing path lifts recent places out and groups the remainder. Commands are taken by value and
 * moved from step to step, so no state outlives a call. Both paths collect groups in one vector
 * beside a second one at matching indices, then sort an index list so the two stay aligned.
 */
#include "ui/palette/palette_ranking.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>

#include "ui/palette/fuzzy_score.hpp"

namespace velmo {
namespace {

// The index of `group` in `groups`, added at the end when it is new. A handful of groups exist,
// so a walk is cheaper than a map.
std::size_t rankingGroupSlot(std::vector<PaletteGroup>& groups, const PaletteGroup& group) {
    // A new group returns the old size as its index, which is how callers notice that their
    // parallel vector needs a new element.
    const auto found = std::find(groups.begin(), groups.end(), group);
    if (found != groups.end()) return static_cast<std::size_t>(found - groups.begin());
    groups.push_back(group);
    return groups.size() - 1;
}

// Compares against six ASCII characters without consulting the locale; bytes of multi-byte UTF-8
// characters never match, so trimming cannot cut one apart.
bool rankingIsBlank(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' ||
           character == '\f';
}

}  // namespace

// A smaller index counts as more recent, so `recents` must come newest first.
PaletteRanking::Recency PaletteRanking::recencyIndex(const std::vector<Place>& recents) {
    Recency index;
    for (std::size_t i = 0; i < recents.size(); ++i) index.emplace(recents[i], static_cast<int>(i));  // first kept
    return index;
}

std::vector<PaletteSection> PaletteRanking::sections(std::vector<PaletteCommand> commands, std::string_view query,
                                                     bool threadFocused, const std::vector<Place>& recents,
                                                     const Place& current) {
    const Recency recency = recencyIndex(recents);
    // Unicode's other blanks count too: the fuzzy score takes a query of them alone for empty.
    while (!query.empty() && rankingIsBlank(query.front())) query.remove_prefix(1);
    while (!query.empty() && rankingIsBlank(query.back())) query.remove_suffix(1);
    // Trimming leaves non-ASCII blanks in place; a query made of them is non-empty here but
    // normalizes to nothing, and must browse instead of matching no command.
    if (!query.empty() && !FuzzyScore::normalized(query).empty()) {
        return ranked(std::move(commands), query, threadFocused, recency);
    }
    return browse(std::move(commands), recency, current);
}

std::vector<PaletteSection> PaletteRanking::ranked(std::vector<PaletteCommand> commands, std::string_view query,
                                                   bool threadFocused, const Recency& recency) {
    const FuzzyScore::Query typed = FuzzyScore::preparedQuery(query);
    std::vector<Scored> scored;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        PaletteCommand& command = commands[i];
        // Title and keywords are read here, before the command is moved into `scored` below.
        const double score = FuzzyScore::score(typed, FuzzyScore::preparedCandidates(command.title, command.keywords));
        // Written as a negation so that a NaN score is dropped too; NaN would break the ordering
        // that the later sorts rely on.
        if (!(score > 0)) continue;
        int placeRecency = kNoRecency;
        if (command.place) {
            if (const auto found = recency.find(*command.place); found != recency.end()) placeRecency = found->second;
        }
        // The position is the index in the full list, so skipped commands leave gaps but the
        // collected order survives.
        scored.push_back({std::move(command), score, placeRecency, static_cast<int>(i)});
    }
    return rankedScored(std::move(scored), threadFocused);
}

std::vector<PaletteSection> PaletteRanking::rankedScored(std::vector<Scored> scored, bool threadFocused) {
    if (scored.empty()) return {};
    double best = 0;
    for (const Scored& entry : scored) best = std::max(best, entry.score);
    // The threshold weighs the scores as matched, before the boost.
    const double threshold = kThreshold * best;
    // The comparison is strict, so a score exactly at the threshold stays. With a best of 0.8 the
    // cut lies at 0.1292.
    std::erase_if(scored, [threshold](const Scored& entry) { return entry.score < threshold; });
    if (threadFocused) {
        for (Scored& entry : scored) {
            // The boosted score replaces the original, so it also decides the order of the
            // sections: 0.5 becomes 0.6 and passes an unboosted 0.55.
            if (entry.command.scope == PaletteCommand::Scope::thread) entry.score *= kThreadBoost;
        }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& one, const Scored& other) {
        // Scores are compared exactly; a tolerance would make equality non-transitive and the
        // comparator invalid for sorting. Commands without a recent place carry the largest int
        // and so come last among equals.
        if (one.score != other.score) return one.score > other.score;
        if (one.recency != other.recency) return one.recency < other.recency;
        return one.position < other.position;
    });

    // Each group's first entry in that order is its best.
    struct Slot {
        double score;
        int recency;
        std::vector<PaletteCommand> commands;
    };
    std::vector<PaletteGroup> groups;
    std::vector<Slot> slots;
    for (Scored& entry : scored) {
        const std::size_t slot = rankingGroupSlot(groups, entry.command.group);
        // Entries arrive best first, so the one that opens a slot fixes the group's score and
        // recency, and later entries just append their commands.
        if (slot == slots.size()) slots.push_back({entry.score, entry.recency, {}});
        slots[slot].commands.push_back(std::move(entry.command));
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices, not the groups themselves, since the comparator looks up `groups` and `slots`
    // by the same index.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t one, std::size_t other) {
        if (slots[one].score != slots[other].score) return slots[one].score > slots[other].score;
        if (slots[one].recency != slots[other].recency) return slots[one].recency < slots[other].recency;
        return groups[one].order < groups[other].order;
    });
    std::vector<PaletteSection> sections;
    sections.reserve(order.size());
    // Each index occurs once in `order`, so nothing is read after it has been moved from.
    for (const std::size_t slot : order) sections.push_back({std::move(groups[slot]), std::move(slots[slot].commands)});
    return sections;
}

std::vector<PaletteSection> PaletteRanking::browse(std::vector<PaletteCommand> commands, const Recency& recency,
                                                   const Place& current) {
    std::vector<std::pair<std::size_t, int>> candidates;  // (index, recency)
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const PaletteCommand& command = commands[i];
        // Skipped commands are not lost: they stay in `commands` and appear in their own group's
        // section.
        if (!command.place || *command.place == current || command.key) continue;
        if (const auto found = recency.find(*command.place); found != recency.end()) {
            candidates.emplace_back(i, found->second);
        }
    }
    // Commands that share a place have equal recency and keep their collected order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& one, const auto& other) { return one.second < other.second; });
    if (candidates.size() > kMostRecent) candidates.resize(kMostRecent);

    std::vector<PaletteSection> sections;
    std::unordered_set<std::string> recentIDs;
    if (!candidates.empty()) {
        PaletteSection recent{PaletteGroup::recent, {}};
        for (const auto& [index, ignored] : candidates) {
            // A copy, because `commands` is still searched by id below and the regrouping must not
            // touch the original.
            PaletteCommand copy = commands[index];
            copy.group = PaletteGroup::recent;
            recentIDs.insert(copy.id);
            recent.commands.push_back(std::move(copy));
        }
        sections.push_back(std::move(recent));
    }
    // Removal goes by id, so a command listed under the recent group does not appear again further
    // down, nor does another with the same id.
    std::erase_if(commands, [&recentIDs](const PaletteCommand& command) { return recentIDs.contains(command.id); });
    // Appended after the recent section, which therefore leads whatever its group's order is.
    for (PaletteSection& section : grouped(std::move(commands))) sections.push_back(std::move(section));
    return sections;
}

std::vector<PaletteSection> PaletteRanking::grouped(std::vector<PaletteCommand> commands) {
    std::vector<PaletteGroup> groups;  // in the order first named
    std::vector<std::vector<PaletteCommand>> members;
    for (PaletteCommand& command : commands) {
        // Commands of one group need not be adjacent; a later one finds the slot opened by the
        // first.
        const std::size_t slot = rankingGroupSlot(groups, command.group);
        if (slot == members.size()) members.emplace_back();
        members[slot].push_back(std::move(command));
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stability settles equal orders: the indices start in first-named order and keep it.
    std::stable_sort(order.begin(), order.end(),
                     [&groups](std::size_t one, std::size_t other) { return groups[one].order < groups[other].order; });
    std::vector<PaletteSection> sections;
    sections.reserve(order.size());
    for (const std::size_t slot : order) sections.push_back({std::move(groups[slot]), std::move(members[slot])});
    return sections;
}

}  // namespace velmo
