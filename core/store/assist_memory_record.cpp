#include "core/store/assist_memory_record.hpp"

#include "core/store/record_columns.hpp"

namespace velmo {

RecordRow ThreadMemoryRecord::toRow() const {
    using detail::columnValue;
    return detail::rowOf<CodingKeys>(std::array<SqlValue, 6>{columnValue(accountID), columnValue(threadID),
                                                             columnValue(body), columnValue(updatedAt),
                                                             columnValue(tags), columnValue(tone)});
}

ThreadMemoryRecord ThreadMemoryRecord::fromRow(const Row& row) {
    using K = CodingKeys;
    const detail::RowReader read(row, tableName);
    return ThreadMemoryRecord{.accountID = read.text(rawValue(K::accountID)),
                              .threadID = read.text(rawValue(K::threadID)),
                              .body = read.text(rawValue(K::body)),
                              .updatedAt = read.timestamp(rawValue(K::updatedAt)),
                              .tags = read.optionalText(rawValue(K::tags)),
                              .tone = read.optionalText(rawValue(K::tone))};
}

RecordRow WorkspaceMemoryRecord::toRow() const {
    using detail::columnValue;
    return detail::rowOf<CodingKeys>(std::array<SqlValue, 5>{columnValue(accountID), columnValue(body),
                                                             columnValue(updatedAt), columnValue(tags),
                                                             columnValue(tone)});
}

WorkspaceMemoryRecord WorkspaceMemoryRecord::fromRow(const Row& row) {
    using K = CodingKeys;
    const detail::RowReader read(row, tableName);
    return WorkspaceMemoryRecord{.accountID = read.text(rawValue(K::accountID)),
                                 .body = read.text(rawValue(K::body)),
                                 .updatedAt = read.timestamp(rawValue(K::updatedAt)),
                                 .tags = read.optionalText(rawValue(K::tags)),
                                 .tone = read.optionalText(rawValue(K::tone))};
}

RecordRow SpaceMemoryRecord::toRow() const {
    using detail::columnValue;
    return detail::rowOf<CodingKeys>(std::array<SqlValue, 5>{columnValue(spaceID), columnValue(body),
                                                             columnValue(updatedAt), columnValue(tags),
                                                             columnValue(tone)});
}

SpaceMemoryRecord SpaceMemoryRecord::fromRow(const Row& row) {
    using K = CodingKeys;
    const detail::RowReader read(row, tableName);
    return SpaceMemoryRecord{.spaceID = read.text(rawValue(K::spaceID)),
                             .body = read.text(rawValue(K::body)),
                             .updatedAt = read.timestamp(rawValue(K::updatedAt)),
                             .tags = read.optionalText(rawValue(K::tags)),
                             .tone = read.optionalText(rawValue(K::tone))};
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadMemoryRecord>::operator()(const velmo::ThreadMemoryRecord& r) const noexcept {
    return velmo::hashFields(r.accountID, r.threadID, r.body, r.updatedAt, r.tags, r.tone);
}

std::size_t std::hash<velmo::WorkspaceMemoryRecord>::operator()(const velmo::WorkspaceMemoryRecord& r) const noexcept {
    return velmo::hashFields(r.accountID, r.body, r.updatedAt, r.tags, r.tone);
}

std::size_t std::hash<velmo::SpaceMemoryRecord>::operator()(const velmo::SpaceMemoryRecord& r) const noexcept {
    return velmo::hashFields(r.spaceID, r.body, r.updatedAt, r.tags, r.tone);
}
