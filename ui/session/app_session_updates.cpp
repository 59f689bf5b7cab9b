#include <cstdlib>
#include <system_error>

#include "core/store/velmo_core.hpp"
#include "platform/async/clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/file_bytes.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/log/logger.hpp"
#include "ui/session/app_session.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/update/signed_feed_updater.hpp"
#include "ui/update/update_build_settings.hpp"
#include "ui/update/update_installation.hpp"

namespace velmo {
namespace {

const Logger& updateWiringLog() {
    static const Logger logger("velmo", "updates");
    return logger;
}

std::filesystem::path updateHome() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

std::filesystem::path runningProgram() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

}  // namespace

void AppSession::makeUpdater() {
    const std::filesystem::path program = environment_.program.value_or(runningProgram());
    AppUpdater::Inputs inputs{
        .publicKey = std::string(builtUpdatePublicKey()),
        .builtInFeed = std::string(builtUpdateFeed()),
        .feedOverride = options_.updateFeed,
        .fakeSwitch = options_.updateSwitch,
        .hasScriptedArgument = options_.givesOptions,
        .program = program,
    };
    AppUpdater::Environment updates;
    updates.terminate = environment_.quit;
    updates.makeFramework = environment_.makeUpdateFramework;
    if (!updates.makeFramework) {
        SignedFeedUpdater::Configuration configuration;
        configuration.publicKey = *inputs.publicKey;
        configuration.feed = *inputs.builtInFeed;
        configuration.runningVersion = std::string(VelmoCore::version);
        CurlTransport::Configuration transport;
        if (options_.updateFeedCertificates) {
            // A test's loopback server: its authority alone is trusted, and one that cannot be
            // read trusts nothing rather than the system's store.
            const auto bytes = readFileBytes(*options_.updateFeedCertificates);
            if (!bytes) updateWiringLog().error("The update feed's certificates are unreadable");
            transport.trustedCertificates = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        }
        configuration.transport = std::make_shared<CurlTransport>(std::move(transport));
        configuration.main = environment_.main;
        configuration.clock = environment_.clock ? environment_.clock : systemClock();
        configuration.sleep = systemSleep();
        // A run that keeps off the user's data keeps the serial seen and its check times to itself.
        if (options_.keepsOffUserData) configuration.defaults = std::make_shared<InMemoryUserDefaults>();
        else configuration.defaults = environment_.defaults;
        configuration.staging = standardUpdateStaging();
        configuration.place = UpdateInstallPlace::of(program, environment_.home.value_or(updateHome()));
        configuration.relaunch = relaunchAs;
        configuration.terminate = environment_.quit;
        updates.makeFramework = [configuration](UpdateUserDriving& driver, UpdateFrameworkDelegating& delegate) {
            return std::unique_ptr<UpdateFramework>(std::make_unique<SignedFeedUpdater>(configuration, driver, delegate));
        };
    }
    updater_ = AppUpdater::make(inputs, std::move(updates));
}

}  // namespace velmo
