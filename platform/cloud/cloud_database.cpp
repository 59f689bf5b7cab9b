/*
 * Finds a record's field and points into the record, so the pointer lasts no longer than that
 * value.
 */
#include "platform/cloud/cloud_database.hpp"

namespace velmo {

const CloudValue* CloudRecord::field(const std::string& key) const {
    const auto found = fields.find(key);
    if (found == fields.end() || !found->second) return nullptr;
    return &*found->second;
}

}  // namespace velmo
