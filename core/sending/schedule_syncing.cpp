/*
 * Publishing discards the list; co_return alone makes the body a coroutine.
 */
#include "core/sending/schedule_syncing.hpp"

namespace velmo {

asio::awaitable<void> LocalSchedule::publish(std::vector<ScheduledSend> /*sends*/) { co_return; }

}  // namespace velmo
