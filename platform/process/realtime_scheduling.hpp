#pragma once

namespace velmo {

// Gives up real-time scheduling for this process and the processes it starts: the real-time
// priority limit goes to zero and, where the process holds it (run as root), the right to raise
// priorities (CAP_SYS_NICE) is dropped, from the bounding set too so a started program cannot
// take it back. The web engine asks real-time priority for its message threads wherever it is
// allowed, and such a thread spinning for an allocator lock that the main thread holds kept the
// main thread off both cores for nearly a second. Call first, before any other thread starts.
// Whatever the system refuses is logged and left: the application runs either way.
void renounceRealtimeScheduling();

}  // namespace velmo
