/*
 * Stores the user's spaces in SQLite and links them to Gmail labels. Rows pass through `fromRow`
 * on the way in and `toRow` on the way out, while changes to order, icon and colour go straight to
 * the table by id. No link to a label is stored: the two lookups join on the name each time, so
 * renaming either side makes or breaks the link.
 */
#include "core/store/mail_space.hpp"

#include <set>

#include "core/store/record_columns.hpp"
#include "core/store/space_rules.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using MailSpaceKey = MailSpace::CodingKeys;

constexpr std::string_view kFetchOrdered = R"sql(
SELECT * FROM space ORDER BY sort_order, name, id
)sql";

constexpr std::string_view kSetSortOrder = R"sql(
UPDATE space SET sort_order = :sortOrder WHERE id = :id
)sql";

// `reorder`, `setIcon` and the others leave this table alone; only deleting a space clears its
// memberships.
constexpr std::string_view kDeleteMemberships = R"sql(
DELETE FROM thread_space WHERE space_id = :id
)sql";

// The foreign keys take the space's rules and exceptions along.
constexpr std::string_view kDeleteSpace = R"sql(
DELETE FROM space WHERE id = :id
)sql";

// `<>` is never true against NULL, so this relies on the icon being text, as the non-optional
// field in the record has it.
constexpr std::string_view kSetIcon = R"sql(
UPDATE space SET icon = :icon WHERE id = :id AND icon <> :icon
)sql";

// IS NOT treats NULL as a value: NULL to NULL changes nothing, NULL to a colour and back do.
constexpr std::string_view kSetIconColor = R"sql(
UPDATE space SET icon_color = :color WHERE id = :id AND icon_color IS NOT :color
)sql";

// An empty colour counts as none here, just like NULL.
constexpr std::string_view kIconColors = R"sql(
SELECT id, icon_color FROM space WHERE icon_color IS NOT NULL AND icon_color <> ''
)sql";

constexpr std::string_view kSpaceOfLabel = R"sql(
SELECT space.id FROM label JOIN space ON label.name = :labelPrefix || space.name
WHERE label.account_id = :accountID AND label.id = :labelID
)sql";

constexpr std::string_view kLabelOfSpace = R"sql(
SELECT label.id FROM space JOIN label ON label.name = :labelPrefix || space.name
WHERE space.id = :spaceID AND label.account_id = :accountID
)sql";

constexpr std::string_view kMailSpaceIDTaken = R"sql(
SELECT EXISTS (SELECT 1 FROM space WHERE id = :id)
)sql";
// MAX over an empty table is NULL, which becomes -1 and so 0. Orders 0, 1 and 4 give 5: gaps are
// not filled.
constexpr std::string_view kMailSpaceNextSortOrder = R"sql(
SELECT COALESCE(MAX(sort_order), -1) + 1 FROM space
)sql";

}  // namespace

// Only looks and reserves nothing, so the space has to be inserted before the next id is chosen.
// With "work" and "work-2" taken, the result is "work-3".
std::string MailSpace::unusedID(Connection& db, std::string_view base) {
    std::string id(base);
    for (std::int64_t suffix = 2; db.fetchInt64(kMailSpaceIDTaken, {{":id", id}}).value_or(0) != 0; ++suffix) {
        // Built from `base` and not from the last try, which would give "work-2-3".
        id = std::string(base) + "-" + std::to_string(suffix);
    }
    return id;
}

std::int64_t MailSpace::nextSortOrder(Connection& db) { return db.fetchInt64(kMailSpaceNextSortOrder).value_or(0); }

std::string MailSpace::labelName() const { return SpaceRules::labelName(name); }

RecordRow MailSpace::toRow() const {
    using detail::columnValue;
    // The values carry no column names, so they must stand in the order of `CodingKeys`.
    return detail::rowOf<MailSpaceKey>(
        std::array<SqlValue, 4>{columnValue(id), columnValue(name), columnValue(icon), columnValue(sortOrder)});
}

// Columns are read by name, so `SELECT *` may bring others along, such as `icon_color`.
MailSpace MailSpace::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return MailSpace{.id = read.text(rawValue(MailSpaceKey::id)),
                     .name = read.text(rawValue(MailSpaceKey::name)),
                     .icon = read.text(rawValue(MailSpaceKey::icon)),
                     .sortOrder = read.int64(rawValue(MailSpaceKey::sortOrder))};
}

std::vector<MailSpace> MailSpace::fetchOrdered(Connection& db) { return db.fetchAll(kFetchOrdered, {}, fromRow); }

// With spaces a, b, c, d in that order and the ids c, a, the result is c 0, a 1, b 2, d 3. An id
// listed twice is written twice and keeps its later place.
void MailSpace::reorder(Connection& db, const std::vector<std::string>& ids) {
    std::vector<std::string> order = ids;
    // The views point into `ids`, which stays untouched, and not into `order`, whose strings may
    // move as it grows.
    const std::set<std::string_view> listed(ids.begin(), ids.end());
    for (auto& space : fetchOrdered(db)) {
        if (!listed.contains(space.id)) order.push_back(std::move(space.id));
    }
    for (std::size_t position = 0; position < order.size(); ++position) {
        db.execute(kSetSortOrder, {{":sortOrder", static_cast<std::int64_t>(position)}, {":id", order[position]}});
    }
}

void MailSpace::deleteSpace(Connection& db, std::string_view id) {
    db.execute(kDeleteMemberships, {{":id", id}});
    db.execute(kDeleteSpace, {{":id", id}});
}

void MailSpace::setIcon(Connection& db, std::string_view icon, std::string_view spaceID) {
    db.execute(kSetIcon, {{":icon", icon}, {":id", spaceID}});
}

// No colour clears the column. An empty string is stored as it is, but `iconColors` leaves it out.
void MailSpace::setIconColor(Connection& db, const std::optional<std::string>& color, std::string_view spaceID) {
    db.execute(kSetIconColor, {{":color", color}, {":id", spaceID}});
}

std::map<std::string, std::string> MailSpace::iconColors(Connection& db) {
    std::map<std::string, std::string> colors;
    db.forEachRow(kIconColors, {}, [&colors](const Row& row) { colors.emplace(row.text(0), row.text(1)); });
    return colors;
}

std::optional<std::string> MailSpace::spaceID(Connection& db, std::string_view labelID, std::string_view accountID) {
    return db.fetchText(kSpaceOfLabel,
                        {{":labelPrefix", SpaceRules::labelPrefix}, {":accountID", accountID}, {":labelID", labelID}});
}

// Spaces belong to no account, so one space can have a label in each account; the account id picks
// which.
std::optional<std::string> MailSpace::labelID(Connection& db, std::string_view spaceID, std::string_view accountID) {
    return db.fetchText(kLabelOfSpace,
                        {{":labelPrefix", SpaceRules::labelPrefix}, {":spaceID", spaceID}, {":accountID", accountID}});
}

}  // namespace velmo

// Hashes the same four fields that `operator==` compares, so equal spaces get equal hashes.
std::size_t std::hash<velmo::MailSpace>::operator()(const velmo::MailSpace& s) const noexcept {
    return velmo::detail::hashFields(s.id, s.name, s.icon, s.sortOrder);
}
