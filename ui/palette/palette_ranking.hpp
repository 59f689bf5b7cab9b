#pragma once
#include <cstddef>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/palette/palette_command.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

// Turns the collected commands into the palette's sections. With a query: the commands that match
// well enough, by score, then by how recently their place was shown, then by position, one
// section per group with the best section first. Without one: up to three recently shown places
// under "Recent", then every command in its group's section, in the groups' fixed order. Pure;
// every sort is stable.
struct PaletteRanking {
    // One matched command of a query.
    struct Scored {
        PaletteCommand command;
        double score = 0;  // its fuzzy score, times the thread boost where that applies
        int recency = kNoRecency;
        int position = 0;  // its index among the collected commands
    };

    // A place's index among the recent places, the first where it stands twice.
    using Recency = std::unordered_map<Place, int>;

    // A command whose place is not among the recent ones, or that has no place.
    static constexpr int kNoRecency = std::numeric_limits<int>::max();
    // A match below this share of the best one is not shown.
    static constexpr double kThreshold = 0.1615;
    // Thread commands' scores are multiplied by this when there is a thread to act on.
    static constexpr double kThreadBoost = 1.2;
    static constexpr std::size_t kMostRecent = 3;

    // `threadFocused`: thread commands have something to act on. A query of nothing but white
    // space browses.
    [[nodiscard]] static std::vector<PaletteSection> sections(std::vector<PaletteCommand> commands,
                                                              std::string_view query, bool threadFocused,
                                                              const std::vector<Place>& recents, const Place& current);
    // Query mode: every title and keyword is normalized once, and each command scored once.
    [[nodiscard]] static std::vector<PaletteSection> ranked(std::vector<PaletteCommand> commands,
                                                            std::string_view query, bool threadFocused,
                                                            const Recency& recency);
    // Query mode past the scoring: the threshold, the thread boost, the order and the sections of
    // commands already scored (each score above 0, in their collected order).
    [[nodiscard]] static std::vector<PaletteSection> rankedScored(std::vector<Scored> scored, bool threadFocused);
    // Empty-query mode. A command with a shortcut, or for the place shown now, is never recent.
    [[nodiscard]] static std::vector<PaletteSection> browse(std::vector<PaletteCommand> commands,
                                                            const Recency& recency, const Place& current);
    // Sections by group order, the group named first leading at equal orders; each section's
    // commands in their input order.
    [[nodiscard]] static std::vector<PaletteSection> grouped(std::vector<PaletteCommand> commands);

    [[nodiscard]] static Recency recencyIndex(const std::vector<Place>& recents);
};

}  // namespace velmo
