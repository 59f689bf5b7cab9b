/*
 * Fills one in-memory value from four queries, run in a fixed order over the connection passed in.
 * The space query has to finish before the space-label query, because label rows are attached to
 * spaces by their position in the vector already built. Lookups afterwards scan that value and do
 * not touch the database.
 */
#include "ui/sources/store_mailbox.hpp"

#include <algorithm>

#include "core/store/label_role.hpp"
#include "core/store/space_rules.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kMailboxAddresses = "SELECT id, email FROM account";

constexpr std::string_view kMailboxSpaces = R"sql(
SELECT id, name, icon, icon_color FROM space ORDER BY sort_order, name, id
)sql";

// A space's label in an account is the label named with the space-label prefix and the space's
// name, compared exactly.
constexpr std::string_view kMailboxSpaceLabels = R"sql(
SELECT l.account_id, l.id, s.id
FROM space s JOIN label l ON l.name = :prefix || s.name
ORDER BY l.account_id, l.id
)sql";

constexpr std::string_view kMailboxSnoozeLabels = R"sql(
SELECT account_id, id FROM label WHERE role = :role ORDER BY name COLLATE NOCASE, account_id
)sql";

}  // namespace

StoreMailbox StoreMailbox::load(Connection& db) {
    StoreMailbox mailbox;
    db.forEachRow(kMailboxAddresses, {}, [&mailbox](const Row& row) {
        mailbox.addresses[row.text(0)] = lowercased(row.text(1));
    });

    std::map<std::string, std::size_t> positions;
    db.forEachRow(kMailboxSpaces, {}, [&](const Row& row) {
        Space space;
        space.id = row.text(0);
        space.name = row.text(1);
        space.icon = fromRaw<Icon>(row.text(2));
        space.tint = spaceTint(row.optionalText(3));
        // The size before the push is the index this space is about to get. Indexes stay valid
        // when the vector reallocates as it grows; pointers would not.
        positions.emplace(space.id, mailbox.spaces.size());
        mailbox.spaces.push_back(std::move(space));
    });

    db.forEachRow(kMailboxSpaceLabels, {{":prefix", SpaceRules::labelPrefix}}, [&](const Row& row) {
        const auto position = positions.find(row.text(2));
        // The join reads the space table again, so a row whose space was not collected above is
        // skipped.
        if (position == positions.end()) return;
        StoreLabelKey key{row.text(0), row.text(1)};
        mailbox.spaces[position->second].labels.push_back(key);
        // The key is copied into the space's list first and only then moved into the map.
        mailbox.spaceByLabel.insert_or_assign(std::move(key), position->first);
    });

    db.forEachRow(kMailboxSnoozeLabels, {{":role", rawValue(LabelRole::snoozed)}}, [&mailbox](const Row& row) {
        StoreLabelKey key{row.text(0), row.text(1)};
        mailbox.snoozeLabelSet.insert(key);
        mailbox.snoozeLabels.push_back(std::move(key));
    });
    return mailbox;
}

// The pointer refers into `spaces`, so it lasts only while this mailbox lives and that vector is
// unchanged.
const StoreMailbox::Space* StoreMailbox::space(std::string_view id) const noexcept {
    const auto found = std::ranges::find(spaces, id, &Space::id);
    return found == spaces.end() ? nullptr : &*found;
}

}  // namespace velmo
