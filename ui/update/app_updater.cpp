/*
 * Decides once whether updates run, then turns engine events into the phase that the interface
 * reads. make builds the object and calls decide; only the on state goes on to startFramework,
 * which creates the delegate, the driver and the engine and routes their reports to handle. handle
 * moves the phase and keeps or drops the install action, which restartToUpdate runs later. The
 * callbacks hold the updater weakly, so a report that arrives after its end does nothing.
 */
#include "ui/update/app_updater.hpp"

#include <unistd.h>

#include <algorithm>

#include "platform/text/utf8_text.hpp"
#include "ui/update/updates_log.hpp"
#include "ui/update/update_error.hpp"

namespace velmo {
namespace {

std::string trimmed(std::string_view text) { return std::string(trimWhitespaceAndNewlines(text)); }

// write may accept only part of the line, so the loop sends the rest: if 12 of 30 bytes go out,
// the next call starts at byte 12 with 18 left.
void writeToStandardError(std::string_view line) {
    while (!line.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        if (written <= 0) return;  // a closed standard error loses the line; nothing else can be done
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::shared_ptr<AppUpdater> AppUpdater::make(const Inputs& inputs, Environment environment) {
    auto updater = std::make_shared<AppUpdater>(Private{}, std::move(environment));
    // Not done in the constructor, because startFramework calls weak_from_this, which is empty
    // until make_shared has finished; every report would then be dropped.
    updater->decide(inputs);
    return updater;
}

AppUpdater::AppUpdater(Private, Environment environment) : environment_(std::move(environment)) {
    if (!environment_.writeStandardError) environment_.writeStandardError = writeToStandardError;
}

std::string_view AppUpdater::stateName(State state) noexcept {
    switch (state) {
        case State::on: return "on";
        case State::offWithoutPublicKey: return "offWithoutPublicKey";
        case State::offInDebugBuild: return "offInDebugBuild";
        case State::offInScriptedRun: return "offInScriptedRun";
        case State::offWithoutFeed: return "offWithoutFeed";
        case State::offPackaged: return "offPackaged";
        case State::faked: return "faked";
    }
    return "on";
}

std::optional<std::string> AppUpdater::stateText(State state) {
    if (state == State::offPackaged) return "This copy of Velmo is updated by the package manager.";
    return std::nullopt;
}

// Compares whole path components after normalising: "/usr/lib/velmo" gives "/", "usr", "lib" and
// matches, while "/usrlocal/velmo" and "/usr/../home/velmo" do not. The file system is not
// consulted, so symbolic links stay unresolved.
bool AppUpdater::isPackaged(const std::filesystem::path& program) {
    const auto normal = program.lexically_normal();
    const auto first = std::next(normal.begin());
    return normal.is_absolute() && first != normal.end() && *first == "usr";
}

void AppUpdater::decide(const Inputs& inputs) {
    // The fake switch is decided before every other rule.
    if (inputs.fakeSwitch == "ready" || inputs.fakeSwitch == "failed") {
        state_ = State::faked;
        phase.set(*inputs.fakeSwitch == "ready" ? Phase::ready("0.2") : Phase::failed());
        updatesLog().notice("Updates are faked: %{public}s", *inputs.fakeSwitch);
        return;
    }
    const std::string key = trimmed(inputs.publicKey.value_or(""));
    // An empty override counts as none, so it cannot switch updates on in a scripted run.
    const bool hasOverride = inputs.feedOverride && !inputs.feedOverride->empty();
    std::string feed = hasOverride ? *inputs.feedOverride : trimmed(inputs.builtInFeed.value_or(""));
    // The first matching rule names the state, so order matters. A key that still begins with "$("
    // is an unfilled placeholder. An override lifts the scripted-run rule but not the /usr rule.
    if (key.empty() || key.starts_with("$(")) {
        state_ = State::offWithoutPublicKey;
    } else if (!hasOverride && inputs.hasScriptedArgument) {
        state_ = State::offInScriptedRun;
    } else if (isPackaged(inputs.program)) {
        state_ = State::offPackaged;
    } else if (feed.empty()) {
        state_ = State::offWithoutFeed;
    }
    if (state_ != State::on) {
        updatesLog().notice("Updates are off: %{public}s", stateName(state_));
        return;
    }
    // Set only on this path, so a faked run stays unscripted even when it has the argument.
    isScripted_ = inputs.hasScriptedArgument;
    startFramework(inputs.feedOverride);
}

void AppUpdater::startFramework(const std::optional<std::string>& feedOverride) {
    delegate_ = std::make_unique<UpdaterDelegate>(feedOverride);
    driver_ = std::make_unique<SilentUpdateDriver>();
    if (environment_.makeFramework) updater_ = environment_.makeFramework(*driver_, *delegate_);
    const std::weak_ptr<AppUpdater> weak = weak_from_this();
    const auto report = [weak](UpdateEvent event) {
        if (const auto self = weak.lock()) self->handle(std::move(event));
    };
    // Both reporters are set before start(), so events raised while the engine starts already
    // reach handle.
    driver_->report = report;
    delegate_->report = report;
    if (!updater_) {
        updatesLog().error("The updater did not start: %{public}s", std::string_view("no update engine was given"));
        return;
    }
    Observable<bool>& flag = updater_->canCheckForUpdates();
    // The flag is captured by reference. canCheck_ is declared after updater_ and so is destroyed
    // before the engine whose flag it watches.
    const auto mirror = [weak, &flag] {
        if (const auto self = weak.lock()) self->canCheckForUpdates.set(flag.get());
    };
    canCheck_ = flag.subscribe(mirror);
    mirror();
    try {
        updater_->start();
        updatesLog().notice("Updates are on");
    } catch (...) {
        // The state stays on and the engine is kept; the failure shows only in the log.
        updatesLog().error("The updater did not start: %{public}s", localizedDescription(std::current_exception()));
    }
}

void AppUpdater::check() {
    if (state_ == State::faked && phase->kind == Phase::Kind::failed) phase.set(Phase::idle());
    if (updater_ && updater_->canCheckForUpdates().get()) {
        // Cleared only once the engine can check; otherwise the failure stays visible.
        if (phase->kind == Phase::Kind::failed) phase.set(Phase::idle());
        updater_->checkForUpdates();
    }
}

void AppUpdater::writeLine(std::string_view line) const { environment_.writeStandardError(line); }

void AppUpdater::handle(UpdateEvent event) {
    using Kind = Phase::Kind;
    // The phase before the event decides whether the progress events below may change it. None of
    // them accepts ready, so a later check cannot hide an update that waits for a restart.
    const Kind now = phase->kind;
    std::visit(
        [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, UpdateEvent::Ready>) {
                // Stored before the phase changes, so an observer that reacts to ready by calling
                // restartToUpdate finds the matching action.
                install_ = std::move(value.install);
                phase.set(Phase::ready(value.version));
                updatesLog().notice("Update %{public}s is ready", value.version);
                if (isScripted_) writeLine("velmo-update: ready " + value.version + "\n");
            } else if constexpr (std::is_same_v<T, UpdateEvent::Installing>) {
                if (isScripted_) {
                    writeLine(std::string("velmo-update: installing, terminated ") +
                              (value.applicationTerminated ? "true" : "false") + "\n");
                }
            } else if constexpr (std::is_same_v<T, UpdateEvent::Failed>) {
                updatesLog().error("Update failed: %{public}s", localizedDescription(value.error));
                if (isScripted_) writeLine("velmo-update: failed " + fullDescription(value.error) + "\n");
                install_ = nullptr;
                // A lost connection is not shown as a failed update, yet it still ends a ready
                // phase and its install action.
                phase.set(isConnectionFailure(value.error) ? Phase::idle() : Phase::failed());
            } else if constexpr (std::is_same_v<T, UpdateEvent::Checking>) {
                if (now == Kind::idle || now == Kind::downloading || now == Kind::failed) phase.set(Phase::checking());
            } else if constexpr (std::is_same_v<T, UpdateEvent::Downloading>) {
                if (now == Kind::idle || now == Kind::checking || now == Kind::failed) phase.set(Phase::downloading());
            } else if constexpr (std::is_same_v<T, UpdateEvent::NothingNew>) {
                if (now == Kind::checking || now == Kind::downloading || now == Kind::failed) phase.set(Phase::idle());
            } else if constexpr (std::is_same_v<T, UpdateEvent::Ended>) {
                // Unlike NothingNew, this leaves failed alone, so a failure is still shown after
                // its check ends.
                if (now == Kind::checking || now == Kind::downloading) phase.set(Phase::idle());
            }
        },
        event.value);
}

void AppUpdater::restartToUpdate() {
    if (phase->kind != Phase::Kind::ready) return;
    if (install_) {
        if (isScripted_) {
            // The engine installs at quit; the script's run must not relaunch in its place.
            writeLine("velmo-update: quitting to install\n");
            if (environment_.terminate) environment_.terminate();
        } else {
            // A copy: the action may report a new event that replaces the kept one meanwhile.
            const auto install = install_;
            install();
        }
        return;
    }
    // Reached when the phase is ready but no action is kept, as after the fake switch. The line is
    // written although the run is not marked as scripted.
    updatesLog().notice("Restart to update asked for, with a faked update");
    writeLine("velmo-update: restart requested\n");
}

}  // namespace velmo
