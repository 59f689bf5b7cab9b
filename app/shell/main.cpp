#include "app/shell/velmo_application.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/process/realtime_scheduling.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The sanitizer build's own unwinder, however it is started: the desktop libraries are built
// without frame pointers, and only the slow unwinder follows an allocation through them to the
// caller that tools/xvfb/lsan.supp names (GLib's quark blocks are known only by theirs). Eight
// frames reach it; ASAN_OPTIONS still overrides both.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0:malloc_context_size=8"; }
#endif
#endif

int main(int argc, char** argv) {
    // Before any thread starts: the web engine's real-time threads must not starve the main loop.
    velmo::renounceRealtimeScheduling();
    // Work still on the shared pools at the end would outlive the tables it reads.
    const velmo::AsyncRuntime::SharedLifetime runtime;
    return velmo::runVelmo(argc, argv);
}
