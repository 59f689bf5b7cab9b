#include "app/shell/velmo_application.hpp"
#include "platform/async/async_runtime.hpp"

int main(int argc, char** argv) {
    // Work still on the shared pools at the end would outlive the tables it reads.
    const velmo::AsyncRuntime::SharedLifetime runtime;
    return velmo::runVelmo(argc, argv);
}
