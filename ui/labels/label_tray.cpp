/*
 * Reads the anchor and hash out of a label tray, and builds the anchor texts for label rows and
 * check findings. The tray and the finding are both variants opened with std::visit, so a new case
 * without a matching handler here does not compile.
 */
#include "ui/labels/label_tray.hpp"

#include "core/queries/label_check.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

// Merges the call operators of several lambdas into one overload set, from which std::visit picks
// by the case's type.
template <class... Cases>
struct LabelTrayVisitor : Cases... {
    using Cases::operator()...;
};
// Deduces the lambda types from the braces, as they have no name to write out.
template <class... Cases>
LabelTrayVisitor(Cases...) -> LabelTrayVisitor<Cases...>;

}  // namespace

const std::string& LabelTray::anchor() const noexcept {
    // Without the explicit return type the lambda would return a copy, and the reference handed
    // out would dangle.
    return std::visit([](const auto& tray) -> const std::string& { return tray.anchor; }, value);
}

std::string labelRowAnchor(std::string_view accountID, std::string_view labelID) {
    std::string anchor = "row/";
    anchor.append(accountID).append("/").append(labelID);
    return anchor;
}

std::string checkFindingAnchor(const LabelCheckFinding& finding) {
    using F = LabelCheckFinding;
    // Parts are joined unescaped, so a slash inside a label name stays and the text cannot be
    // reliably split again.
    return "check/" + std::visit(LabelTrayVisitor{
                                     [](const F::EmptyLabel& f) { return "empty/" + f.labelID; },
                                     [](const F::SimilarNames& f) { return "similar/" + f.first + "/" + f.second; },
                                     [](const F::SpaceWithoutLabel& f) { return "space/" + f.spaceID + "/" + f.labelName; },
                                     [](const F::InboxAndSpace& f) { return "both/" + f.labelID; },
                                     [](const F::UnseenMail& f) { return "unseen/" + f.labelID; },
                                 },
                                 finding.value);
}

}  // namespace velmo

std::size_t std::hash<velmo::LabelTray>::operator()(const velmo::LabelTray& tray) const noexcept {
    using T = velmo::LabelTray;
    const std::size_t fields = std::visit(
        velmo::LabelTrayVisitor{
            [](const T::Rename& t) { return velmo::hashFields(t.accountID, t.labelID, t.draft, t.anchor); },
            [](const T::Merge& t) {
                return velmo::hashFields(t.accountID, t.labelID, t.target, t.highlighted, t.deleteAfter, t.anchor);
            },
            [](const T::Delete& t) { return velmo::hashFields(t.accountID, t.labelID, t.anchor); },
        },
        tray.value);
    // Hashing the index makes the case count even where the field values agree.
    return velmo::hashFields(tray.value.index(), fields);
}
