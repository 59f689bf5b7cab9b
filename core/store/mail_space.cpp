#include "core/store/mail_space.hpp"

#include "core/rules/space_rules.hpp"
#include "core/store/detail/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using K = MailSpace::CodingKeys;

constexpr std::string_view kFetchOrdered = R"sql(
SELECT * FROM space ORDER BY sort_order, name, id
)sql";

}  // namespace

std::string MailSpace::labelName() const { return SpaceRules::labelName(name); }

RecordRow MailSpace::toRow() const {
    using detail::columnValue;
    return detail::rowOf<K>(
        std::array<SqlValue, 4>{columnValue(id), columnValue(name), columnValue(icon), columnValue(sortOrder)});
}

MailSpace MailSpace::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return MailSpace{.id = read.text(rawValue(K::id)),
                     .name = read.text(rawValue(K::name)),
                     .icon = read.text(rawValue(K::icon)),
                     .sortOrder = read.int64(rawValue(K::sortOrder))};
}

std::vector<MailSpace> MailSpace::fetchOrdered(Connection& db) { return db.fetchAll(kFetchOrdered, {}, fromRow); }

}  // namespace velmo

std::size_t std::hash<velmo::MailSpace>::operator()(const velmo::MailSpace& s) const noexcept {
    return velmo::detail::hashFields(s.id, s.name, s.icon, s.sortOrder);
}
