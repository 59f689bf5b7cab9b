#pragma once
#include <asio/awaitable.hpp>

#include <map>
#include <vector>

#include "core/todos/todo_thread_link.hpp"
#include "ui/values/thread_summary.hpp"

namespace velmo {

// Where the to-do list finds the rows of the threads its to-dos link to. Never throws.
class TodoThreadLookup {
public:
    virtual ~TodoThreadLookup() = default;

    // The row of every linked thread that is known; links to unknown threads are left out.
    virtual asio::awaitable<std::map<TodoThreadLink, ThreadSummary>> threads(std::vector<TodoThreadLink> links) = 0;
};

}  // namespace velmo
