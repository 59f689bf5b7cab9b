/*
 * Maps a thread's location to the tag on its result row, with no tag for the inbox.
 */
#include "ui/search/search_match.hpp"

namespace velmo {

std::optional<std::string_view> label(ThreadLocation location) noexcept {
    switch (location) {
    case ThreadLocation::inbox:
        return std::nullopt;
    case ThreadLocation::archive:
        return "Archived";
    case ThreadLocation::later:
        return "Later";
    case ThreadLocation::trash:
        return "Trash";
    case ThreadLocation::drafts:
        return "Draft";
    case ThreadLocation::scheduled:
        return "Scheduled";
    }
    // Reached only by a value outside the enumerators, such as one from a cast.
    return std::nullopt;
}

}  // namespace velmo
