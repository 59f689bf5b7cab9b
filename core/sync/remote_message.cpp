/*
 * Sorts messages in place, comparing the dates first and the ids only when the dates are equal.
 */
#include "core/sync/remote_message.hpp"

#include <algorithm>

namespace velmo {

void sortMessagesByDate(std::vector<RemoteMessage>& messages) {
    std::stable_sort(messages.begin(), messages.end(), [](const RemoteMessage& a, const RemoteMessage& b) {
        if (a.date != b.date) return a.date < b.date;
        return a.id < b.id;
    });
}

}  // namespace velmo
