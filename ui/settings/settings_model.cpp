/*
 * Drives the settings window: what it shows, the accounts and spaces listed in it, and the writing
 * notes kept for each account. Work that must wait runs in static coroutines that take a weak
 * pointer to the model, lock it for a short step, let it go before each await and lock it again
 * afterwards. State read before an await is therefore checked again after it. The note functions
 * share three pieces of state: the texts shown, the accounts with unsaved edits and the accounts
 * whose stored note could not be read. Outcomes reach the window through one failure value, which
 * a later success of the same kind clears.
 */
#include "ui/settings/settings_model.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <exception>

#include "core/accounts/unsent_mail_error.hpp"
#include "core/assist/workspace_memory_store.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/accounts/account_managing.hpp"
#include "ui/settings/notification_controlling.hpp"
#include "ui/settings/detail/settings_model_log.hpp"
#include "ui/settings/settings_storage.hpp"
#include "ui/sources/space_rules_providing.hpp"

namespace velmo {
namespace {

// One row of the table below. The views point at string literals, so copies of a row stay valid
// for the whole run.
struct SectionTexts {
    SettingsModel::Section section;
    std::string_view title;
    std::string_view detail;
};

// Every Section value needs exactly one row here, since textsOf uses the row it finds without
// checking that there was one. Rows are matched by section, so their order does not matter; the
// window's order comes from kSections.
constexpr SectionTexts kSectionTexts[] = {
    {SettingsModel::Section::accounts, "Accounts", "The mailboxes Velmo reads. A short name tells them apart in All."},
    {SettingsModel::Section::spaces, "Spaces", "Spaces group mail by account, sender, domain or label."},
    {SettingsModel::Section::privacy, "Privacy", "What this computer loads, and what leaves it."},
    {SettingsModel::Section::notifications, "Notifications",
     "Velmo tells you about new mail in Must see, and about mail you sent that needs you. Everything else stays "
     "quiet."},
    {SettingsModel::Section::signature, "Signature",
     "Added to new mail and replies. Plain text, one for each address you send from."},
    // The relay is off in this build: writing help goes out only with the user's own key.
    {SettingsModel::Section::writingHelp, "Writing help",
     "Rewrite and Draft in the composer, sent to Anthropic with your own API key."},
    {SettingsModel::Section::shortcuts, "Shortcuts", "One key for each action. They work wherever you are not typing."},
    {SettingsModel::Section::appearance, "Appearance", "Light or dark, and the window icon."},
    {SettingsModel::Section::view, "View",
     "How the list and an open thread share the window, and what you hear and feel."},
};

// A linear search by section that returns a reference into the static table, so title and detail
// can hand out views that never dangle.
const SectionTexts& textsOf(SettingsModel::Section section) noexcept {
    return *std::find_if(std::begin(kSectionTexts), std::end(kSectionTexts),
                         [section](const SectionTexts& texts) { return texts.section == section; });
}

// Keeps the order of the list, so comparing two results also notices a space that only moved.
std::vector<std::string> idsOfSpaces(const std::vector<SpaceSummary>& spaces) {
    std::vector<std::string> ids;
    ids.reserve(spaces.size());
    for (const SpaceSummary& space : spaces) ids.push_back(space.id);
    return ids;
}

// Runs until the stream ends or the model is gone. The model is locked only once a change has
// arrived, so waiting for the next one does not keep it alive. The value goes straight into the
// observable and is not saved again, as it came from the storage.
asio::awaitable<void> followSyncedChanges(std::weak_ptr<SettingsModel> weak, AsyncStream<SyncedSettings> changes) {
    while (std::optional<SyncedSettings> next = co_await changes.next()) {
        const auto model = weak.lock();
        if (!model) co_return;
        model->synced().set(std::move(*next));
    }
}

// The provider is held weakly between reads: a source its owner has let go is not kept alive by
// a pending read, to be torn down later from this task.
asio::awaitable<void> readSpaceRules(std::weak_ptr<SettingsModel> weak, std::weak_ptr<SpaceRulesProviding> weakProvider,
                                     std::vector<std::string> ids) {
    // The answers are gathered here and published in one write at the end, so observers never see
    // a half-read set of rules.
    std::map<std::string, std::vector<SpaceRuleSummary>> rules;
    for (std::string& id : ids) {
        const std::shared_ptr<SpaceRulesProviding> provider = weakProvider.lock();
        if (!provider) co_return;
        std::optional<std::vector<SpaceRuleSummary>> answer = co_await provider->rules(id);
        // A read that failed leaves no entry, so the space is never shown as one without rules;
        // a repeated id keeps the later answer.
        if (answer) rules[std::move(id)] = std::move(*answer);
        else rules.erase(id);
    }
    // reloadSpaceRules cancels this task when it starts a newer read. Without this check, a
    // cancelled read that still got its answers could overwrite the newer result.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    if (const auto model = weak.lock()) model->spaceRules().set(std::move(rules));
}

}  // namespace

const Logger& detail::settingsModelLog() {
    static const Logger logger("velmo", "settings");
    return logger;
}

// The model must be owned by a shared_ptr: its tasks start from weak_from_this, which is empty for
// an object created any other way, and they would then end without doing anything.
std::shared_ptr<SettingsModel> SettingsModel::make(Options options) {
    return std::make_shared<SettingsModel>(Private{}, std::move(options));
}

// Members are initialized in the order the header declares them, and device_ and synced_ come
// before storage_. Both records are therefore loaded before options.storage is moved from. The
// storage must not be null, as it is used here at once.
SettingsModel::SettingsModel(Private, Options options)
    : device_(options.storage->loadDevice()),
      synced_(options.storage->loadSynced()),
      storage_(std::move(options.storage)),
      notificationControl_(std::move(options.notificationControl)),
      memorySaveDelay_(options.memorySaveDelay),
      sleep_(options.sleep ? std::move(options.sleep) : systemSleep()),
      preferredLanguages_(options.preferredLanguages ? std::move(options.preferredLanguages)
                                                     : std::function<std::vector<std::string>()>(systemPreferredLanguages)),
      main_(std::move(options.main)) {
    // Speaks a notice when it appears or is replaced by a different one, and stays silent when it
    // is cleared. announce_ is looked up at each change, so an announcer set after construction is
    // used too.
    failure_.setFollowUp([this](const std::optional<Failure>& old) {
        const std::optional<Failure>& now = failure_.get();
        if (now && now != old && announce_) announce_(std::string(text(*now)));
    });
}

std::string_view SettingsModel::title(Section section) noexcept { return textsOf(section).title; }

std::string_view SettingsModel::detail(Section section) noexcept { return textsOf(section).detail; }

std::string_view SettingsModel::text(Failure failure) noexcept {
    switch (failure) {
        case Failure::save:
            return "Couldn’t save that change. Try again.";
        case Failure::memory:
            return "Couldn’t save the note. Try again.";
        case Failure::memoryRead:
            return "Couldn’t read the note. Try again.";
        case Failure::addAccount:
            return "Couldn’t add the account. Try again.";
        case Failure::signIn:
            return "Couldn’t sign in. Try again.";
        case Failure::removeAccount:
            return "Couldn’t remove the account. Try again.";
        case Failure::unsentMail:
            return "Mail of this account hasn’t been sent yet, so the account stays. Remove it once the mail "
                   "has gone, or after taking the mail back.";
    }
    // Reached only by a value outside the enum; each named failure returns above.
    return {};
}

// The new collaborators are stored before anything is read, because the reads started below take
// them from these fields. A load still running for the old store sees that the store has changed
// and stops.
void SettingsModel::connect(std::shared_ptr<AccountManaging> accountManager,
                            std::shared_ptr<SpaceRulesProviding> rulesProvider,
                            std::shared_ptr<WorkspaceMemoryStore> memoryStore) {
    accountManager_.set(std::move(accountManager));
    rulesProvider_.set(std::move(rulesProvider));
    memoryStore_.set(std::move(memoryStore));
    // The capabilities are copied once here. addAccount and reauthorize check this copy, so a
    // manager whose abilities change later has to be connected again for that to count.
    capabilities_.set(accountManager_.get() ? accountManager_.get()->capabilities() : AccountCapabilities::none());
    memory_.set({});
    // What could not be read from the old store says nothing about the new one.
    unreadMemory_.clear();
    if (rulesProvider_.get()) reloadSpaceRules();
    // Notes are read now only for an open window; otherwise open reads them when the window is
    // next shown.
    if (isOpen_.get()) {
        Task::spawn(main_, [weak = weak_from_this()]() -> asio::awaitable<void> { co_await loadMemoryOf(weak); });
    }
}

void SettingsModel::startSyncing() {
    // syncTask_ is never reset, so a second call does nothing even after the stream has ended.
    if (syncTask_) return;
    // Shared, as a task's body is copyable and a stream is not.
    auto changes = std::make_shared<AsyncStream<SyncedSettings>>(storage_->syncedChanges());
    syncTask_ = Task::spawn(main_, [weak = weak_from_this(), changes] {
        return followSyncedChanges(weak, std::move(*changes));
    });
}

// Takes over a new snapshot of both lists, then settles what depends on them: a tray asking about
// an account that is no longer listed closes, and a label tray stays as it is.
void SettingsModel::update(std::vector<AccountSummary> accounts, std::vector<SpaceSummary> spaces) {
    // Has to be worked out before the two sets below, which move the new list away and replace the
    // old one. Ids going from {a, b} to {b, a} count as a change; a space that only got a new name
    // does not.
    const bool spacesMoved = idsOfSpaces(spaces) != idsOfSpaces(spaces_.get());
    accounts_.set(std::move(accounts));
    spaces_.set(std::move(spaces));
    if (const std::optional<Tray>& open = tray_.get(); open && open->kind == Tray::Kind::removeAccount) {
        const auto& listed = accounts_.get();
        const bool gone = std::none_of(listed.begin(), listed.end(),
                                       [&](const AccountSummary& account) { return account.id == open->id; });
        if (gone) tray_.set(std::nullopt);
    }
    if (spacesMoved) reloadSpaceRules();
}

// Replaces any read still running, so at most one result is wanted at a time. Without a provider
// the rules are emptied at once and no task starts.
void SettingsModel::reloadSpaceRules() {
    if (rulesTask_) rulesTask_->cancel();
    rulesTask_.reset();
    const std::shared_ptr<SpaceRulesProviding> provider = rulesProvider_.get();
    if (!provider) {
        spaceRules_.set({});
        return;
    }
    // The ids are copied when the task is created, so the read works on one fixed list. If the
    // spaces change meanwhile, update calls this method again.
    rulesTask_ = Task::spawn(main_, [weak = weak_from_this(), weakProvider = std::weak_ptr(provider),
                                     ids = idsOfSpaces(spaces_.get())] { return readSpaceRules(weak, weakProvider, ids); });
}

void SettingsModel::open(std::optional<Section> section) {
    // A requested section is applied even when the window is already open; everything below runs
    // only when it opens.
    if (section) section_.set(*section);
    if (isOpen_.get()) return;
    isOpen_.set(true);
    // Cleared before the task starts, so a notice from the reads below is not wiped by opening the
    // window.
    failure_.set(std::nullopt);
    Task::spawn(main_, [weak = weak_from_this()]() -> asio::awaitable<void> {
        co_await loadMemoryOf(weak);
        co_await refreshNotificationsOf(weak);
    });
}

void SettingsModel::close() {
    if (!isOpen_.get()) return;
    isOpen_.set(false);
    tray_.set(std::nullopt);
    failure_.set(std::nullopt);
    // Results of finished imports are dropped, but running ones are kept because closing the
    // window does not stop them. For example, {a: running, b: failed} becomes {a: running}.
    std::map<std::string, SignatureImport> running = signatureImports_.get();
    std::erase_if(running, [](const auto& entry) { return entry.second != SignatureImport::running; });
    signatureImports_.set(std::move(running));
    // Saves edits now that are still inside their quiet time, instead of leaving them to their
    // timers.
    Task::spawn(main_, [weak = weak_from_this()]() -> asio::awaitable<void> { co_await flushMemoryOf(weak); });
}

void SettingsModel::toggle() {
    if (isOpen_.get()) close();
    else open();
}

void SettingsModel::select(Section section) {
    // Choosing the section already shown leaves its tray and failure notice alone; only a real
    // move clears them.
    if (section == section_.get()) return;
    section_.set(section);
    tray_.set(std::nullopt);
    failure_.set(std::nullopt);
}

void SettingsModel::moveSection(bool forward) {
    // The search always finds a position, because kSections holds every Section value. From view,
    // the last one, a forward move does nothing; from spaces, a backward move selects accounts.
    const auto at = std::find(kSections.begin(), kSections.end(), section_.get());
    if (forward) {
        if (at + 1 < kSections.end()) select(*(at + 1));
    } else if (at != kSections.begin()) {
        select(*(at - 1));
    }
}

// An asio awaitable starts only when it is awaited, so the model must still exist then. After that
// only the weak pointer is used, and the model may go away during the reads. The other public
// coroutines that wrap a static one work the same way.
asio::awaitable<void> SettingsModel::refresh() {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await loadMemoryOf(weak);
    co_await refreshNotificationsOf(weak);
}

asio::awaitable<void> SettingsModel::refreshNotifications() {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await refreshNotificationsOf(weak);
}

// The control is held by its own pointer, so it survives the awaits even if the model does not.
// The settings are published before the permission is asked for, so a slow answer does not hold
// them back.
asio::awaitable<void> SettingsModel::refreshNotificationsOf(std::weak_ptr<SettingsModel> weak) {
    std::shared_ptr<NotificationControlling> control;
    if (const auto model = weak.lock()) control = model->notificationControl_;
    if (!control) co_return;
    NotificationSettings settings = co_await control->settings();
    if (const auto model = weak.lock()) model->notifications_.set(std::move(settings));
    else co_return;
    NotificationAuthorization access = co_await control->authorization();
    if (const auto model = weak.lock()) model->notificationAccess_.set(std::move(access));
}

asio::awaitable<void> SettingsModel::loadMemory() {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await loadMemoryOf(weak);
}

// Reads the accounts one after another from a copy of the list; an account added meanwhile waits
// for the next load. The store is copied as well and compared with the model's around each read,
// so a text from a replaced store never reaches the window.
asio::awaitable<void> SettingsModel::loadMemoryOf(std::weak_ptr<SettingsModel> weak) {
    std::shared_ptr<WorkspaceMemoryStore> store;
    std::vector<AccountSummary> accounts;
    if (const auto model = weak.lock()) {
        store = model->memoryStore_.get();
        accounts = model->accounts_.get();
    }
    if (!store) co_return;
    for (const AccountSummary& account : accounts) {
        {
            // The inner block releases this strong pointer before the read is awaited.
            const auto model = weak.lock();
            if (!model || model->memoryStore_.get() != store) co_return;
            const bool unread = model->unreadMemory_.contains(account.id);
            // An account whose read failed is read again even when it was edited meanwhile.
            if (!unread && (model->memory_->contains(account.id) || model->unsavedMemory_.contains(account.id))) {
                continue;
            }
        }
        std::optional<AssistNote> stored;
        bool failed = false;
        try {
            stored = co_await store->memory(account.id);
        } catch (...) {
            // A cancelled read says nothing about the note, so it ends the whole load without
            // marking the account or showing a failure.
            if (isCancellation(std::current_exception())) throw;
            detail::settingsModelLog().error("A writing note could not be read: %{public}s",
                                std::string_view(thrownTypeName(std::current_exception())));
            failed = true;
        }
        const auto model = weak.lock();
        // A connect meanwhile empties the texts and reads them from its own store.
        if (!model || model->memoryStore_.get() != store) co_return;
        if (failed) {
            // The mark blocks saves for this account until a read succeeds. The loop goes on, so
            // one failed read does not keep the other notes from loading.
            model->unreadMemory_.insert(account.id);
            model->failure_.set(Failure::memoryRead);
            continue;
        }
        // Lifting the mark lets saveMemoryOf write for this account again, including text typed
        // while the note was unread.
        model->unreadMemory_.erase(account.id);
        // The notice stays until no account is left unread. With a and b both unread, reading a
        // keeps it and reading b then clears it.
        if (model->failure_.get() == Failure::memoryRead && model->unreadMemory_.empty()) {
            model->failure_.set(std::nullopt);
        }
        // A text the user typed meanwhile is kept.
        if (model->memory_->contains(account.id)) continue;
        // An account without a stored note gets an empty entry, which marks it as read so that
        // later loads skip it.
        model->memory_.edit([&](auto& memory) { memory[account.id] = stored ? stored->text : std::string(); });
    }
}

// An account that has not been read and one with an empty note both give an empty string.
std::string SettingsModel::memory(const std::string& accountID) const {
    const auto found = memory_->find(accountID);
    return found == memory_->end() ? std::string() : found->second;
}

void SettingsModel::setMemory(std::string text, const std::string& accountID) {
    // Setting the text already held starts no save. An account without an entry counts as
    // different even for an empty text, so that is recorded as an edit.
    if (const auto found = memory_->find(accountID); found != memory_->end() && found->second == text) return;
    memory_.edit([&](auto& memory) { memory[accountID] = std::move(text); });
    unsavedMemory_.insert(accountID);
    // Each edit cancels the timer of the one before, so a save waits for a full pause in typing.
    // With a delay of d, edits at 0 and d/2 lead to one save at 3d/2.
    if (const auto pending = memoryTasks_.find(accountID); pending != memoryTasks_.end()) pending->second.cancel();
    memoryTasks_.insert_or_assign(
        accountID, Task::spawn(main_, [weak = weak_from_this(), accountID, delay = memorySaveDelay_,
                                       sleep = sleep_]() -> asio::awaitable<void> {
            const bool quiet = co_await sleptOut(sleep, delay, WaitErrors::dropped);
            if (!quiet) co_return;
            // The wait may have finished just before a newer edit cancelled this task; this check
            // leaves the save to the newer task.
            if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
            co_await saveMemoryOf(weak, accountID);
        }));
}

asio::awaitable<void> SettingsModel::saveMemoryNow(std::string accountID) {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await saveMemoryOf(weak, std::move(accountID));
}

// Writes the text as it is when the save starts, not as it was when the save was scheduled.
// Nothing is written without a store or for an account with no unsaved edit, so extra calls are
// harmless.
asio::awaitable<void> SettingsModel::saveMemoryOf(std::weak_ptr<SettingsModel> weak, std::string accountID) {
    std::shared_ptr<WorkspaceMemoryStore> store;
    std::string text;
    {
        const auto model = weak.lock();
        if (!model) co_return;
        store = model->memoryStore_.get();
        if (!store || !model->unsavedMemory_.contains(accountID)) co_return;
        // The field showed empty because the stored note could not be read; saving now would
        // replace that note with whatever was typed over the gap.
        if (model->unreadMemory_.contains(accountID)) co_return;
        const auto found = model->memory_->find(accountID);
        if (found == model->memory_->end()) co_return;
        text = found->second;
    }
    bool saved = true;
    try {
        co_await store->saveMemory(text, accountID);
    } catch (...) {
        // The account keeps its unsaved mark when a save is cancelled or fails, so a later save or
        // flush tries again.
        if (isCancellation(std::current_exception())) throw;
        detail::settingsModelLog().error("A writing note could not be saved: %{public}s",
                            std::string_view(thrownTypeName(std::current_exception())));
        saved = false;
    }
    const auto model = weak.lock();
    if (!model) co_return;
    if (!saved) {
        model->failure_.set(Failure::memory);
        co_return;
    }
    // The mark goes only if the field still holds what was written. If "ab" was being saved while
    // the user typed "abc", the account stays unsaved and the save of the newer edit clears it.
    if (const auto found = model->memory_->find(accountID); found != model->memory_->end() && found->second == text) {
        model->unsavedMemory_.erase(accountID);
    }
    if (model->failure_.get() == Failure::memory) model->failure_.set(std::nullopt);
}

asio::awaitable<void> SettingsModel::flushUnsavedMemory() {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await flushMemoryOf(weak);
}

asio::awaitable<void> SettingsModel::flushMemoryOf(std::weak_ptr<SettingsModel> weak) {
    // A copy, because saveMemoryOf removes ids from the model's set and new edits can add some
    // while a save is awaited.
    std::set<std::string> unsaved;
    if (const auto model = weak.lock()) unsaved = model->unsavedMemory_;
    for (const std::string& accountID : unsaved) {
        if (const auto model = weak.lock()) {
            if (const auto pending = model->memoryTasks_.find(accountID); pending != model->memoryTasks_.end()) {
                // The save below takes the place of the timer, which would otherwise fire later
                // for the same edit.
                pending->second.cancel();
            }
        } else {
            co_return;
        }
        // Failures other than a cancellation are handled inside the call, so one note that cannot
        // be saved does not stop the rest.
        co_await saveMemoryOf(weak, accountID);
    }
}

void SettingsModel::toggleTray(Tray tray) {
    // Asking for the tray that is already open closes it. Kind and id must both match: the tray of
    // another label replaces the open one.
    if (tray_.get() == tray) tray_.set(std::nullopt);
    else tray_.set(std::move(tray));
}

void SettingsModel::closeTray() { tray_.set(std::nullopt); }

asio::awaitable<void> SettingsModel::confirmTray() {
    // Copied, because the removal closes the tray while the id is still needed.
    const std::optional<Tray> open = tray_.get();
    if (!open || open->kind != Tray::Kind::removeAccount) co_return;
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await removeAccountOf(weak, open->id);
}

asio::awaitable<void> SettingsModel::removeAccount(std::string accountID) {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await removeAccountOf(weak, std::move(accountID));
}

// Removes the account through the manager first and touches local state only when that succeeded,
// so a refused removal leaves the account, its note and its signatures in place. After a success
// the list entry and note state go first, then the stored note, and last the aliases, signatures
// and name.
asio::awaitable<void> SettingsModel::removeAccountOf(std::weak_ptr<SettingsModel> weak, std::string accountID) {
    std::shared_ptr<AccountManaging> manager;
    std::string email;
    {
        const auto model = weak.lock();
        if (!model) co_return;
        manager = model->accountManager_.get();
        // No await lies between this check and setting busyAccount_ below, so on the main thread
        // two removals, or a removal and a new sign-in, cannot both get through.
        if (!manager || model->busyAccount_.get()) co_return;
        const auto& listed = model->accounts_.get();
        const auto account = std::find_if(listed.begin(), listed.end(),
                                          [&](const AccountSummary& each) { return each.id == accountID; });
        if (account == listed.end()) co_return;
        // Kept here because the account leaves the list before its address is needed for
        // forgetAccount and the announcement.
        email = account->email;
        model->tray_.set(std::nullopt);
        model->busyAccount_.set(accountID);
    }
    bool removed = true;
    bool keptForMail = false;
    try {
        co_await manager->remove(accountID);
    } catch (const UnsentMailError&) {
        // Told to the user below; the mail stays in the outbox and goes on its way.
        removed = false;
        keptForMail = true;
    } catch (...) {
        detail::settingsModelLog().error("An account could not be removed: %{public}s",
                            std::string_view(thrownTypeName(std::current_exception())));
        removed = false;
    }
    std::shared_ptr<WorkspaceMemoryStore> store;
    {
        const auto model = weak.lock();
        if (!model) co_return;
        if (!removed) {
            model->failure_.set(keptForMail ? Failure::unsentMail : Failure::removeAccount);
            model->busyAccount_.set(std::nullopt);
            co_return;
        }
        model->accounts_.edit([&](auto& accounts) {
            std::erase_if(accounts, [&](const AccountSummary& each) { return each.id == accountID; });
        });
        // A save still waiting for its quiet time must be stopped, or it could write the note back
        // after it was deleted. Erasing the unsaved mark below also makes any save that starts
        // later return early.
        if (const auto pending = model->memoryTasks_.find(accountID); pending != model->memoryTasks_.end()) {
            pending->second.cancel();
            model->memoryTasks_.erase(pending);
        }
        model->unsavedMemory_.erase(accountID);
        model->unreadMemory_.erase(accountID);
        if (model->memory_->contains(accountID)) model->memory_.edit([&](auto& memory) { memory.erase(accountID); });
        if (model->signatureImports_->contains(accountID)) {
            model->signatureImports_.edit([&](auto& imports) { imports.erase(accountID); });
        }
        // Read after the removal, so the note is deleted from the store connected now, even if
        // connect ran in the meantime.
        store = model->memoryStore_.get();
    }
    if (store) {
        try {
            co_await store->deleteMemory(accountID);
        } catch (...) {
            // The account is gone either way; a note left behind is only logged.
            detail::settingsModelLog().error("A removed account's writing note could not be deleted: %{public}s",
                                std::string_view(thrownTypeName(std::current_exception())));
        }
    }
    const auto model = weak.lock();
    if (!model) co_return;
    std::vector<std::string> aliases;
    // forgetAccount expects normalized addresses, so the aliases are converted here, before their
    // entry is erased.
    if (const auto found = model->aliases_->find(accountID); found != model->aliases_->end()) {
        for (const std::string& alias : found->second) aliases.push_back(normalizedAddress(alias));
        model->aliases_.edit([&](auto& all) { all.erase(accountID); });
    }
    model->forgetAccount(normalizedAddress(email), aliases);
    // Success clears a notice left by an earlier removal attempt, but not one about something
    // else, such as a failed save.
    if (model->failure_.get() == Failure::removeAccount || model->failure_.get() == Failure::unsentMail) {
        model->failure_.set(std::nullopt);
    }
    if (model->announce_) model->announce_("Removed " + email + ".");
    // Cleared last, so no other removal or sign-in starts until all traces of this account have
    // been handled.
    model->busyAccount_.set(std::nullopt);
}

asio::awaitable<void> SettingsModel::addAccount() {
    const std::shared_ptr<AccountManaging> manager = accountManager_.get();
    // The capabilities as read when the manager was connected, which the Accounts section shows.
    if (!manager || !capabilities_->contains(AccountCapabilities::add()) || isAddingAccount_.get()) co_return;
    // Set before the first await, so a second call made while the sign-up runs returns at the
    // check above.
    isAddingAccount_.set(true);
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    asio::awaitable<void> adding = manager->addAccount();
    // The manager pointer stays in this coroutine's frame, which keeps the manager alive until the
    // operation ends even if connect replaces it. Since settle catches the operation's errors, the
    // flag below is reset after a failure too.
    co_await settle(weak, std::move(adding), Failure::addAccount);
    if (const auto model = weak.lock()) model->isAddingAccount_.set(false);
}

// Shares busyAccount_ with removal, so the two exclude each other across all accounts. Adding an
// account has its own flag and may run at the same time.
asio::awaitable<void> SettingsModel::reauthorize(std::string accountID) {
    const std::shared_ptr<AccountManaging> manager = accountManager_.get();
    if (!manager || !capabilities_->contains(AccountCapabilities::reauthorize()) || busyAccount_.get()) {
        co_return;
    }
    busyAccount_.set(accountID);
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    asio::awaitable<void> signingIn = manager->signInAgain(accountID);
    co_await settle(weak, std::move(signingIn), Failure::signIn);
    if (const auto model = weak.lock()) model->busyAccount_.set(std::nullopt);
}

// The operation arrives not yet started and runs when awaited here, so its errors are caught in
// this one place. The exception is stored and handled after the try block, once the model has been
// locked again.
asio::awaitable<void> SettingsModel::settle(std::weak_ptr<SettingsModel> weak, asio::awaitable<void> operation,
                                            Failure kind) {
    std::exception_ptr error;
    try {
        co_await std::move(operation);
    } catch (...) {
        error = std::current_exception();
    }
    const auto model = weak.lock();
    if (!model) co_return;
    if (!error) {
        // Only a notice of the same kind is cleared: a successful sign-in removes an earlier
        // sign-in failure but leaves one about a failed removal. A cancelled operation changes no
        // notice at all.
        if (model->failure_.get() == kind) model->failure_.set(std::nullopt);
    } else if (!isCancellation(error)) {
        detail::settingsModelLog().error("An account operation failed: %{public}s", std::string_view(thrownTypeName(error)));
        model->failure_.set(kind);
    }
}

}  // namespace velmo
