#pragma once
// The application's composition root: it builds the services and view models of one run, decides
// where the window's mail comes from and connects the models to each other. Main thread only;
// every hook it hands to a model holds the session weakly.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/store/store.hpp"
#include "platform/async/clock.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/observation/observable.hpp"
#include "ui/practice/inbox_scenario.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/feedback_launch.hpp"
#include "ui/session/inbox_source_choice.hpp"
#include "ui/session/launch_options.hpp"
#include "ui/values/thread_summary.hpp"

namespace velmo {

class AccountQuickSwitch;
class Clipboard;
class ComposerModel;
class InboxModel;
class InboxSource;
class PaletteRecents;
class SyntheticInboxSource;
class UserDefaults;

class AppSession final : public std::enable_shared_from_this<AppSession> {
public:
    // Saves a pane's attachments where the user chooses; only the application can ask.
    using SaveAttachments = std::function<void(std::weak_ptr<ThreadPaneModel> pane,
                                               std::vector<AttachmentSummary> attachments,
                                               std::optional<std::string> messageID)>;

    // What the application hands in; the absent parts take the desktop's own.
    struct Environment {
        asio::any_io_executor main;
        // The practice sources' engines and tasks; the shared workers when empty.
        asio::any_io_executor workers{};
        // The run's account stack; `launch` makes it from the options when absent.
        std::shared_ptr<AccountsController> accounts{};
        AccountsController::Environment accountsEnvironment{};
        // The desktop's clipboard. Runs that keep off the user's data never use it; without one,
        // copies go to the process's private clipboard.
        std::shared_ptr<Clipboard> desktopClipboard{};
        std::shared_ptr<UserDefaults> defaults{};  // the standard defaults file when empty
        // Where a relative store path lies: the product folder when absent.
        std::optional<std::filesystem::path> supportFolder{};
        std::optional<std::filesystem::path> home{};  // $HOME when absent
        // The practice database; Store::inMemory when empty. A throw leaves the run without one.
        std::function<Store()> openPracticeStore{};
        // A fixture seeding runs there (the shared blocking pool when empty), waited for at most
        // `seedingLimit`.
        asio::any_io_executor seedingPool{};
        std::chrono::milliseconds seedingLimit{60'000};
        Clock clock{};  // the system clock when empty
        FeedbackLaunch::Desktop feedback{};
        SaveAttachments saveAttachments{};
    };

    // The time one step of the construction took, for the start-up benchmark and the log.
    struct StartupStep {
        std::string name;
        std::chrono::nanoseconds duration{};
    };

    // How long the practice mailbox's simulated Gmail takes to answer.
    static constexpr std::chrono::milliseconds kProviderLatency{250};
    // The palette's recent places, kept under this defaults key.
    static constexpr const char* kRecentPlacesKey = "CommandPaletteRecentPlaces";
    static constexpr std::size_t kRecentPlacesLimit = 16;

    // Builds the session on the calling thread, which becomes its main thread. Blocks only while
    // a store fixture is seeded.
    [[nodiscard]] static std::shared_ptr<AppSession> make(LaunchOptions options, Environment environment);
    // Makes the account stack the options ask for when none is given, then the session; runs on
    // the main executor.
    [[nodiscard]] static asio::awaitable<std::shared_ptr<AppSession>> launch(LaunchOptions options,
                                                                             Environment environment);

    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    [[nodiscard]] const LaunchOptions& options() const noexcept { return options_; }
    [[nodiscard]] const std::shared_ptr<AccountsController>& accounts() const noexcept { return accounts_; }
    // The one clipboard every copy of this run goes to: the desktop's, or the private one of a run
    // that keeps off the user's data.
    [[nodiscard]] const std::shared_ptr<Clipboard>& clipboard() const noexcept { return clipboard_; }
    // The practice database; none when it could not be opened.
    [[nodiscard]] const std::optional<Store>& store() const noexcept { return store_; }
    // Where the palette and the account quick switch keep their recent places; none for a scripted
    // run, whose recent places last only as long as the session.
    [[nodiscard]] const std::shared_ptr<UserDefaults>& recentPlacesDefaults() const noexcept {
        return recentPlacesDefaults_;
    }
    // The places shown last, which the quick switch records and the palette offers.
    [[nodiscard]] const std::shared_ptr<PaletteRecents>& recents() const noexcept { return recents_; }
    [[nodiscard]] const std::vector<StartupStep>& startupSteps() const noexcept { return startupSteps_; }

    // The first-run onboarding is not part of this application yet: it is never showing.
    [[nodiscard]] bool onboardingIsActive() const noexcept { return false; }
    // The controller holds the user's own account runtime, not the fixture one.
    [[nodiscard]] bool hasRealStack() const;
    [[nodiscard]] InboxSourceFacts sourceFacts() const;

    // The composer over the source when it composes; one that cannot compose otherwise.
    [[nodiscard]] std::shared_ptr<ComposerModel> makeComposer(const std::shared_ptr<InboxSource>& source);
    // The inbox model over the source. `plannedFoldedStacks` are those of a first-run plan; the
    // stacks folded otherwise are `low` alone, and none for `endOfList`.
    [[nodiscard]] std::shared_ptr<InboxModel> makeInboxModel(InboxScenario scenario,
                                                             const std::shared_ptr<InboxSource>& source,
                                                             const std::shared_ptr<ComposerModel>& composer,
                                                             std::optional<std::set<StackKind>> plannedFoldedStacks,
                                                             std::optional<int> openThread);
    // The practice mailbox of `scenario` over `store` (none: without a shared database).
    [[nodiscard]] std::shared_ptr<SyntheticInboxSource> makeSyntheticSource(InboxScenario scenario,
                                                                            std::optional<Store> store);
    // (Re)installs the inbox model's hooks for the current source and models.
    void wireInboxHooks();

    // Observed: read by the window, set by the rebuilding operations.
    Observable<InboxScenario> scenario{InboxScenario::standard};
    Observable<std::shared_ptr<InboxModel>> model;
    Observable<std::shared_ptr<ComposerModel>> composer;
    // Over `model` and `recents`, made again with the model.
    Observable<std::shared_ptr<AccountQuickSwitch>> quickSwitch;
    Observable<std::shared_ptr<InboxSource>> source;
    Observable<bool> isOffline{false};
    Observable<int> generation{0};
    Observable<std::optional<LaunchOptions::Appearance>> appearance;
    // The on-disk database the source reads: set exactly when the source is a store source over
    // one (the accounts' or a store path's).
    Observable<std::optional<Store>, Announce::always> database;

private:
    struct Private {};

public:
    AppSession(Private, LaunchOptions options, Environment environment);

private:
    void build();
    void chooseSource();
    // A store source over the database given at launch; none when it is refused or cannot open.
    [[nodiscard]] bool openStorePath();
    void checkMainThread() const;
    void timed(const char* name, const std::function<void()>& step);

    LaunchOptions options_;
    Environment environment_;
    std::thread::id mainThread_;
    std::shared_ptr<AccountsController> accounts_;
    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<UserDefaults> recentPlacesDefaults_;
    std::shared_ptr<PaletteRecents> recents_;
    std::optional<Store> store_;
    std::shared_ptr<FeedbackLaunch::Switches> feedbackSwitches_;
    std::shared_ptr<const DeviceSettings> deviceSettings_;
    std::vector<StartupStep> startupSteps_;
};

}  // namespace velmo
