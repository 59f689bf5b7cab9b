// The session's following of the accounts: the switch from the practice mailbox to the stored
// one, the settings' account manager and the first run's spaces.
#include "ui/session/app_session.hpp"

#include <exception>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/accounts/mail_accounts.hpp"
#include "core/assist/store_workspace_memory.hpp"
#include "core/queries/planned_space_store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/task.hpp"
#include "platform/log/logger.hpp"
#include "ui/accounts/account_managing.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_recents.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/session/session_notification_control.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/settings/settings_signatures.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/sources/signature_consuming.hpp"
#include "ui/sources/space_rules_providing.hpp"

namespace velmo {
namespace {

const Logger& switchLog() {
    static const Logger logger("velmo", "session");
    return logger;
}

// The first run's plan work logs here.
const Logger& planLog() {
    static const Logger logger("velmo", "onboarding");
    return logger;
}

// Plan work runs one piece at a time: each waits for the one queued before it, however it ended.
asio::awaitable<void> runPlanWorkAfter(std::optional<Task> previous, std::function<asio::awaitable<void>()> work) {
    if (previous) {
        try {
            co_await previous->join();
        } catch (const std::exception&) {
            // Its failure was its own to report; the queue goes on.
        }
    }
    co_await work();
}

asio::awaitable<void> createPlannedSpacesIn(Store store, std::optional<NotificationLevel> level,
                                            std::weak_ptr<AppSession> weak, asio::any_io_executor main) {
    std::vector<CreatedPlannedSpace> created;
    const SystemLabels labels = SystemLabels::gmail();
    try {
        created = co_await createPlannedSpaces(store, labels);
    } catch (const std::exception& error) {
        planLog().error("Creating the first run's spaces failed: %{public}s", std::string_view(error.what()));
        co_return;
    }
    if (created.empty()) co_return;
    planLog().info("Spaces from the first run: %{public}ld", static_cast<long>(created.size()));
    const auto session = weak.lock();
    if (!level || !session || !session->notifications.get()) co_return;
    std::vector<std::string> ids;
    for (const CreatedPlannedSpace& space : created) ids.push_back(space.spaceID);
    Task::spawn(main, [level = *level, ids = std::move(ids), engine = session->notifications.get()->engine()]() mutable {
        return AppSession::applyNotificationLevel(level, std::move(ids), std::move(engine));
    });
}

asio::awaitable<void> handSignatures(std::weak_ptr<SignatureConsuming> weak,
                                     std::shared_ptr<SignatureProviding> signatures) {
    if (const auto consumer = weak.lock()) co_await consumer->useSignatures(std::move(signatures));
}

}  // namespace

void AppSession::wireAccounts() {
    checkMainThread();
    if (accountsWired_) return;
    accountsWired_ = true;
    accounts_->setOnChange([weak = weak_from_this()] {
        if (const auto session = weak.lock()) session->accountsDidChange();
    });
    // The registry may outlive the session in whoever holds it; the provider then yields nothing.
    commandRegistry_->registerProvider("accounts", [weak = weak_from_this()](const CommandContext&) {
        const auto session = weak.lock();
        return session ? session->accountCommands() : std::vector<PaletteCommand>{};
    });
    commandRegistry_->registerProvider("account.quickSwitch", [weak = weak_from_this()](const CommandContext&) {
        const auto session = weak.lock();
        return session ? session->quickSwitchCommands() : std::vector<PaletteCommand>{};
    });
    accounts_->start();
}

void AppSession::accountsDidChange() {
    checkMainThread();
    if (!accounts_->mail() || onboardingIsActive()) return;
    if (accounts_->hasAccounts() || accounts_->canSignIn()) adoptLiveStore();
}

void AppSession::firstRunDidComplete() {
    checkMainThread();
    keepAcceptedPlan();
    accountsDidChange();
}

std::vector<PaletteCommand> AppSession::accountCommands() {
    checkMainThread();
    const auto& current = model.get();
    if (!current) return {};
    return accounts_->paletteCommands(current->sidebar.get().accounts);
}

std::vector<PaletteCommand> AppSession::quickSwitchCommands() {
    checkMainThread();
    const auto& switcher = quickSwitch.get();
    if (!switcher) return {};
    const auto target = switcher->quickTarget();
    // Only a place the user was at before is one to go back to.
    if (!target || !recents_->firstIndex(target->place)) return {};
    const auto stroke = Shortcuts::stroke(ShortcutAction::quickSwitchAccount(true));
    return {PaletteCommand{
        .id = "account.back",
        .title = "Back to " + target->title,
        .detail = "Last used",
        .keywords = {"Quick switch"},
        .key = stroke ? stroke->hint() : "Ctrl+Tab",
        .group = PaletteGroup::goTo,
        .run = [weak = std::weak_ptr<AccountQuickSwitch>(switcher)] {
            if (const auto held = weak.lock()) held->switchToQuickTarget();
        },
    }};
}

std::shared_ptr<AccountManaging> AppSession::settingsAccountManager() {
    checkMainThread();
    return accounts_->accountManager(std::dynamic_pointer_cast<SyntheticInboxSource>(source.get()));
}

void AppSession::wireSettings() {
    checkMainThread();
    const std::shared_ptr<InboxSource>& current = source.get();
    std::shared_ptr<WorkspaceMemoryStore> memory;
    if (std::optional<Store> kept = assistDatabase()) memory = std::make_shared<StoreWorkspaceMemory>(std::move(*kept));
    settings_->connect(settingsAccountManager(), std::dynamic_pointer_cast<SpaceRulesProviding>(current),
                       std::move(memory));
    settings_->startSyncing();
    if (auto consumer = std::dynamic_pointer_cast<SignatureConsuming>(current)) {
        // Held weakly: a source the session has already let go is not kept alive, to be torn
        // down later by this task, only to be handed signatures.
        Task::spawn(environment_.main, [weak = std::weak_ptr<SignatureConsuming>(consumer),
                                        signatures = std::make_shared<SettingsSignatures>(settings_)] {
            return handSignatures(weak, signatures);
        });
    }
}

void AppSession::enqueuePlanWork(std::function<asio::awaitable<void>()> work) {
    checkMainThread();
    std::optional<Task> previous = planWork_;
    planWork_ = Task::spawn(environment_.main, [previous = std::move(previous), work = std::move(work)] {
        return runPlanWorkAfter(previous, work);
    });
}

void AppSession::createFirstRunSpaces() {
    checkMainThread();
    const auto& mail = accounts_->mail();
    if (!mail) return;
    const std::optional<Store>& shown = database.get();
    // While the practice mailbox shows no spaces are made; the adoption of the stored mailbox asks again.
    if (!shown || !sameDatabase(*shown, mail->store())) return;
    // The accepted plan, else the session's, gives the new spaces' notification level.
    std::optional<OnboardingPlan> planned = onboarding_ ? onboarding_->state.get().acceptedPlan : std::nullopt;
    if (!planned) planned = plan.get();
    std::optional<NotificationLevel> level;
    if (planned) level = planned->defaults.notifications;
    enqueuePlanWork([store = *shown, level, weak = weak_from_this(), main = environment_.main] {
        return createPlannedSpacesIn(store, level, weak, main);
    });
}

void AppSession::adoptLiveStore() {
    checkMainThread();
    const std::shared_ptr<MailAccounts> mail = accounts_->mail();
    const std::shared_ptr<StoreInboxSource> live = accounts_->source();
    if (!mail || !live) return;
    const Store liveStore = mail->store();
    if (database.get() && sameDatabase(*database.get(), liveStore)) return;
    const bool leavesPractice = std::dynamic_pointer_cast<SyntheticInboxSource>(source.get()) != nullptr;
    if (scenario.get() != InboxScenario::standard) scenario.set(InboxScenario::standard);
    source.set(live);
    database.set(liveStore);
    isOffline.set(live->isOffline());
    // The practice notifications go with the practice mailbox, before the window's new generation
    // reads them; the settings follow the new ones. The old loops end before the old object goes.
    if (std::shared_ptr<MailNotifications> leaving = notifications.get()) {
        Task::spawn(environment_.main, [leaving] { return leaving->stop(); });
    }
    notifications.set(makeStoreNotifications());
    notificationControl_->attach(notifications.get());
    auto madeComposer = makeComposer(live);
    auto madeModel = makeInboxModel(InboxScenario::standard, live, madeComposer, std::nullopt, std::nullopt);
    replaceModels(std::move(madeComposer), std::move(madeModel));
    wireInboxHooks();
    makeTodoList();
    wireSettings();
    wireNotifications();
    createFirstRunSpaces();
    switchLog().info("The session shows the accounts' stored mailbox%{public}s: generation %{public}d",
                     std::string_view(leavesPractice ? ", leaving the practice mailbox" : ""), generation.get());
}

}  // namespace velmo
