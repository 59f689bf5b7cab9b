#include "platform/process/heap_retention.hpp"

#include <malloc.h>

#include "platform/log/logger.hpp"

namespace velmo {
namespace {

// The main thread's arena and three for the worker pools, the toolkit's and the web engine's
// threads: a search's and a sync's workers still rarely wait for one another's allocations.
constexpr int kArenas = 4;
// glibc's own starting value; setting it keeps it there.
constexpr int kMappedBlockBytes = 128 * 1024;

}  // namespace

void limitHeapRetention() {
    // mallopt returns 0 only for an option this glibc does not know: the defaults then stay.
    if (mallopt(M_ARENA_MAX, kArenas) == 0 || mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes) == 0) {
        static const Logger log("velmo", "process");
        log.notice("The allocator kept its own limits on the memory it holds");
    }
}

}  // namespace velmo
