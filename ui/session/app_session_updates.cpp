#include <asio/post.hpp>

#include <cstdlib>
#include <system_error>

#include "core/store/velmo_core.hpp"
#include "platform/async/clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/log/logger.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/trusted_certificates.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/update/signed_feed_updater.hpp"
#include "ui/update/update_build_settings.hpp"
#include "ui/update/update_installation.hpp"
#include "ui/whatsnew/whats_new_model.hpp"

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
        .publicKey = std::string(updatePublicKeyFor(options_.isTestHarness)),
        .builtInFeed = std::string(builtUpdateFeed()),
        .feedOverride = options_.updateFeed,
        .fakeSwitch = options_.updateSwitch,
        .hasScriptedArgument = options_.isScripted,
        .program = program,
    };
    AppUpdater::Environment updates;
    updates.terminate = environment_.quit;
    updates.makeFramework = environment_.makeUpdateFramework;
    if (!updates.makeFramework) {
        SignedFeedUpdater::Configuration configuration;
        configuration.publicKey = *inputs.publicKey;
        configuration.feed = *inputs.builtInFeed;
        configuration.runningVersion = std::string(VelmoCore::version());
        CurlTransport::Configuration transport;
        if (options_.updateFeedCertificates) {
            // A test's loopback server: its authority alone is trusted.
            transport.trustedCertificates = trustedCertificatesFrom(*options_.updateFeedCertificates, updateWiringLog(),
                                                                    "The update feed's certificates are unreadable");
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

void AppSession::wireUpdates() {
    checkMainThread();
    if (updatesWired_) return;
    updatesWired_ = true;
    if (const auto version = AppVersion::parse(VelmoCore::version())) {
        const std::optional<std::string> seenText =
            options_.whatsNewSeen ? options_.whatsNewSeen : settings_->whatsNewSeenVersion();
        const std::optional<AppVersion> seen = seenText ? AppVersion::parse(*seenText) : std::nullopt;
        const bool storesSeen = !options_.keepsOffUserData;
        auto made = std::make_shared<WhatsNewModel>(
            *version, WhatsNew::builtIn(), seen, !onboardingIsActive(),
            [settings = std::weak_ptr<SettingsModel>(settings_), storesSeen](const AppVersion& running) {
                if (!storesSeen) return;
                if (const auto model = settings.lock()) model->setWhatsNewSeenVersion(running.description());
            });
        if (options_.whatsNew == "line" || options_.whatsNew == "show") made->showLine();
        whatsNew.set(std::move(made));
    } else {
        updateWiringLog().error("The running version cannot be read; no what's new");
    }

    applyUpdateSettings();
    // Every change of what it reads runs it again, as main-thread work of its own, so the change
    // that set it off has finished first.
    const auto again = [weak = weak_from_this()] {
        const auto session = weak.lock();
        if (!session) return;
        asio::post(session->environment_.main, [weak] {
            if (const auto live = weak.lock()) live->applyUpdateSettings();
        });
    };
    updateSettings_.push_back(settings_->device().subscribe(again));
    updateSettings_.push_back(updater_->phase.subscribe(again));

    if (updater_->state() == AppUpdater::State::on || updater_->state() == AppUpdater::State::faked) {
        settings_->setRetryUpdateCheck([weak = std::weak_ptr<AppUpdater>(updater_)] {
            if (const auto updater = weak.lock()) updater->check();
        });
    } else {
        settings_->setRetryUpdateCheck(nullptr);
    }

    commandRegistry_->registerProvider("updates", [weak = weak_from_this()](const CommandContext&) {
        const auto session = weak.lock();
        return session ? session->updateCommands() : std::vector<PaletteCommand>{};
    });
}

void AppSession::applyUpdateSettings() {
    checkMainThread();
    if (UpdateFramework* engine = updater_->updater()) {
        const bool checks = settings_->checksForUpdates();
        if (engine->automaticallyChecksForUpdates() != checks) engine->setAutomaticallyChecksForUpdates(checks);
    }
    settings_->lastUpdateCheckFailed().set(updater_->phase->kind == AppUpdater::Phase::Kind::failed);
}

void AppSession::openWhatsNewIfAsked() {
    checkMainThread();
    if (options_.whatsNew != "show") return;
    if (const auto& inbox = *model) inbox->openWhatsNew();
}

std::string AppSession::updateHost() const {
    if (updater_->state() != AppUpdater::State::on) return {};
    const std::string feed = options_.updateFeed.value_or(std::string(builtUpdateFeed()));
    const auto scheme = feed.find("://");
    if (scheme == std::string::npos) return {};
    const auto start = scheme + 3;
    // The host alone: no user, port or path.
    std::string authority = feed.substr(start, feed.find_first_of("/?#", start) - start);
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.starts_with('[')) {
        if (const auto colon = authority.find(':'); colon != std::string::npos) authority.erase(colon);
    }
    return authority;
}

std::vector<PaletteCommand> AppSession::updateCommands() {
    checkMainThread();
    std::vector<PaletteCommand> commands;
    const std::weak_ptr<AppUpdater> updater = updater_;
    if (updater_->phase->kind == AppUpdater::Phase::Kind::ready) {
        commands.push_back({.id = "updates.restart",
                            .title = "Restart to update",
                            .keywords = {"Update", "Install", "Relaunch"},
                            .group = PaletteGroup::app,
                            .run = [updater] {
                                if (const auto live = updater.lock()) live->restartToUpdate();
                            }});
    } else if (updater_->state() == AppUpdater::State::on && *updater_->canCheckForUpdates) {
        commands.push_back({.id = "updates.check",
                            .title = "Check for updates",
                            .keywords = {"Update", "Version", "Signed feed"},
                            .group = PaletteGroup::app,
                            .run = [updater] {
                                if (const auto live = updater.lock()) live->check();
                            }});
    }
    if (const auto& news = *whatsNew; news && news->hasNotes()) {
        commands.push_back({.id = "updates.whatsNew",
                            .title = "What\u2019s new",
                            .detail = news->version().displayString(),
                            .keywords = {"Changelog", "Release notes", "Changes", "Whats new"},
                            .group = PaletteGroup::app,
                            .run = [weak = weak_from_this()] {
                                const auto session = weak.lock();
                                if (!session) return;
                                if (const auto& inbox = *session->model) inbox->openWhatsNew();
                            }});
    }
    return commands;
}

}  // namespace velmo
