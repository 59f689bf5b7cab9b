#include "core/store/tone_profile_record.hpp"

#include <algorithm>

#include "core/store/record_columns.hpp"

namespace velmo {

RecordRow ToneProfileRecord::toRow() const {
    using detail::columnValue;
    RecordRow row = detail::rowOf<CodingKeys>(std::array<SqlValue, 5>{
        columnValue(accountID), columnValue(body), columnValue(learnedAt), columnValue(sampleCount),
        columnValue(updatedAt)});
    if (!learnedAt) {
        std::erase_if(row, [](const RecordColumn& column) { return column.column == rawValue(CodingKeys::learnedAt); });
    }
    return row;
}

ToneProfileRecord ToneProfileRecord::fromRow(const Row& row) {
    using K = CodingKeys;
    const detail::RowReader read(row, tableName);
    return ToneProfileRecord{.accountID = read.text(rawValue(K::accountID)),
                             .body = read.text(rawValue(K::body)),
                             .learnedAt = read.optionalTimestamp(rawValue(K::learnedAt)),
                             .sampleCount = read.int64(rawValue(K::sampleCount)),
                             .updatedAt = read.timestamp(rawValue(K::updatedAt))};
}

}  // namespace velmo

std::size_t std::hash<velmo::ToneProfileRecord>::operator()(const velmo::ToneProfileRecord& r) const noexcept {
    return velmo::hashFields(r.accountID, r.body, r.learnedAt, r.sampleCount, r.updatedAt);
}
