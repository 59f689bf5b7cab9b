// The places the accounts tray, the quick switch and the account commands offer, and the accounts
// tray's narrowing of them by what the user typed.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/fuzzy_score.hpp"

namespace velmo {
namespace {

// Choices scoring below this share of the best one are dropped, so a strong match is not shown
// beside accounts that share a stray letter with it.
constexpr double kKeptShareOfBest = 0.1615;

}  // namespace

std::vector<InboxModel::AccountChoice> InboxModel::accountChoices() const {
    std::vector<AccountChoice> choices;
    choices.reserve(sidebar->accounts.size() + 1);
    choices.push_back({"accounts.all", Place::all(), "All accounts", std::nullopt, sidebar->allUnreadCount});
    for (const AccountSummary& account : sidebar->accounts) {
        AccountChoice choice{account.id, Place::account(account.id), account.email, std::nullopt, account.unreadCount};
        if (account.shortName) {
            choice.title = *account.shortName;
            choice.detail = account.email;
        }
        choices.push_back(std::move(choice));
    }
    return choices;
}

std::vector<AccountChoice> InboxTrays::accountTrayChoices() const {
    const std::string typed(trimWhitespaceAndNewlines(accountSearch.get()));
    std::vector<AccountChoice> choices = host_.accountChoices();
    if (typed.empty()) return choices;

    struct Candidate {
        std::size_t index;
        double score;
    };
    std::vector<Candidate> kept;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        std::vector<std::string> keywords;
        if (choices[i].detail) keywords.push_back(*choices[i].detail);
        const auto& accounts = fields_.sidebar->accounts;
        const auto account = std::find_if(accounts.begin(), accounts.end(),
                                          [&](const AccountSummary& listed) { return listed.id == choices[i].id; });
        if (account != accounts.end()) keywords.push_back(account->label());
        const double score = FuzzyScore::score(typed, choices[i].title, keywords);
        if (score > 0) kept.push_back({i, score});
    }
    if (kept.empty()) return {};
    const double best = std::max_element(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
                            return a.score < b.score;
                        })->score;
    std::erase_if(kept, [&](const Candidate& candidate) { return candidate.score < best * kKeptShareOfBest; });
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    std::vector<AccountChoice> result;
    result.reserve(kept.size());
    for (const Candidate& candidate : kept) result.push_back(std::move(choices[candidate.index]));
    return result;
}

bool InboxTrays::offersAddAccountRow() const {
    return fields_.onAddAccount && trimWhitespaceAndNewlines(accountSearch.get()).empty();
}

}  // namespace velmo
