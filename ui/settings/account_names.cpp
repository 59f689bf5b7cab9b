/*
 * Looks up and stores account names in the settings map under one and the same key form.
 */
#include "ui/settings/account_names.hpp"

#include "platform/text/utf8_text.hpp"

namespace velmo {

std::string storedShortName(const SyncedSettings& settings, const AccountSummary& account) {
    // A stored entry wins even when it is empty, as after storing a name of blanks.
    if (const auto found = settings.accountNames.find(normalizedAddress(account.email));
        found != settings.accountNames.end()) {
        return found->second;
    }
    return account.shortName.value_or("");
}

void storeShortName(SyncedSettings& settings, std::string_view name, const AccountSummary& account) {
    settings.accountNames[normalizedAddress(account.email)] = std::string(trimWhitespaceAndNewlines(name));
}

}  // namespace velmo
