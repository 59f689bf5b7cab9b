#pragma once
#include <asio/awaitable.hpp>

#include <vector>

#include "core/sending/scheduled_send.hpp"

namespace velmo {

// Whoever holds the list of scheduled sends: told the whole list, of every account, after each
// change to it. Never fails.
class ScheduleSyncing {
public:
    virtual ~ScheduleSyncing() = default;
    virtual asio::awaitable<void> publish(std::vector<ScheduledSend> sends) = 0;
};

// The schedule of a machine that shares it with no one: the list is dropped.
class LocalSchedule final : public ScheduleSyncing {
public:
    asio::awaitable<void> publish(std::vector<ScheduledSend> sends) override;
};

}  // namespace velmo
