#pragma once
// The record mapping's column forms, shared by every record file: the store's own and those
// of records kept in the room that owns their concept. Only record files include it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/statement.hpp"

namespace velmo::detail {

// Writing: every field type in its column form; an absent optional is NULL.
inline SqlValue columnValue(const std::string& text) { return text; }
inline SqlValue columnValue(std::int64_t number) { return number; }
inline SqlValue columnValue(bool flag) { return std::int64_t{flag ? 1 : 0}; }
inline SqlValue columnValue(Timestamp time) { return time.milliseconds; }
template <class E>
    requires std::is_enum_v<E>
SqlValue columnValue(E value) {
    return std::string(rawValue(value));
}
template <class T>
SqlValue columnValue(const std::optional<T>& value) {
    if (!value) return nullptr;
    return columnValue(*value);
}

// Pairs the values, given in field order, with the column names of the record's keys.
template <class Keys, std::size_t N>
RecordRow rowOf(std::array<SqlValue, N> values) {
    constexpr auto keys = allCases<Keys>();
    static_assert(keys.size() == N, "one value per field");
    RecordRow row;
    row.reserve(N);
    for (std::size_t i = 0; i < N; ++i) row.push_back({rawValue(keys[i]), std::move(values[i])});
    return row;
}

// Reading by column name under the strict rule: a required field needs its column present, not
// NULL and of its form; an optional one reads NULL or a missing column as absent, but a value that
// does not convert fails like a required one; a lenient one reads NULL or a missing column as its
// default. Every failure is a RecordDecodingError naming the table and column.
class RowReader {
public:
    RowReader(const Row& row, std::string_view table) noexcept : row_(row), table_(table) {}

    [[nodiscard]] std::string text(std::string_view column) const;
    [[nodiscard]] std::optional<std::string> optionalText(std::string_view column) const;
    [[nodiscard]] std::int64_t int64(std::string_view column) const;
    [[nodiscard]] std::optional<std::int64_t> optionalInt64(std::string_view column) const;
    [[nodiscard]] bool boolean(std::string_view column) const;
    [[nodiscard]] bool booleanOr(std::string_view column, bool fallback) const;
    [[nodiscard]] Timestamp timestamp(std::string_view column) const;
    [[nodiscard]] std::optional<Timestamp> optionalTimestamp(std::string_view column) const;

    template <class E>
    [[nodiscard]] E enumeration(std::string_view column) const {
        return toCase<E>(column, text(column));
    }
    template <class E>
    [[nodiscard]] std::optional<E> optionalEnumeration(std::string_view column) const {
        if (auto raw = optionalText(column)) return toCase<E>(column, *raw);
        return std::nullopt;
    }
    template <class E>
    [[nodiscard]] E enumerationOr(std::string_view column, E fallback) const {
        return optionalEnumeration<E>(column).value_or(fallback);
    }

    // JSON columns; `read` is the codec's strict reading of the field's type.
    template <class T>
    [[nodiscard]] T json(std::string_view column, T (*read)(std::string_view)) const {
        return parsed(column, text(column), read);
    }
    template <class T>
    [[nodiscard]] std::optional<T> optionalJSON(std::string_view column, T (*read)(std::string_view)) const {
        if (auto raw = optionalText(column)) return parsed(column, *raw, read);
        return std::nullopt;
    }
    template <class T>
    [[nodiscard]] T jsonOr(std::string_view column, T (*read)(std::string_view), T fallback) const {
        if (auto raw = optionalText(column)) return parsed(column, *raw, read);
        return fallback;
    }

    [[noreturn]] void fail(std::string_view column, std::string detail) const;

private:
    // The column's value; absent when the row has no column of that name.
    [[nodiscard]] std::optional<SqlValue> value(std::string_view column) const;
    [[nodiscard]] SqlValue required(std::string_view column) const;

    // Where the next column is looked for first: records are read in column order, and comparing
    // (and copying) every name before it cost a page of 201 search hits some 2,500 name copies.
    mutable int next_ = 0;

    template <class E>
    E toCase(std::string_view column, const std::string& raw) const {
        if (const auto value = fromRaw<E>(raw)) return *value;
        fail(column, "holds a text that names no case");
    }
    template <class T>
    T parsed(std::string_view column, const std::string& raw, T (*read)(std::string_view)) const {
        try {
            return read(raw);
        } catch (const std::exception& error) {
            fail(column, std::string("holds JSON of another type: ") + error.what());
        }
    }

    const Row& row_;
    std::string_view table_;
};

// The record files hash through the shared field hashing.
using velmo::hashCombine;
using velmo::hashFields;
using velmo::hashInto;

}  // namespace velmo::detail
