#pragma once
// The application's one owner of software update: decides at start whether updates are on and
// why not, starts the update engine with the silent driver and the delegate, mirrors the engine's
// can-check flag and publishes the phase that the sidebar, menu, settings, palette and debug
// driver read. It can also fake an update, with no engine at all. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/observation/observable.hpp"
#include "ui/update/silent_update_driver.hpp"
#include "ui/update/update_event.hpp"
#include "ui/update/update_framework.hpp"
#include "ui/update/updater_delegate.hpp"

namespace velmo {

class AppUpdater final : public std::enable_shared_from_this<AppUpdater> {
public:
    // Why updates are on or off; fixed at construction.
    enum class State {
        on,
        offWithoutPublicKey,
        // The decision below never yields it: a development build checks with the test key.
        offInDebugBuild,
        offInScriptedRun,
        // No feed is built in and none is given.
        offWithoutFeed,
        // The program lies under /usr, where the package manager replaces it.
        offPackaged,
        faked,
    };

    struct Phase {
        enum class Kind { idle, checking, downloading, ready, failed };
        Kind kind = Kind::idle;
        std::string version{};  // of a ready update only

        [[nodiscard]] static Phase idle() { return {}; }
        [[nodiscard]] static Phase checking() { return {Kind::checking}; }
        [[nodiscard]] static Phase downloading() { return {Kind::downloading}; }
        [[nodiscard]] static Phase ready(std::string version) { return {Kind::ready, std::move(version)}; }
        [[nodiscard]] static Phase failed() { return {Kind::failed}; }
        bool operator==(const Phase&) const = default;
    };

    // What the decision reads, once, before anything else.
    struct Inputs {
        std::optional<std::string> publicKey{};     // the build's key text
        std::optional<std::string> builtInFeed{};   // the build's feed address
        std::optional<std::string> feedOverride{};  // --update-feed, of a test harness's run only
        std::optional<std::string> fakeSwitch{};    // --update
        bool hasScriptedArgument = false;           // the run was given a debug option
        std::filesystem::path program{};            // where the running program lies
    };

    struct Environment {
        // Makes the engine once updates are on.
        MakeUpdateFramework makeFramework{};
        // Asks the application to quit.
        std::function<void()> terminate{};
        // One write per line to standard error; the process's own when empty.
        std::function<void(std::string_view)> writeStandardError{};
    };

    [[nodiscard]] static std::shared_ptr<AppUpdater> make(const Inputs& inputs, Environment environment);

    AppUpdater(const AppUpdater&) = delete;
    AppUpdater& operator=(const AppUpdater&) = delete;

    [[nodiscard]] State state() const noexcept { return state_; }
    [[nodiscard]] bool isScripted() const noexcept { return isScripted_; }
    // The engine; present only when the state is `on`.
    [[nodiscard]] UpdateFramework* updater() const noexcept { return updater_.get(); }

    Observable<Phase> phase{};
    Observable<bool> canCheckForUpdates{false};

    // Asks for a check now; a faked or reset failure goes back to idle first.
    void check();
    // Turns an event of the driver or the delegate into the phase.
    void handle(UpdateEvent event);
    // Runs the kept install action of a ready update (or, in a scripted run, quits and leaves the
    // install to the engine at quit).
    void restartToUpdate();

    // The case's name, as the log line says it ("offInScriptedRun").
    [[nodiscard]] static std::string_view stateName(State state) noexcept;
    // What the settings say of an off state that the user may wonder about; none for the others.
    [[nodiscard]] static std::optional<std::string> stateText(State state);
    // The program lies under /usr, the package manager's place.
    [[nodiscard]] static bool isPackaged(const std::filesystem::path& program);

private:
    struct Private {};

public:
    AppUpdater(Private, Environment environment);

private:
    void decide(const Inputs& inputs);
    void startFramework(const std::optional<std::string>& feedOverride);
    void writeLine(std::string_view line) const;

    Environment environment_;
    State state_ = State::on;
    bool isScripted_ = false;
    std::unique_ptr<SilentUpdateDriver> driver_;
    std::unique_ptr<UpdaterDelegate> delegate_;
    // After the driver and the delegate, so it goes first: it holds references to both.
    std::unique_ptr<UpdateFramework> updater_;
    Subscription canCheck_;
    std::function<void()> install_;
};

}  // namespace velmo
