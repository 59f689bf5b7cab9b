/*
 * Ignores the account and its labels, and completes without suspending.
 */
#include "core/queries/local_inbox_labels.hpp"

namespace velmo {

asio::awaitable<void> LocalInboxLabels::inboxLabelsChanged(std::string, std::vector<std::pair<std::string, Stack>>) {
    co_return;
}

}  // namespace velmo
