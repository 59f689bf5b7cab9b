/*
 * Compares and hashes label receipts and their entries over the same fields, with text going
 * through sameText in the comparisons and through composed in the hashes.
 */
#include "core/actions/label_receipt.hpp"

#include "core/actions/detail/canonical_fields.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

using detail::sameText;

bool LabelReceipt::Entry::operator==(const Entry& o) const {
    return sameText(actionID, o.actionID) && sameText(accountID, o.accountID) && inverse == o.inverse &&
           undo == o.undo;
}

bool LabelReceipt::operator==(const LabelReceipt& o) const {
    // Entries compare by position, so the same steps in another order make a different receipt.
    return sameText(id, o.id) && kind == o.kind && sameText(accountID, o.accountID) && sameText(labelID, o.labelID) &&
           sameText(title, o.title) && entries == o.entries && undoableUntil == o.undoableUntil;
}

}  // namespace velmo

using velmo::detail::composed;

std::size_t std::hash<velmo::LabelReceipt::Entry>::operator()(const velmo::LabelReceipt::Entry& e) const noexcept {
    return velmo::hashFields(composed(e.actionID), composed(e.accountID), e.inverse, e.undo);
}

std::size_t std::hash<velmo::LabelReceipt>::operator()(const velmo::LabelReceipt& r) const noexcept {
    // A field hashed here must be compared in operator== too, or two equal receipts could hash
    // differently.
    return velmo::hashFields(composed(r.id), r.kind, composed(r.accountID), composed(r.labelID), composed(r.title),
                             r.entries, r.undoableUntil);
}
