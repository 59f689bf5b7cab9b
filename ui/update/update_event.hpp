#pragma once
#include <exception>
#include <functional>
#include <string>
#include <variant>

namespace velmo {

// What the silent driver and the delegate tell the updater, one event per framework call that
// matters to it.
struct UpdateEvent {
    // A downloaded update waits; running `install` installs it.
    struct Ready {
        std::string version;
        std::function<void()> install;
    };
    struct Installing {
        bool applicationTerminated = false;
    };
    // A check, download or install failed.
    struct Failed {
        std::exception_ptr error;
    };
    // A check the user asked for has begun.
    struct Checking {};
    // An update was found and is being fetched.
    struct Downloading {};
    // No update, or nothing to install.
    struct NothingNew {};
    // The framework dismissed the installation it was running.
    struct Ended {};

    using Value = std::variant<Ready, Installing, Failed, Checking, Downloading, NothingNew, Ended>;
    Value value;
};

using UpdateReport = std::function<void(UpdateEvent)>;

}  // namespace velmo
