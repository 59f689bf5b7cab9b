/*
 * Turns stored mail into a list of correspondents and ranks them against what the user has typed.
 * load reads the account addresses first, because they decide whether a message counts as sent or
 * received, then gathers the message rows in a map keyed by lower-cased address and moves its
 * values into the index. suggestions works on that list alone, without the database: it folds the
 * query, drops excluded, automated and non-matching entries, and sorts the rest by score.
 */
#include "core/sending/recipient_index.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/store/json_column.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kRecipientIndexAccountEmails = R"sql(
SELECT email FROM account
)sql";
// load reads these columns by position: 0 sender, 1 To, 2 Cc, 3 date. There is no ORDER BY, so
// "first seen" means first in the order SQLite returns the rows.
constexpr std::string_view kRecipientIndexMessages = R"sql(
SELECT from_addr, to_addrs, cc_addrs, date FROM message
)sql";

// Compared with the bare letters of a lower-cased local part, so an entry with a capital, digit or
// hyphen could never match.
constexpr std::array<std::string_view, 7> kAutomatedLocalParts{
    "noreply", "donotreply", "notification", "notifications", "mailerdaemon", "bounce", "bounces"};

constexpr double kRecipientMillisecondsPerDay = 86'400'000.0;
constexpr double kRecipientDecayDays = 30.0;

enum class RecipientCount { sent, received };

struct RecipientIndexBuilder {
    std::unordered_map<std::string, RecipientSuggestion> entries;

    void count(const MailAddress& address, Timestamp date, RecipientCount counted) {
        auto [found, inserted] = entries.try_emplace(lowercased(address.email));
        RecipientSuggestion& entry = found->second;
        // A new entry starts without a name; the check below adds it, so an empty name is never
        // stored.
        if (inserted) entry = RecipientSuggestion{.address = {.name = std::nullopt, .email = address.email}, .lastSeen = date};
        if (counted == RecipientCount::sent) {
            ++entry.sent;
        } else {
            ++entry.received;
        }
        // Has to run before lastSeen is raised, since it compares with the newest date merged so
        // far. An older message can only fill in a name that is still unset; on equal dates the
        // later row wins.
        if (address.name && !address.name->empty() && (!entry.address.name || date >= entry.lastSeen)) {
            entry.address.name = address.name;
        }
        entry.lastSeen = std::max(entry.lastSeen, date);
    }
};

// Each run of letters and digits of the text begins with `prefix`.
bool recipientWordBeginsWith(std::string_view text, std::string_view prefix) {
    // Steps by grapheme cluster, not by byte, so a multi-byte letter is tested whole. The last
    // boundary is taken as the end of the text.
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::size_t wordStart = 0;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const bool atEnd = i + 1 == boundaries.size();
        if (!atEnd && isLetterOrNumberCharacter(text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]))) {
            continue;
        }
        // A separator or the end of the text closes a word: "o'brien-smith" gives "o", "brien" and
        // "smith". Adjacent separators give an empty word, which is skipped.
        const std::string_view word = text.substr(wordStart, boundaries[i] - wordStart);
        if (!word.empty() && word.starts_with(prefix)) return true;
        if (!atEnd) wordStart = boundaries[i + 1];
    }
    return false;
}

// `query` must already be folded, because the stored values are folded here and then compared as
// they are.
bool recipientMatches(const RecipientSuggestion& entry, std::string_view query) {
    const std::string address = folded(entry.address.email);
    if (address.starts_with(query)) return true;
    const std::size_t at = entry.address.email.find('@');
    if (at != std::string::npos && folded(std::string_view(entry.address.email).substr(at + 1)).starts_with(query)) {
        return true;
    }
    const std::string name = folded(entry.address.name.value_or(std::string()));
    // The whole name is tried as well, because a query with a space or punctuation, such as "o'b",
    // can never match inside a single word.
    return name.starts_with(query) || recipientWordBeginsWith(name, query);
}

}  // namespace

