#pragma once
#include <utility>

#include "platform/async/async_stream.hpp"

namespace velmo::detail {

// A stream that has already finished: its consumer's first `next()` gives the end, no value.
template <class T>
AsyncStream<T> finishedStream() {
    auto made = AsyncStream<T>::make();
    made.second.finish();
    return std::move(made.first);
}

}  // namespace velmo::detail
