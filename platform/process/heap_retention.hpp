#pragma once

namespace velmo {

// Bounds what glibc's allocator keeps of freed memory over a long run. By default every thread
// that allocates while the others hold their arenas gets one of its own (up to eight per core),
// and each keeps the chunks freed in it; and once a large block (a frame's or a row's picture) is
// freed, the size above which blocks are mapped on their own rises to it, so the next pictures
// come from the arenas and leave holes there that no trim returns. With a few shared arenas and a
// fixed mapping size, the opened threads' pictures go back to the system as they are freed.
// Call first, before any other thread starts.
void limitHeapRetention();

}  // namespace velmo
