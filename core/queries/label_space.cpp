/*
 * Finds or makes the space that follows a label. makeLabelSpace looks first for a space whose rule
 * has the label's name, then for one with the name it would give a new space, and creates one only
 * when both fail. The steps depend on each other's rows, so they run in one write transaction,
 * which makeSpace provides.
 */
#include "core/queries/label_space.hpp"

#include <vector>

#include "core/queries/label_order.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/space_rule.hpp"
#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kLabelSpaceByRule = R"sql(
SELECT space_id FROM space_rule WHERE kind = 'label' AND value = :name LIMIT 1
)sql";
// Letter case folded in full Unicode on both sides (the connection's lowercased()).
constexpr std::string_view kLabelSpaceByName = R"sql(
SELECT id FROM space WHERE lowercased(name) = lowercased(:name) ORDER BY sort_order, id LIMIT 1
)sql";

// Returns the last piece between slashes that is not empty: "Work/Trips/" gives "Trips". A name of
// slashes alone comes back whole.
std::string_view lastLabelPiece(std::string_view name) {
    std::string_view last;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t cut = std::min(name.find('/', start), name.size());
        if (cut > start) last = name.substr(start, cut - start);
        start = cut + 1;
    }
    return last.empty() ? name : last;
}

}  // namespace

std::string LabelSpaceName::spaceName(std::string_view label) {
    std::string_view name = trimSpacesAndTabs(lastLabelPiece(label));
    // "[Trips]" becomes "Trips", while "[]" has only two characters and stays. If trimming leaves
    // nothing, as with "[ ]", the full label is used.
    if (graphemeCount(name) > 2 && name.starts_with('[') && name.ends_with(']')) {
        name = trimSpacesAndTabs(name.substr(1, name.size() - 2));
    }
    return std::string(name.empty() ? label : name);
}

std::optional<std::string> makeLabelSpace(Connection& db, std::string_view accountID, std::string_view labelID) {
    const auto label = MailLabel::fetchOne(db, accountID, labelID);
    if (!label) return std::nullopt;
    if (auto existing = db.fetchText(kLabelSpaceByRule, {{":name", label->name}})) return existing;

    const std::string spaceName = LabelSpaceName::spaceName(label->name);
    const std::string ruleValue(trimWhitespaceAndNewlines(label->name));
    // A space that already has the name, in whatever letter case, gets the rule instead of a
    // second space being made.
    if (auto named = db.fetchText(kLabelSpaceByName, {{":name", spaceName}})) {
        SpaceRule(*named, SpaceRuleKind::label, ruleValue).add(db);
        return named;
    }

    const std::string id = MailSpace::unusedID(db, "label-" + lowercased(spaceName));
    MailRecords::insert(db, MailSpace{.id = id, .name = spaceName, .icon = "", .sortOrder = MailSpace::nextSortOrder(db)});
    MailRecords::insert(db, SpaceRule(id, SpaceRuleKind::label, ruleValue));
    // Both calls come after the rule is inserted: orderSpaces finds the new space only through it.
    recomputeSpaceMembership(db, id);
    LabelOrder::orderSpaces(db, accountID);
    return id;
}

asio::awaitable<std::optional<std::string>> makeSpace(Store& store, std::string labelID, std::string accountID) {
    // The two functions take the ids in opposite order, and a swap would still compile.
    const auto work = [&labelID, &accountID](Connection& db) { return makeLabelSpace(db, accountID, labelID); };
    co_return co_await store.write(work);
}

}  // namespace velmo
