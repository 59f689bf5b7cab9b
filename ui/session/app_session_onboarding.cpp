// The session's side of the first run: the model made from the launch options, the practice
// inbox staged for a plan on the structure card, and the accepted plan adopted for good.
#include "ui/session/app_session.hpp"

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/accounts/mail_accounts.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/notification_settings.hpp"
#include "core/queries/planned_space_record.hpp"
#include "core/queries/space_counts.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/task.hpp"
#include "platform/async/uptime_clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/log/logger.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/onboarding/onboarding_launch.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/onboarding/onboarding_space_rules.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// Made on first use and then shared by later calls; the language makes that first construction
// thread-safe.
const Logger& firstRunPlanLog() {
    static const Logger logger("velmo", "onboarding");
    return logger;
}

// Takes the plan and store by value so the coroutine's frame owns them across suspensions. A
// standard exception is logged and goes no further, so the caller cannot tell from the result that
// keeping the spaces failed.
asio::awaitable<void> keepPlannedSpacesIn(OnboardingPlan kept, Store store) {
    try {
        OnboardingSpaceRules::Choices noChoices;
        co_await OnboardingSpaceRules::keepPlannedSpaces(std::move(kept), store, SystemLabels::gmail(), std::move(noChoices));
    } catch (const std::exception& error) {
        firstRunPlanLog().error("Keeping the first run's spaces failed: %{public}s", std::string_view(error.what()));
    }
}

// Order counts: the same spaces in another order are not the same. Only id, name, icon and source
// are compared.
bool sameSpaces(const std::vector<PlannedSpace>& one, const std::vector<PlannedSpace>& other) {
    if (one.size() != other.size()) return false;
    for (std::size_t index = 0; index < one.size(); ++index) {
        const PlannedSpace& a = one[index];
        const PlannedSpace& b = other[index];
        if (a.id != b.id || a.name != b.name || a.iconName != b.iconName || a.source != b.source) return false;
    }
    return true;
}

// Gives text such as "Work [s1, star, 12 threads, rules: none]", with several rules joined by ";
// ". A space that has no entry in the counts is shown with 0 threads.
std::string describeStoredSpace(const SpaceDefinition& stored, const std::vector<SpaceCounts>& counts) {
    std::int64_t threads = 0;
    for (const SpaceCounts& count : counts) {
        if (count.spaceID == stored.space.id) {
            threads = count.totalThreads();
            break;
        }
    }
    std::string rules;
    for (const SpaceRule& rule : stored.rules) {
        if (!rules.empty()) rules += "; ";
        rules += std::string(rawValue(rule.kind)) + " " + rule.value;
    }
    return stored.space.name + " [" + stored.space.id + ", " + stored.space.icon + ", " + std::to_string(threads) +
           " threads, rules: " + (rules.empty() ? "none" : rules) + "]";
}

}  // namespace

// Only the scenario, the spaces and the folded stacks decide. A plan that differs just in row
// density or remote images still matches what was staged.
bool AppSession::StagedPractice::matches(const OnboardingPlan& other, InboxScenario otherScenario) const {
    return scenario == otherScenario && sameSpaces(plan.spaces, other.spaces) &&
           plan.defaults.foldedStacks() == other.defaults.foldedStacks();
}

// A model without a phase has not shown its first list; `waitForFirstList` waits for the same
// sign.
bool AppSession::StagedPractice::hasShownList() const { return model && model->phase.get().has_value(); }

// A set override wins in both directions, so false hides even a running first run.
bool AppSession::onboardingIsActive() const {
    if (onboardingIsActiveOverride_) return *onboardingIsActiveOverride_;
    return onboarding_ && onboarding_->isActive.get();
}

void AppSession::makeOnboarding() {
    checkMainThread();
    OnboardingOptions onboardingOptions = options_.onboarding;
    // Until the window wraps itself in the first run's host, a first run would cover nothing and
    // hold the window on its practice mailbox for good.
    if (!environment_.showsOnboarding) onboardingOptions.mode = OnboardingOptions::Mode::never;
    // Without mail accounts there is no connector, and the model is made with a null one.
    std::shared_ptr<AccountConnecting> live = accounts_->mail() ? accounts_->connector() : nullptr;
    OnboardingDefaults defaults{
        .standard = environment_.defaults,
        .openStore = environment_.openOnboardingStore
                         ? environment_.openOnboardingStore
                         : [](std::string_view name) { return openDefaultsStore(name, DefaultsFile::standardPath()); },
    };
    onboarding_ = makeOnboardingModel(onboardingOptions, std::move(live),
                                      {.main = environment_.main,
                                       .sleep = environment_.onboardingSleep ? environment_.onboardingSleep
                                                                             : systemUptimeSleep(),
                                       .now = environment_.onboardingUptime ? environment_.onboardingUptime
                                                                            : systemUptime()},
                                      defaults);
    // A plan accepted earlier is published here. `startScenario()` reads it, so this method has to
    // come first.
    if (onboardingOptions.runsOnboarding()) plan.set(onboarding_->state.get().acceptedPlan);
}

