/*
 * Builds the errors for refused label requests. Each factory passes its case to the private
 * constructor, which makes the sentence for what() and keeps the case and name for comparison.
 * Equality and hash must go on treating names alike, or equal errors could land in different hash
 * buckets.
 */
#include "core/actions/label_action_error.hpp"

#include <utility>

#include "core/actions/detail/canonical_fields.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

std::string labelActionErrorSentence(LabelActionError::Case which, const std::string& name) {
    using Case = LabelActionError::Case;
    switch (which) {
    case Case::emptyName:
        return "Give the label a name.";
    case Case::sameName:
        return "The label has this name already.";
    case Case::nameTaken:
        // The stored name as it stands, without quotes; the suffix brings its own space.
        return name + " is taken. Merge into it instead.";
    case Case::reservedName:
        return "Velmo uses this name for its own labels.";
    case Case::labelMissing:
        return "This label is gone.";
    case Case::sameLabel:
        return "Choose another label.";
    case Case::notEmpty:
        return "This label still holds mail.";
    }
    // Reached only by a value outside the enum. Without a default branch, a compiler can warn when
    // a new case has no sentence.
    return {};
}

}  // namespace

// The base is initialised before the members, so the sentence is built from name before name_
// takes it over. For nameTaken("Work") it reads "Work is taken. Merge into it instead."
LabelActionError::LabelActionError(Case which, std::string name)
    : std::runtime_error(labelActionErrorSentence(which, name)), which_(which), name_(std::move(name)) {}

LabelActionError LabelActionError::emptyName() { return LabelActionError(Case::emptyName, {}); }
LabelActionError LabelActionError::sameName() { return LabelActionError(Case::sameName, {}); }
LabelActionError LabelActionError::nameTaken(std::string name) {
    return LabelActionError(Case::nameTaken, std::move(name));
}
LabelActionError LabelActionError::reservedName() { return LabelActionError(Case::reservedName, {}); }
LabelActionError LabelActionError::labelMissing() { return LabelActionError(Case::labelMissing, {}); }
LabelActionError LabelActionError::sameLabel() { return LabelActionError(Case::sameLabel, {}); }
LabelActionError LabelActionError::notEmpty() { return LabelActionError(Case::notEmpty, {}); }

bool LabelActionError::operator==(const LabelActionError& other) const {
    return which_ == other.which_ && detail::sameText(name_, other.name_);
}

}  // namespace velmo

// Composing the name keeps the hash in step with operator==: "é" as one code point or as "e" with
// a combining accent must hash alike.
std::size_t std::hash<velmo::LabelActionError>::operator()(const velmo::LabelActionError& e) const noexcept {
    return velmo::hashFields(e.which(), velmo::detail::composed(e.name()));
}
