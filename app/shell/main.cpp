#include "app/shell/velmo_application.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/process/heap_retention.hpp"
#include "platform/process/realtime_scheduling.hpp"

int main(int argc, char** argv) {
    // Before any thread starts: the web engine's real-time threads must not starve the main loop.
    velmo::renounceRealtimeScheduling();
    velmo::limitHeapRetention();
    // Work still on the shared pools at the end would outlive the tables it reads.
    const velmo::AsyncRuntime::SharedLifetime runtime;
    return velmo::runVelmo(argc, argv);
}
