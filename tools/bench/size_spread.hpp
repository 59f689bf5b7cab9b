#pragma once
// The shape the input-size benchmarks share: a case timed at each size, printed in milliseconds,
// and the spread of its time per byte (the slowest size's over the fastest's; linear work stays
// near 1).
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <span>

namespace velmo {

// By default glibc serves large inputs' buffers as fresh mappings each run and hands them back
// after, so the large sizes would time the first touch of every page (some 25 us a page on a
// virtual machine) while the small ones reuse the heap: keep every allocation on the heap and keep it.
inline void keepAllocationsOnTheHeap() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
}

// Prints the milliseconds `millisecondsAt` gives for each size as each comes; returns the spread.
inline double printTimesBySize(std::span<const std::size_t> sizes,
                               const std::function<double(std::size_t bytes)>& millisecondsAt) {
    double fastestPerByte = 0;
    double slowestPerByte = 0;
    for (const std::size_t bytes : sizes) {
        const double milliseconds = millisecondsAt(bytes);
        const double perByte = milliseconds / static_cast<double>(bytes);
        fastestPerByte = bytes == sizes.front() ? perByte : std::min(fastestPerByte, perByte);
        slowestPerByte = std::max(slowestPerByte, perByte);
        std::printf(" %12.2f", milliseconds);
        std::fflush(stdout);
    }
    return fastestPerByte > 0 ? slowestPerByte / fastestPerByte : 0.0;
}

}  // namespace velmo