// Tries three cases in order: a first run whose film or card covers the window gets the first
// sync, an accepted plan gets the practice scenario, and otherwise the launch option stands. A
// replay skips the first case.
InboxScenario AppSession::startScenario() const {
    const auto phase = onboarding_ ? onboarding_->phase().value : OnboardingModel::Phase::Value{};
    const bool coversWindow = std::holds_alternative<OnboardingModel::Phase::Film>(phase) ||
                              std::holds_alternative<OnboardingModel::Phase::Card>(phase);
    if (onboarding_ && onboarding_->isActive.get() && coversWindow && !onboarding_->isReplaying.get()) {
        return InboxScenario::firstSync;
    }
    if (plan.get()) return practiceScenario();
    return options_.scenario;
}

// Needs a session already owned by a `shared_ptr`: from inside the constructor,
// `shared_from_this()` would throw.
void AppSession::wireOnboarding() {
    checkMainThread();
    onboarding_->announce = [announce = environment_.announce](std::string text) {
        if (announce) announce(std::move(text));
    };
    // Held weakly because the session owns the onboarding model; a strong reference would form a
    // cycle and keep both alive.
    onboarding_->onComplete = [weak = weak_from_this()] {
        if (const auto session = weak.lock()) session->firstRunDidComplete();
    };
    onboarding_->setApplier(shared_from_this());
}

// The launch scenario counts only with diagnostic arguments, and even then three are replaced.
// With those arguments, `error` becomes `small`, while a scenario outside the three is kept.
InboxScenario AppSession::practiceScenario() const {
    if (!options_.onboarding.hasDiagnosticArguments) return InboxScenario::small;
    switch (options_.scenario) {
        case InboxScenario::empty:
        case InboxScenario::firstSync:
        case InboxScenario::error: return InboxScenario::small;
        default: return options_.scenario;
    }
}

// Adopts the accepted plan: queues its spaces for the accounts' store, rebuilds the practice
// mailbox, then carries the plan's defaults into the settings.
void AppSession::apply(const OnboardingPlan& accepted) {
    checkMainThread();
    keepFirstRunPlan(accepted);
    const InboxScenario practice = practiceScenario();
    plan.set(accepted);
    rebuildPractice(practice);
    // A density given at launch takes precedence over the plan's.
    if (!options_.density) settings_->setRowDensity(accepted.defaults.rowDensity());
    settings_->setLoadsRemoteImages(accepted.defaults.loadsImages());
    settings_->setWritingHelpEnabled(accepted.defaults.offersWritingHelp());
    std::vector<std::string> ids;
    for (const PlannedSpace& space : accepted.spaces) ids.push_back(space.id);
    // Read after the rebuild, so the level goes to the engine in place at that point. The task
    // holds the engine and the ids but not the session, and so does not keep the session alive.
    if (const std::shared_ptr<MailNotifications>& current = notifications.get()) {
        Task::spawn(environment_.main, [level = accepted.defaults.notifications, ids = std::move(ids),
                                        engine = current->engine()]() mutable {
            return applyNotificationLevel(level, std::move(ids), std::move(engine));
        });
    }
}

// Starts from the current settings so that fields and spaces outside the plan keep their values.
asio::awaitable<void> AppSession::applyNotificationLevel(NotificationLevel level, std::vector<std::string> spaceIDs,
                                                         std::shared_ptr<NotificationEngine> engine) {
    if (!engine) co_return;
    NotificationSettings settings = co_await engine->currentSettings();
    settings.isEnabled = level != NotificationLevel::nothing;
    // `everything` allows all three stacks listed here, and any other level allows must-see only.
    // With `nothing`, the spaces still receive must-see, but `isEnabled` is false.
    const std::set<Stack> stacks = level == NotificationLevel::everything
                                       ? std::set<Stack>{Stack::mustSee, Stack::fyi, Stack::low}
                                       : std::set<Stack>{Stack::mustSee};
    for (const std::string& id : spaceIDs) settings.spaces[id] = SpaceNotificationSettings{.stacks = stacks};
    co_await engine->updateSettings(std::move(settings));
}

// A staged mailbox that matches but is still loading does not count.
bool AppSession::hasStagedPractice(const OnboardingPlan& planned) const {
    return stagedPractice_ && stagedPractice_->matches(planned, practiceScenario()) && stagedPractice_->hasShownList();
}

