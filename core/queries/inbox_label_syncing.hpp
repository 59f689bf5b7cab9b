#pragma once
#include <string>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/stack.hpp"

namespace velmo {

// Told by the labels manager after it changed an account's inbox labels, so that the choice can
// reach the user's other computers.
class InboxLabelSyncing {
public:
    virtual ~InboxLabelSyncing() = default;
    // `labels`: the account's inbox labels by name, each with its stack.
    virtual asio::awaitable<void> inboxLabelsChanged(std::string email,
                                                     std::vector<std::pair<std::string, Stack>> labels) = 0;
};

}  // namespace velmo
