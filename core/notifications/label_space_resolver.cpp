/*
 * Finds a thread's spaces from its labels: one joined query picks the labels by role, and the
 * shared per-thread runner passes each stored name through the shortening function here.
 */
#include "core/notifications/label_space_resolver.hpp"

#include <string>
#include <string_view>

#include "core/notifications/detail/space_query.hpp"

namespace velmo {

namespace {

constexpr std::string_view kLabelSpaces =
    "SELECT label.id, label.name FROM thread_label\n"
    "JOIN label ON label.account_id = thread_label.account_id AND label.id = thread_label.label_id\n"
    "WHERE thread_label.account_id = ? AND thread_label.thread_id = ? AND label.role IN ('room', 'space')\n"
    "ORDER BY label.name";

// "Clients/Work" and "Work/" are "Work"; a name without a non-empty part, such as "/", stays whole.
std::string lastLabelPart(std::string name) {
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] == '/') --end;
    if (end == 0) return name;
    // Searching back from end - 1 skips the trailing slashes: for "Clients/Work/" end is 12, the
    // slash is found at 7, start is 8, and the four letters of "Work" remain.
    const std::size_t slash = name.rfind('/', end - 1);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(start, end - start);
}

}  // namespace

std::map<ThreadRef, std::vector<NotificationSpace>> LabelSpaceResolver::spaces(const std::vector<ThreadRef>& refs,
                                                                               Connection& db) const {
    return detail::spacesByQuery(db, refs, kLabelSpaces, lastLabelPart);
}

}  // namespace velmo
