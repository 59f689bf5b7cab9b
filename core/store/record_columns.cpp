#include "core/store/record_columns.hpp"

#include <variant>

#include "core/store/record_decoding_error.hpp"

namespace velmo::detail {

void RowReader::fail(std::string_view column, std::string detail) const {
    throw RecordDecodingError(std::string(table_), std::string(column), std::move(detail));
}

std::optional<SqlValue> RowReader::value(std::string_view column) const {
    const int count = row_.columnCount();
    for (int step = 0; step < count; ++step) {
        const int index = (next_ + step) % count;
        if (row_.columnName(index) == column) {
            next_ = index + 1;
            return row_.value(index);
        }
    }
    return std::nullopt;
}

SqlValue RowReader::required(std::string_view column) const {
    auto found = value(column);
    if (!found) fail(column, "is not in the row");
    if (std::holds_alternative<std::nullptr_t>(*found)) fail(column, "is NULL");
    return std::move(*found);
}

std::string RowReader::text(std::string_view column) const {
    SqlValue found = required(column);
    auto* text = std::get_if<std::string>(&found);
    if (text == nullptr) fail(column, "holds no text");
    return std::move(*text);
}

std::optional<std::string> RowReader::optionalText(std::string_view column) const {
    auto found = value(column);
    if (!found || std::holds_alternative<std::nullptr_t>(*found)) return std::nullopt;
    auto* text = std::get_if<std::string>(&*found);
    if (text == nullptr) fail(column, "holds no text");
    return std::move(*text);
}

std::int64_t RowReader::int64(std::string_view column) const {
    const SqlValue found = required(column);
    const auto* number = std::get_if<std::int64_t>(&found);
    if (number == nullptr) fail(column, "holds no integer");
    return *number;
}

std::optional<std::int64_t> RowReader::optionalInt64(std::string_view column) const {
    const auto found = value(column);
    if (!found || std::holds_alternative<std::nullptr_t>(*found)) return std::nullopt;
    const auto* number = std::get_if<std::int64_t>(&*found);
    if (number == nullptr) fail(column, "holds no integer");
    return *number;
}

bool RowReader::boolean(std::string_view column) const { return int64(column) != 0; }

bool RowReader::booleanOr(std::string_view column, bool fallback) const {
    if (const auto number = optionalInt64(column)) return *number != 0;
    return fallback;
}

Timestamp RowReader::timestamp(std::string_view column) const {
    const auto time = Timestamp::fromColumn(required(column));
    if (!time) fail(column, "holds no time");
    return *time;
}

std::optional<Timestamp> RowReader::optionalTimestamp(std::string_view column) const {
    const auto found = value(column);
    if (!found || std::holds_alternative<std::nullptr_t>(*found)) return std::nullopt;
    const auto time = Timestamp::fromColumn(*found);
    if (!time) fail(column, "holds no time");
    return time;
}

}  // namespace velmo::detail