RecipientIndex RecipientIndex::load(Connection& db) {
    std::set<std::string> own;
    db.forEachRow(kRecipientIndexAccountEmails, {}, [&own](const Row& row) {
        if (const std::optional<std::string> email = row.optionalText(0)) own.insert(lowercased(*email));
    });

    RecipientIndexBuilder builder;
    db.forEachRow(kRecipientIndexMessages, {}, [&own, &builder](const Row& row) {
        const std::optional<MailAddress> from = decodeAddressColumn(row.optionalText(0));
        // Without a sender the direction of the mail is unknown, so the row counts for nobody.
        if (!from) return;
        // A date that cannot be read falls back to the default Timestamp, and the row still
        // counts.
        const Timestamp date = Timestamp::fromColumn(row.value(3)).value_or(Timestamp{});
        const std::string sender = lowercased(from->email);
        if (own.contains(sender)) {
            std::vector<MailAddress> written = decodeAddressListColumn(row.optionalText(1)).value_or(std::vector<MailAddress>{});
            const std::vector<MailAddress> cc = decodeAddressListColumn(row.optionalText(2)).value_or(std::vector<MailAddress>{});
            // Repeats are kept on purpose of the count: an address in both To and Cc adds two to
            // `sent`.
            written.insert(written.end(), cc.begin(), cc.end());
            for (const MailAddress& address : written) {
                const std::string key = lowercased(address.email);
                if (!key.empty() && !own.contains(key)) builder.count(address, date, RecipientCount::sent);
            }
        } else if (!sender.empty()) {
            builder.count(*from, date, RecipientCount::received);
        }
    });

    RecipientIndex index;
    index.entries.reserve(builder.entries.size());
    for (auto& entry : builder.entries) index.entries.push_back(std::move(entry.second));
    return index;
}

std::vector<MailAddress> RecipientIndex::suggestions(std::string_view typed, Timestamp now, std::size_t limit,
                                                     const std::set<std::string>& excluding) const {
    const std::string query = folded(trimSpacesAndTabs(typed));
    // Every string begins with the empty prefix, so a blank query would otherwise match all
    // correspondents.
    if (query.empty() || limit == 0) return {};
    std::set<std::string> excluded;
    for (const std::string& address : excluding) excluded.insert(lowercased(address));

    // The pointers refer into `entries`, which does not change during this call.
    std::vector<std::pair<double, const RecipientSuggestion*>> matches;
    for (const RecipientSuggestion& entry : entries) {
        const std::string key = lowercased(entry.address.email);
        if (excluded.contains(key)) continue;
        // A single message written to an automated address is enough to keep it in the list.
        if (entry.sent == 0 && isAutomatedAddress(key)) continue;
        if (recipientMatches(entry, query)) matches.emplace_back(score(entry, now), &entry);
    }
    std::ranges::sort(matches, [](const auto& left, const auto& right) {
        // The address settles equal scores, so the result does not depend on the order of
        // `entries`. It is compared as spelled, which puts capitals before small letters.
        if (left.first != right.first) return left.first > right.first;
        return left.second->address.email < right.second->address.email;
    });

    std::vector<MailAddress> result;
    for (std::size_t i = 0; i < matches.size() && i < limit; ++i) result.push_back(matches[i].second->address);
    return result;
}

double RecipientIndex::score(const RecipientSuggestion& entry, Timestamp now) {
    const double weight = 3.0 * static_cast<double>(entry.sent) + static_cast<double>(entry.received);
    // Both values become doubles before the subtraction, so distant timestamps cannot overflow an
    // integer. The clamp at zero also keeps the divisor below at 1 or more.
    const double age = std::max(0.0, static_cast<double>(now.milliseconds) - static_cast<double>(entry.lastSeen.milliseconds));
    return weight / (age / kRecipientMillisecondsPerDay / kRecipientDecayDays + 1.0);
}

bool RecipientIndex::isAutomatedAddress(std::string_view lowercasedAddress) {
    std::string_view localPart = lowercasedAddress;
    while (localPart.starts_with('@')) localPart.remove_prefix(1);
    localPart = localPart.substr(0, localPart.find('@'));

    std::string letters;
    const std::vector<std::size_t> boundaries = graphemeBoundaries(localPart);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::string_view character = localPart.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        // Digits and punctuation drop out, so "bounces+123" is looked up as "bounces".
        if (isLetterCharacter(character)) letters += character;
    }
    return std::ranges::find(kAutomatedLocalParts, letters) != kAutomatedLocalParts.end();
}

}  // namespace velmo

// Covers the same fields as the defaulted operator==, so equal suggestions have equal hashes.
std::size_t std::hash<velmo::RecipientSuggestion>::operator()(const velmo::RecipientSuggestion& s) const noexcept {
    return velmo::hashFields(s.address, s.sent, s.received, s.lastSeen);
}

std::size_t std::hash<velmo::RecipientIndex>::operator()(const velmo::RecipientIndex& index) const noexcept {
    return velmo::hashFields(index.entries);
}
