/*
 * Compares an account's label lines with the label rules of the spaces and turns what does not fit
 * into ordered findings. labelCheck opens a store read and calls LabelCheck::run, which gathers
 * the three inputs and passes them to LabelCheck::findings; that step works on plain values and
 * needs no database. A finding is a variant, and its id, message and hash each visit it with one
 * lambda per case, so a new case needs a lambda in all three before the code compiles. The index
 * of the case is part of both id and hash, so reordering the variant changes them.
 */
#include "core/queries/label_check.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/queries/label_overview.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_collation.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Gives one row per label rule, so a space with two such rules appears twice and one without any
// does not appear. The rows come in no set order; findings sorts them.
constexpr std::string_view kLabelCheckSpaceLabels = R"sql(
SELECT space.id, space.name, space_rule.value
FROM space_rule JOIN space ON space.id = space_rule.space_id
WHERE space_rule.kind = 'label'
)sql";
// Not limited to one account: a name held by any account keeps a space that follows it from being
// reported.
constexpr std::string_view kLabelCheckLabelNames = R"sql(
SELECT DISTINCT name FROM label
)sql";

// Merges the lambdas into one overload set, from which std::visit picks by the type of the case
// held.
template <class... Cases>
struct LabelCheckVisitor : Cases... {
    using Cases::operator()...;
};
// Lets the visitor be written with braces around lambdas, whose types cannot be named.
template <class... Cases>
LabelCheckVisitor(Cases...) -> LabelCheckVisitor<Cases...>;

// The scalars of the given UTF-8 text, each passed with its bytes; an ill-formed sequence is left
// out, as no letter or digit.
template <class Visit>
void forEachLabelCheckScalar(std::string_view text, Visit visit) {
    // U8_NEXT counts in 32-bit offsets. A longer text is not visited at all, so a name of that
    // size gets an empty key and is never paired.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        // U8_NEXT moves `at` past the sequence it reads, so the start must be saved first to cut
        // out the scalar's bytes.
        const std::int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // A negative value marks an ill-formed sequence. `at` has already moved on, so skipping it
        // cannot stall the loop.
        if (c < 0) continue;
        visit(c, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
}

// The first scalar decides for the whole character, so marks that follow a digit do not change the
// answer. Empty text is not numeric. The flag is needed because the visit cannot be stopped early.
bool isLabelCheckNumeric(std::string_view character) {
    bool numeric = false;
    bool first = true;
    forEachLabelCheckScalar(character, [&](UChar32 c, std::string_view) {
        // Wider than decimal digits: a letter with a numeric value, such as the ideograph for one,
        // counts as well and is dropped when it leads a name.
        if (first) numeric = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
        first = false;
    });
    return numeric;
}

// Lowercased, only letters, marks and decimal digits kept, leading numbers dropped: "2023 Taxes"
// and "2024 taxes" share "taxes", "Home/Bills" and "Home Bills" share "homebills".
std::string labelCheckSimilarityKey(std::string_view name) {
    std::string kept;
    forEachLabelCheckScalar(lowercased(name), [&kept](UChar32 c, std::string_view bytes) {
        // Marks are kept so that an accent written as a separate scalar still tells two names
        // apart.
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0) kept.append(bytes);
    });
    // Taken from the kept text, not the name, because the offsets must fit the string that is cut
    // below.
    const std::vector<std::size_t> boundaries = graphemeBoundaries(kept);
    std::size_t start = 0;
    // "2023 Taxes" is "2023taxes" by now: four numeric characters move start to 4, and "t" ends
    // the loop, leaving "taxes". "q1plans" stops at once and keeps its digit. "2023" alone moves
    // start to the end and leaves an empty key.
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        if (!isLabelCheckNumeric(std::string_view(kept).substr(boundaries[i], boundaries[i + 1] - boundaries[i]))) break;
        start = boundaries[i + 1];
    }
    return kept.substr(start);
}

std::string labelCheckThreadsMessage(const LabelCheckFinding::UnseenMail& finding) {
    if (finding.threads == 1) return "1 new thread in " + finding.name + " shows nowhere.";
    return std::to_string(finding.threads) + " new threads in " + finding.name + " show nowhere.";
}

}  // namespace

