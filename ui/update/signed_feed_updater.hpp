#pragma once
#include <asio/any_io_executor.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/async/clock.hpp"
#include "ui/update/update_framework.hpp"
#include "ui/update/update_installation.hpp"

namespace velmo {

class HttpTransport;
class UserDefaults;

// The live update engine. It reads a JSON feed over HTTPS (the transport verifies the server),
// checks the feed's detached Ed25519 signature (the feed's address + ".sig") with the build's key
// before parsing it, refuses a feed whose serial is below one seen before and any item older than
// the running version, downloads the newest archive into the private staging folder, checked by
// length and SHA-256, and installs it when the application quits: a per-user install gets the new
// version beside the old one, and a relaunch when the user asked to restart. Automatic checks run
// every 24 hours of the injected clock while they are on. Main thread only.
class SignedFeedUpdater final : public UpdateFramework {
public:
    struct Configuration {
        std::string publicKey;       // base64 of the raw Ed25519 key
        std::string feed;            // the build's feed; the delegate may give another
        std::string runningVersion;  // dotted, as the feed's versions
        std::shared_ptr<HttpTransport> transport;
        asio::any_io_executor main;
        Clock clock;
        Sleep sleep;
        // Keeps the last serial seen, the last check's time and the automatic-check choice.
        std::shared_ptr<UserDefaults> defaults;
        std::filesystem::path staging;  // $XDG_CACHE_HOME/velmo/updates, made 0700
        UpdateInstallPlace place;
        // Replaces the process with the new program (execv with the run's own arguments).
        std::function<void(const std::filesystem::path& program)> relaunch;
        // Asks the application to quit, for an install the user asked for now.
        std::function<void()> terminate;
    };

    static constexpr std::chrono::hours kCheckInterval{24};
    // Defaults keys.
    static constexpr const char* kSerialKey = "UpdateFeedSerial";
    static constexpr const char* kLastCheckKey = "UpdateLastCheck";
    static constexpr const char* kAutomaticKey = "UpdateChecksAutomatically";

    SignedFeedUpdater(Configuration configuration, UpdateUserDriving& driver, UpdateFrameworkDelegating& delegate);
    // Ends what runs; neither the driver nor the delegate hears from it afterwards.
    ~SignedFeedUpdater() override;
    SignedFeedUpdater(const SignedFeedUpdater&) = delete;
    SignedFeedUpdater& operator=(const SignedFeedUpdater&) = delete;

    void start() override;
    [[nodiscard]] Observable<bool>& canCheckForUpdates() override;
    void checkForUpdates() override;
    [[nodiscard]] bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool checks) override;
    void applicationWillTerminate() override;

    // The staged archive of a verified download; empty when none waits.
    [[nodiscard]] std::filesystem::path stagedArchive() const;

    class Core;

private:
    std::shared_ptr<Core> core_;
};

// The staging folder: "velmo/updates" under $XDG_CACHE_HOME, or ~/.cache when that is unset or
// relative.
[[nodiscard]] std::filesystem::path standardUpdateStaging();

}  // namespace velmo
