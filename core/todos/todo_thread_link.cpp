#include "core/todos/todo_thread_link.hpp"

#include <nlohmann/json.hpp>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const TodoThreadLink& link) {
    json = nlohmann::json{{"accountEmail", link.accountEmail}, {"threadID", link.threadID}};
}

}  // namespace velmo

std::size_t std::hash<velmo::TodoThreadLink>::operator()(const velmo::TodoThreadLink& link) const noexcept {
    return velmo::hashFields(link.accountEmail, link.threadID);
}
