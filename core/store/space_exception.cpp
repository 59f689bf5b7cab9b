#include "core/store/space_exception.hpp"

#include "core/store/detail/record_columns.hpp"

namespace velmo {

namespace {
using K = SpaceException::CodingKeys;
}

RecordRow SpaceException::toRow() const {
    using detail::columnValue;
    return detail::rowOf<K>(
        std::array<SqlValue, 3>{columnValue(accountID), columnValue(threadID), columnValue(spaceID)});
}

SpaceException SpaceException::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return SpaceException{.accountID = read.text(rawValue(K::accountID)),
                          .threadID = read.text(rawValue(K::threadID)),
                          .spaceID = read.text(rawValue(K::spaceID))};
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceException>::operator()(const velmo::SpaceException& e) const noexcept {
    return velmo::detail::hashFields(e.accountID, e.threadID, e.spaceID);
}
