#include "core/store/action_target.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::ActionTarget>::operator()(const velmo::ActionTarget& t) const noexcept {
    return velmo::hashFields(t.accountID, t.threadID);
}
