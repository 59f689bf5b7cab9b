#pragma once

namespace velmo {

// How large the heavy tests (end to end over HTTP, kill rounds, random comparisons with a second
// engine, megabyte inputs) run. A pass chooses once, through VELMO_TEST_SIZE: the release pass (a
// developer's own `scripts/test` too) takes the full size; the sanitizer passes take each test's smallest size that
// still goes down every path it covers.
enum class TestSize { full, smallest };

// VELMO_TEST_SIZE=smallest gives `smallest`; anything else, or nothing, `full`.
[[nodiscard]] TestSize testSize();

template <typename T>
[[nodiscard]] T bySize(T full, T smallest) {
    return testSize() == TestSize::full ? full : smallest;
}

}  // namespace velmo
