#pragma once
#include <chrono>
#include <functional>

namespace velmo {

// Runs `registration` once on the main loop after the frame that drew the first thread row, or
// `fallback` after the call where no row is drawn (an empty inbox, a first-run card over the
// list): for start-up work the first row must not wait behind. Main thread only.
void afterFirstRowOr(std::chrono::milliseconds fallback, std::function<void()> registration);

}  // namespace velmo
