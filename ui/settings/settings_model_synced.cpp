// The settings model's changes of the synced settings: signatures, account names, the
// read-receipt switch, the send-as aliases and the import of a Gmail signature.
#include <algorithm>
#include <exception>

#include "core/gmail/gmail_signature_reading.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/accounts/account_managing.hpp"
#include "ui/settings/detail/settings_model_log.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/settings/settings_storage.hpp"
#include "ui/mailbox/compose_values.hpp"

namespace velmo {
namespace {

// White space and line breaks alone count as blank, so " \n\t\n" is treated like an empty text.
bool isBlankSignature(std::string_view text) { return trimWhitespaceAndNewlines(text).empty(); }

// A blank text removes the entry; any other is kept as it stands, its own white space included.
void storeSignature(SyncedSettings& settings, std::string_view text, const std::string& key) {
    if (isBlankSignature(text)) settings.signatures.erase(key);
    else settings.signatures[key] = std::string(text);
}

}  // namespace

// Edits a copy, saves it and only then publishes it, so observers never see a value the storage
// refused. The result is true when the change was saved or there was nothing to change, and false
// when the storage refused it.
bool SettingsModel::changeSynced(const std::function<void(SyncedSettings&)>& edit) {
    SyncedSettings next = synced_.get();
    edit(next);
    // Returns before the failure is touched, so an edit without effect neither saves nor clears an
    // earlier save failure.
    if (next == synced_.get()) return true;
    try {
        storage_->saveSynced(next);
    } catch (const SettingsStorageError&) {
        detail::settingsModelLog().error("The synced settings could not be saved");
        failure_.set(Failure::save);
        return false;
    }
    synced_.set(std::move(next));
    // Only a save failure is answered by a successful save; other failures stay.
    if (failure_.get() == Failure::save) failure_.set(std::nullopt);
    return true;
}

void SettingsModel::setAsksForReadReceipts(bool asks) {
    changeSynced([&](SyncedSettings& next) { next.asksForReadReceipts = asks; });
}

// Picks the signature for a sending address. The account's own address, compared without case, or
// no address gives the account's signature. An alias gives its own, and falls back to the
// account's when it has none or a blank one.
std::string SettingsModel::signature(const AccountSummary& account, const std::optional<std::string>& from) const {
    if (!from || lowercased(*from) == lowercased(account.email)) return signature(account.email);
    std::string own = signature(*from);
    if (!isBlankSignature(own)) return own;
    return signature(account.email);
}

// The address is normalized as it is on storing, so case and surrounding white space do not
// matter. A missing entry gives an empty string.
std::string SettingsModel::signature(std::string_view address) const {
    const auto& signatures = synced_->signatures;
    const auto found = signatures.find(normalizedAddress(address));
    return found == signatures.end() ? std::string() : found->second;
}

// Writing a signature by hand also drops the account's import state, such as a shown failure. The
// overload for an address has no account and leaves the imports alone.
void SettingsModel::setSignature(std::string_view text, const AccountSummary& account) {
    signatureImports_.edit([&](auto& imports) { imports.erase(account.id); });
    setSignature(text, account.email);
}

void SettingsModel::setSignature(std::string_view text, std::string_view address) {
    const std::string key = normalizedAddress(address);
    changeSynced([&](SyncedSettings& next) { storeSignature(next, text, key); });
}

// A stored name wins even when it is empty; the account's own short name is used only when there
// is no entry.
std::string SettingsModel::displayName(const AccountSummary& account) const {
    const auto& names = synced_->accountNames;
    if (const auto found = names.find(normalizedAddress(account.email)); found != names.end()) return found->second;
    return account.shortName.value_or("");
}

void SettingsModel::setDisplayName(std::string_view name, const AccountSummary& account) {
    const std::string key = normalizedAddress(account.email);
    const std::string trimmed(trimWhitespaceAndNewlines(name));
    changeSynced([&](SyncedSettings& next) {
        // With the own short name "Ann", " Ann " is trimmed to "Ann" and erases the entry, while a
        // blank name is stored as "". Without a short name a blank name equals the fallback, so it
        // erases the entry instead.
        if (trimmed == account.shortName.value_or("")) next.accountNames.erase(key);
        else next.accountNames[key] = trimmed;
    });
}

// Names are stored by address; this gives them by account ID. Accounts without a stored name are
// left out, as are names whose account is not listed.
std::map<std::string, std::string> SettingsModel::accountNamesByID() const {
    std::map<std::string, std::string> byID;
    const auto& names = synced_->accountNames;
    for (const AccountSummary& account : accounts_.get()) {
        if (const auto found = names.find(normalizedAddress(account.email)); found != names.end()) {
            byID.emplace(account.id, found->second);
        }
    }
    return byID;
}

// The address and aliases are used as keys just as they come, so callers must pass them normalized
// or the entries stay. All removals share one edit and therefore one save, which either takes them
// all or none.
void SettingsModel::forgetAccount(std::string_view address, const std::vector<std::string>& aliases) {
    changeSynced([&](SyncedSettings& next) {
        const std::string key(address);
        next.signatures.erase(key);
        for (const std::string& alias : aliases) next.signatures.erase(alias);
        next.accountNames.erase(key);
    });
}

// Builds the map anew on each call, so aliases absent from `senders` disappear and an empty list
// clears it. Addresses keep their spelling and order.
void SettingsModel::updateAliases(const std::vector<ComposeSender>& senders) {
    std::map<std::string, std::vector<std::string>> collected;
    const auto& listed = accounts_.get();
    for (const ComposeSender& sender : senders) {
        const auto account = std::find_if(listed.begin(), listed.end(),
                                          [&](const AccountSummary& each) { return each.id == sender.accountID; });
        // Skips senders of unlisted accounts and the account's own address. Only case is ignored
        // in the comparison, not surrounding white space.
        if (account == listed.end() || lowercased(sender.email) == lowercased(account->email)) continue;
        collected[sender.accountID].push_back(sender.email);
    }
    aliases_.set(std::move(collected));
}

// A manager that returns no reader for the account means that its signature cannot be imported.
bool SettingsModel::canImportSignature(const AccountSummary& account) const {
    const auto& manager = accountManager_.get();
    return manager && manager->signatureReader(account.id) != nullptr;
}

asio::awaitable<void> SettingsModel::importSignature(AccountSummary account) {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await importSignatureOf(weak, std::move(account));
}

// Checks and marks the import under a short lock on the model, reads from Gmail without holding
// the model, then locks again to store the result. `account` is a by-value parameter and lives in
// the coroutine frame, so `isListed` can refer to it after the wait.
asio::awaitable<void> SettingsModel::importSignatureOf(std::weak_ptr<SettingsModel> weak, AccountSummary account) {
    std::shared_ptr<GmailSignatureReading> reader;
    const auto isListed = [&](const SettingsModel& model) {
        const auto& listed = model.accounts_.get();
        return std::any_of(listed.begin(), listed.end(), [&](const AccountSummary& each) { return each.id == account.id; });
    };
    bool wasListed = false;
    {
        const auto model = weak.lock();
        if (!model) co_return;
        const auto& manager = model->accountManager_.get();
        if (!manager) co_return;
        reader = manager->signatureReader(account.id);
        if (!reader) co_return;
        const auto& imports = model->signatureImports_.get();
        // Only a running import blocks another; one that failed or found nothing may be tried
        // again.
        if (const auto found = imports.find(account.id);
            found != imports.end() && found->second == SignatureImport::running) {
            co_return;
        }
        model->signatureImports_.edit([&](auto& each) { each[account.id] = SignatureImport::running; });
        // Remembered so that only an account that was listed and then vanished stops the import.
        // One that was not listed at the start may still be imported.
        wasListed = isListed(*model);
    }
    std::optional<std::string> text;
    bool failed = false;
    try {
        text = co_await reader->signature();
    } catch (...) {
        // Cancellation is passed on to the caller and not recorded as a failed import.
        if (isCancellation(std::current_exception())) {
            // A cancelled import must not hold the account's next one off for good.
            if (const auto model = weak.lock(); model && model->signatureImports_->contains(account.id) &&
                                                model->signatureImports_->at(account.id) == SignatureImport::running) {
                model->signatureImports_.edit([&](auto& imports) { imports.erase(account.id); });
            }
            throw;
        }
        detail::settingsModelLog().error("A Gmail signature could not be read: %{public}s",
                                         std::string_view(thrownTypeName(std::current_exception())));
        failed = true;
    }
    reader.reset();
    const auto model = weak.lock();
    if (!model) co_return;
    // An account removed meanwhile takes its import with it: nothing is stored for it.
    if (wasListed && !isListed(*model)) co_return;
    if (failed || !text) {
        // A failed read leaves `text` empty as well, so `failed` has to decide between the two
        // endings.
        const SignatureImport ended = failed ? SignatureImport::failed : SignatureImport::nothingFound;
        model->signatureImports_.edit([&](auto& each) { each[account.id] = ended; });
        co_return;
    }
    // Cleared before the save, so a refused save leaves no import state behind, only the save
    // failure.
    model->signatureImports_.edit([&](auto& imports) { imports.erase(account.id); });
    const std::string key = normalizedAddress(account.email);
    const bool kept = model->changeSynced([&](SyncedSettings& next) { storeSignature(next, *text, key); });
    // A signature the storage refused was not imported: the save failure speaks for it.
    if (kept && model->announce_) model->announce_("Signature imported.");
}

}  // namespace velmo
