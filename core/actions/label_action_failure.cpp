/*
 * Words a failed label action for the user and hashes its record. message chooses the sentence by
 * kind and sets the label's name in it, while the hash takes in the same five fields that the
 * defaulted equality compares.
 */
#include "core/actions/label_action_failure.hpp"

#include "platform/enums/raw_value.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::string LabelActionFailure::message() const {
    // The apostrophe is the typographic one, U+2019.
    switch (kind) {
    case LabelActionKind::rename:
        return "Couldn\u2019t rename " + labelName + " in Gmail. It keeps its name.";
    case LabelActionKind::merge:
        return "Couldn\u2019t merge " + labelName + " in Gmail. Its threads keep it.";
    case LabelActionKind::delete_:
        return "Couldn\u2019t delete " + labelName + " in Gmail. It may still hold mail.";
    }
    // Reached only when kind holds a value outside the enum.
    return {};
}

}  // namespace velmo

std::size_t std::hash<velmo::LabelActionFailure>::operator()(const velmo::LabelActionFailure& failure) const noexcept {
    return velmo::hashFields(failure.id, failure.accountID, velmo::rawValue(failure.kind), failure.labelName,
                             velmo::rawValue(failure.reason));
}