// Reuses a matching staged mailbox, even one still loading, and otherwise replaces it. It then
// waits briefly for the first list.
asio::awaitable<void> AppSession::stagePractice(OnboardingPlan planned) {
    checkMainThread();
    const InboxScenario practice = practiceScenario();
    if (!stagedPractice_ || !stagedPractice_->matches(planned, practice)) {
        // Lets go of the old mailbox before the new one is built, rather than after.
        stagedPractice_.reset();
        stagedPractice_ = makeStagedPractice(planned, practice);
    }
    Sleep sleep = environment_.onboardingSleep ? environment_.onboardingSleep : systemUptimeSleep();
    // A copy of the pointer keeps the model alive if the staged mailbox is taken or replaced
    // during the wait.
    std::shared_ptr<InboxModel> staged = stagedPractice_->model;
    co_await waitForFirstList(std::move(staged), std::move(sleep));
}

// At most 50 rounds of 2 ms, about 100 ms of requested sleep. It returns whether or not a list
// appeared, so `hasShownList()` has to be asked afterwards. A null inbox ends the wait at once.
asio::awaitable<void> AppSession::waitForFirstList(std::shared_ptr<InboxModel> inbox, Sleep sleep) {
    for (int round = 0; round < 50 && inbox && !inbox->phase.get(); ++round) {
        // An interrupted sleep only shortens the wait.
        (void)co_await sleptOut(sleep, std::chrono::milliseconds(2), WaitErrors::dropped);
    }
}

// The order follows the dependencies: the composer needs the source, and the model needs both. The
// model is started here so that its list can load before the plan is accepted.
AppSession::StagedPractice AppSession::makeStagedPractice(const OnboardingPlan& planned, InboxScenario practice) {
    checkMainThread();
    StagedPractice staged{.plan = planned, .scenario = practice};
    staged.source = makeSyntheticSource(practice, store_, &planned);
    staged.composer = makeComposer(staged.source);
    staged.model = makeInboxModel(practice, staged.source, staged.composer, planned.defaults.foldedStacks(), std::nullopt);
    staged.model->start();
    return staged;
}

// Hands over the staged mailbox only if reuse is wanted, the plan and scenario match and its list
// has been shown. An empty result leaves the caller to build its own.
std::optional<AppSession::StagedPractice> AppSession::takeStagedPractice(const OnboardingPlan& planned,
                                                                         InboxScenario practice, bool reuse) {
    checkMainThread();
    std::optional<StagedPractice> taken;
    if (reuse && stagedPractice_ && stagedPractice_->matches(planned, practice) && stagedPractice_->hasShownList()) {
        taken = std::move(stagedPractice_);
    }
    // Needed after a move too, since a moved-from optional still holds a value. It also drops a
    // staged mailbox that was not taken.
    stagedPractice_.reset();
    return taken;
}

void AppSession::keepAcceptedPlan() {
    checkMainThread();
    if (!onboarding_) return;
    const std::optional<OnboardingPlan>& accepted = onboarding_->state.get().acceptedPlan;
    if (!accepted) return;
    // A plan equal to the one already kept is not queued again.
    if (!keptPlan_ || *keptPlan_ != *accepted) keepFirstRunPlan(*accepted);
}

// Without mail accounts it returns before noting the plan, so a later `keepAcceptedPlan()` can
// still queue it once they exist.
void AppSession::keepFirstRunPlan(const OnboardingPlan& kept) {
    checkMainThread();
    const std::shared_ptr<MailAccounts>& mail = accounts_->mail();
    if (!mail) return;
    keptPlan_ = kept;
    // The work carries its own copies of the plan and store and does not refer to the session.
    enqueuePlanWork([kept, store = mail->store()] { return keepPlannedSpacesIn(kept, store); });
}

asio::awaitable<std::vector<std::string>> AppSession::planStateLines(Store store) {
    co_return co_await store.read([](Connection& db) { return planStateLinesIn(db); });
}

// Returns two lines in a fixed order, one for stored spaces and one for planned ones, with "none"
// for an empty list.
std::vector<std::string> AppSession::planStateLinesIn(Connection& db) {
    const std::vector<SpaceCounts> counts = SpaceCounts::fetchAll(db);
    const std::vector<SpaceDefinition> stored = SpaceDefinition::fetchAll(db);
    const std::vector<PlannedSpaceRecord> planned = PlannedSpaceRecord::fetchAll(db);
    std::string spaces;
    for (const SpaceDefinition& space : stored) {
        if (!spaces.empty()) spaces += ", ";
        spaces += describeStoredSpace(space, counts);
    }
    std::string plannedLine;
    for (const PlannedSpaceRecord& record : planned) {
        if (!plannedLine.empty()) plannedLine += ", ";
        // A planned space with no stored id yet reads "Work -> waiting"; with one it reads "Work
        // -> s1".
        plannedLine += record.name + " -> " + record.spaceID.value_or("waiting");
    }
    return {"stored spaces: " + (spaces.empty() ? "none" : spaces),
            "planned spaces: " + (plannedLine.empty() ? "none" : plannedLine)};
}

}  // namespace velmo
