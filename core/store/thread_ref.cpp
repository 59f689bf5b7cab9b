#include "core/store/thread_ref.hpp"

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const ThreadRef& ref) {
    json = nlohmann::json{{"accountID", ref.accountID}, {"threadID", ref.threadID}};
}

void from_json(const nlohmann::json& json, ThreadRef& ref) {
    ref = ThreadRef{.accountID = JSONFields::string(JSONFields::member(json, "accountID")),
                    .threadID = JSONFields::string(JSONFields::member(json, "threadID"))};
}

}  // namespace velmo
