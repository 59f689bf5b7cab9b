#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/store.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"
#include "platform/random/random_uuid.hpp"

namespace velmo {

// Invented new mail, written straight into the mail database so that the notification engine
// has something new to announce.
namespace SyntheticArrival {

// In one write transaction, `count` unread Must-see inbox threads of the account whose id sorts
// first, each with one message from "Sender i" <senderi@example.com> to the account's address:
// ids "arrival-" + token + "-" + i (the message's with "-m1" after it), subjects "Arrival " + i,
// dates `now` plus i - 1 milliseconds, for i from 1. The token is the first eight characters,
// lowercased, of the text `makeUUID` gives, drawn afresh at every call. Nothing else is written
// (no labels, bodies, search entries or spaces). Returns the threads in the order written; none,
// and nothing written, for a count of 0 or less or a store without accounts. A row whose key is
// taken fails its insert: the store's error is thrown and nothing of the call is kept.
[[nodiscard]] asio::awaitable<std::vector<ThreadRef>> arrive(std::int64_t count, Store store, Timestamp now,
                                                             std::function<std::string()> makeUUID = randomUUID);

}  // namespace SyntheticArrival

}  // namespace velmo
