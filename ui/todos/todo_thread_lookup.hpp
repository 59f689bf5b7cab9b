#pragma once
#include <asio/awaitable.hpp>

#include <map>
#include <vector>

#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// Where the to-do list finds the summaries of the threads its to-dos link to. Never throws.
class TodoThreadLookup {
public:
    virtual ~TodoThreadLookup() = default;

    // The summary of every requested thread stored on this computer; threads not stored are left
    // out. Callable from any thread.
    virtual asio::awaitable<std::map<ThreadID, ThreadSummary>> summaries(std::vector<ThreadID> threads) = 0;
};

}  // namespace velmo
