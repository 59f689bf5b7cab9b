/*
 * Finds the step id inside an editing field and builds the field's hash on that lookup.
 */
#include "ui/todos/todo_pane_state.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {

const std::string* TodoPaneState::Field::stepID() const noexcept {
    const auto* step = std::get_if<Step>(&value);
    // The pointer refers into the variant, so it is good only while this field lives and keeps its
    // step.
    return step ? &step->id : nullptr;
}

}  // namespace velmo

std::size_t std::hash<velmo::TodoPaneState::Field>::operator()(const velmo::TodoPaneState::Field& field) const noexcept {
    if (const std::string* id = field.stepID()) return velmo::hashFields(field.value.index(), *id);
    return velmo::hashFields(field.value.index());
}
