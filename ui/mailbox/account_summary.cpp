#include "ui/mailbox/account_summary.hpp"

#include "platform/hash/hash_fields.hpp"
#include "platform/text/text_split.hpp"

namespace velmo {

std::string_view line(AccountSyncIssue issue) noexcept {
    switch (issue) {
    case AccountSyncIssue::rateLimited:
        return "Google is limiting requests. Retrying";
    case AccountSyncIssue::dailyLimit:
        return "Google\u2019s daily limit is reached. Trying again later";
    case AccountSyncIssue::blockedByAdmin:
        return "Your Google Workspace admin hasn\u2019t allowed Velmo";
    case AccountSyncIssue::missingPermission:
        return "Velmo needs mail access. Sign in again";
    case AccountSyncIssue::apiNotEnabled:
        return "Gmail access isn\u2019t set up for Velmo yet";
    case AccountSyncIssue::refused:
        return "Google refused the request. Trying again later";
    }
    return {};
}

std::string syncFailureLine(std::string_view email) { return "Couldn\u2019t sync " + std::string(email) + "."; }

std::string AccountSummary::label() const {
    if (shortName) return *shortName;
    const std::string_view domain = lastNonEmptyField(email, '@').value_or(email);
    return std::string(firstNonEmptyField(domain, '.').value_or(email));
}

namespace {

// The label of an address that reads like another's: its domain, or the whole address where the
// domains read alike too (`level` 1 and 2).
std::string widenedAccountLabel(const AccountSummary& account, int level) {
    if (level >= 2) return account.email;
    return std::string(lastNonEmptyField(account.email, '@').value_or(account.email));
}

}  // namespace

std::map<std::string, std::string> distinctLabels(const std::vector<AccountSummary>& accounts) {
    // An id listed twice is one account, as first listed.
    std::map<std::string, std::string> labels;
    std::vector<const AccountSummary*> listed;
    for (const auto& account : accounts) {
        if (labels.emplace(account.id, account.label()).second) listed.push_back(&account);
    }
    // Widened a step at a time, so only what still reads alike goes on to the whole address.
    for (int level = 1; level <= 2; ++level) {
        std::map<std::string, int> readers;
        for (const auto* account : listed) ++readers[labels[account->id]];
        for (const auto* account : listed) {
            if (!account->shortName && readers[labels[account->id]] > 1) {
                labels[account->id] = widenedAccountLabel(*account, level);
            }
        }
    }
    return labels;
}

}  // namespace velmo

std::size_t std::hash<velmo::AccountSummary>::operator()(const velmo::AccountSummary& a) const noexcept {
    std::optional<std::string_view> issue;
    if (a.syncIssue) issue = velmo::rawValue(*a.syncIssue);
    return velmo::hashFields(a.id, a.email, a.shortName, velmo::rawValue(a.syncState), a.unreadCount, issue,
                             a.cannotReachGmail);
}