// Names are left out where an id exists, so a renamed label or space keeps its finding's identity.
// Similar names have no ids here and are identified by the two names in order.
LabelCheckFinding::ID LabelCheckFinding::id() const {
    // The lambdas spell out the vector type because std::visit needs the same return type from
    // each.
    const auto parts = std::visit(
        LabelCheckVisitor{
            [](const EmptyLabel& f) { return std::vector<std::string>{f.labelID}; },
            [](const SimilarNames& f) { return std::vector<std::string>{f.first, f.second}; },
            [](const SpaceWithoutLabel& f) { return std::vector<std::string>{f.spaceID, f.labelName}; },
            [](const InboxAndSpace& f) { return std::vector<std::string>{f.labelID}; },
            [](const UnseenMail& f) { return std::vector<std::string>{f.labelID}; },
        },
        value);
    // The index keeps an empty label and an inbox-and-space finding apart when both hold the same
    // label ID.
    return ID{.kind = value.index(), .parts = parts};
}

std::string LabelCheckFinding::message() const {
    return std::visit(
        LabelCheckVisitor{
            [](const EmptyLabel& f) { return f.name + " has no threads."; },
            [](const SimilarNames& f) { return f.first + " and " + f.second + " look like the same label."; },
            [](const SpaceWithoutLabel& f) {
                return "The space " + f.spaceName + " follows " + f.labelName + ", which is gone in Gmail.";
            },
            [](const InboxAndSpace& f) { return f.name + " counts as inbox and fills a space."; },
            [](const UnseenMail& f) { return labelCheckThreadsMessage(f); },
        },
        value);
}

std::vector<LabelCheckFinding> LabelCheck::findings(const std::vector<LabelOverview>& overviews,
                                                    const std::vector<LabelCheckSpaceLabel>& spaceLabels,
                                                    const std::optional<std::set<std::string>>& labelNames) {
    // Pointers into the caller's vector avoid copying the lines; they are used within this call
    // only, and the findings copy the texts they need.
    std::vector<const LabelOverview*> byName;
    byName.reserve(overviews.size());
    for (const LabelOverview& overview : overviews) byName.push_back(&overview);
    // The standard order reads numbers as numbers, putting "Label 2" before "Label 10". Being
    // stable, the sort leaves names that compare equal in the caller's order.
    std::ranges::stable_sort(byName, [](const LabelOverview* a, const LabelOverview* b) {
        return compareLocalizedStandard(a->name, b->name) < 0;
    });

    std::vector<LabelCheckFinding> result;
    for (const LabelOverview* o : byName) {
        // An inbox stack or a space already gives the label's mail a place to show, so one of them
        // is enough to rule this finding out.
        if (!o->inboxStack && !o->hasSpace && o->recentWithoutInbox > 0) {
            result.push_back({LabelCheckFinding::UnseenMail{.labelID = o->labelID, .name = o->name,
                                                            .threads = o->recentWithoutInbox}});
        }
    }
    for (const LabelOverview* o : byName) {
        if (o->inboxStack && o->hasSpace) {
            result.push_back({LabelCheckFinding::InboxAndSpace{.labelID = o->labelID, .name = o->name}});
        }
    }

    std::set<std::string> overviewNames;
    // The set is declared outside the branch because `known` may refer to it for the rest of the
    // function. A given but empty labelNames does not fall back to it: every space label then
    // counts as gone.
    if (!labelNames) {
        for (const LabelOverview& overview : overviews) overviewNames.insert(overview.name);
    }
    const std::set<std::string>& known = labelNames ? *labelNames : overviewNames;
    std::vector<const LabelCheckSpaceLabel*> bySpaceName;
    bySpaceName.reserve(spaceLabels.size());
    for (const LabelCheckSpaceLabel& spaceLabel : spaceLabels) bySpaceName.push_back(&spaceLabel);
    // Space names are compared as plain strings, unlike label names, so capitals sort before small
    // ASCII letters.
    std::ranges::stable_sort(bySpaceName, [](const LabelCheckSpaceLabel* a, const LabelCheckSpaceLabel* b) {
        return a->spaceName < b->spaceName;
    });
    for (const LabelCheckSpaceLabel* s : bySpaceName) {
        // The match is exact, letter case included: a rule for "trips" is not met by a label
        // "Trips".
        if (!known.contains(s->labelName)) {
            result.push_back({LabelCheckFinding::SpaceWithoutLabel{.spaceID = s->spaceID, .spaceName = s->spaceName,
                                                                   .labelName = s->labelName}});
        }
    }

    // A third name with the same key pairs with the first one again.
    std::map<std::string, std::string> firstByKey;
    for (const LabelOverview* o : byName) {
        std::string key = labelCheckSimilarityKey(o->name);
        // Names such as "!!!" and "2023" both have an empty key and would otherwise all be paired
        // with each other.
        if (key.empty()) continue;
        // On a repeated key try_emplace keeps the name already stored, which is the earliest in
        // listing order. Three alike names therefore give two findings, and the second and third
        // are not paired.
        const auto [found, isNew] = firstByKey.try_emplace(std::move(key), o->name);
        if (!isNew) result.push_back({LabelCheckFinding::SimilarNames{.first = found->second, .second = o->name}});
    }

    // Independent of the groups above, so a label already reported there can appear again as
    // empty.
    for (const LabelOverview* o : byName) {
        if (o->threadCount == 0) {
            result.push_back({LabelCheckFinding::EmptyLabel{.labelID = o->labelID, .name = o->name}});
        }
    }
    return result;
}

// The three reads must see the same state, or a label renamed in between could look gone, hence
// the caller's transaction. The overviews cover one account, while spaces and label names are read
// across all of them.
std::vector<LabelCheckFinding> LabelCheck::run(Connection& db, std::string_view accountID, const SystemLabels& labels,
                                               Timestamp now) {
    const std::vector<LabelOverview> overviews = LabelOverview::fetchAll(db, accountID, labels, now);
    const std::vector<LabelCheckSpaceLabel> spaceLabels =
        db.fetchAll(kLabelCheckSpaceLabels, {}, [](const Row& row) {
            return LabelCheckSpaceLabel{.spaceID = row.text(0), .spaceName = row.text(1), .labelName = row.text(2)};
        });
    std::set<std::string> labelNames;
    db.forEachRow(kLabelCheckLabelNames, {}, [&labelNames](const Row& row) { labelNames.insert(row.text(0)); });
    return findings(overviews, spaceLabels, labelNames);
}

asio::awaitable<std::vector<LabelCheckFinding>> labelCheck(Store& store, std::string accountID, SystemLabels labels,
                                                           Timestamp now) {
    // The references point at the coroutine's own by-value parameters, which live in its frame
    // until the awaited read is done.
    const auto read = [&](Connection& db) { return LabelCheck::run(db, accountID, labels, now); };
    co_return co_await store.read(read);
}

}  // namespace velmo

std::size_t std::hash<velmo::LabelCheckFinding::ID>::operator()(const velmo::LabelCheckFinding::ID& id) const noexcept {
    return velmo::hashFields(id.kind, id.parts);
}

// Hashes the thread count too, unlike the id, because equality of findings compares it.
std::size_t std::hash<velmo::LabelCheckFinding>::operator()(const velmo::LabelCheckFinding& finding) const noexcept {
    using F = velmo::LabelCheckFinding;
    const std::size_t fields = std::visit(
        velmo::LabelCheckVisitor{
            [](const F::EmptyLabel& f) { return velmo::hashFields(f.labelID, f.name); },
            [](const F::SimilarNames& f) { return velmo::hashFields(f.first, f.second); },
            [](const F::SpaceWithoutLabel& f) { return velmo::hashFields(f.spaceID, f.spaceName, f.labelName); },
            [](const F::InboxAndSpace& f) { return velmo::hashFields(f.labelID, f.name); },
            [](const F::UnseenMail& f) { return velmo::hashFields(f.labelID, f.name, f.threads); },
        },
        finding.value);
    // Mixing in the index separates cases whose fields are the same, such as an empty label and an
    // inbox-and-space finding for one label.
    return velmo::hashFields(finding.value.index(), fields);
}
