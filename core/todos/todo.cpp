#include "core/todos/todo.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/store/record_columns.hpp"
#include "core/store/record_decoding_error.hpp"
#include "platform/sqlite/statement.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

using TodoKey = Todo::CodingKeys;

std::string_view todoColumn(TodoKey key) { return rawValue(key); }

// Trimmed of white space and line breaks; none when nothing is left.
std::optional<std::string> trimmedTodoTitle(const std::optional<std::string>& title) {
    if (!title) return std::nullopt;
    const std::string_view trimmed = trimWhitespaceAndNewlines(*title);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

Todo stampedTodo(Todo copy, Timestamp previous, Timestamp now) {
    copy.updatedAt = Todo::nextStamp(previous, now);
    return copy;
}

[[noreturn]] void failTodoColumn(TodoKey key, const char* detail) {
    throw RecordDecodingError(std::string(Todo::tableName), std::string(todoColumn(key)), detail);
}

template <class T>
void putTodoField(nlohmann::json& json, TodoKey key, const std::optional<T>& value) {
    if (value) json[std::string(todoColumn(key))] = *value;
}

template <class T>
std::optional<T> todoJSONField(const nlohmann::json& json, TodoKey key) {
    const auto found = json.find(todoColumn(key));
    if (found == json.end() || found->is_null()) return std::nullopt;
    return found->get<T>();
}

}  // namespace

Todo Todo::make(std::string id, const std::optional<std::string>& title, const std::optional<TodoThreadLink>& link,
                std::optional<std::string> subject, const TodoWhen& when, Timestamp now) {
    Todo todo{.id = std::move(id), .title = trimmedTodoTitle(title), .subjectLocal = std::move(subject),
              .createdAt = now, .updatedAt = now};
    if (link) {
        todo.accountEmail = link->accountEmail;
        todo.threadID = link->threadID;
    }
    todo.setWhen(when);
    return todo;
}

Todo Todo::step(std::string id, const std::optional<std::string>& title, const Todo& under, double sortKey,
                Timestamp now) {
    return Todo{.id = std::move(id), .title = trimmedTodoTitle(title), .createdAt = now, .updatedAt = now,
                .parentID = under.parentID ? *under.parentID : under.id, .sortKey = sortKey};
}

Timestamp Todo::nextStamp(Timestamp previous, Timestamp now) noexcept {
    const std::int64_t after = previous.milliseconds == std::numeric_limits<std::int64_t>::max()
                                   ? previous.milliseconds
                                   : previous.milliseconds + 1;
    return Timestamp{std::max(now.milliseconds, after)};
}

std::optional<TodoThreadLink> Todo::link() const {
    if (!accountEmail || !threadID) return std::nullopt;
    return TodoThreadLink{.accountEmail = lowercased(*accountEmail), .threadID = *threadID};
}

TodoWhen Todo::when() const noexcept { return TodoWhen::make(dueDay, dueMinute); }

void Todo::setWhen(const TodoWhen& when) noexcept {
    dueDay = when.day();
    dueMinute = when.minute();
}

Todo Todo::completed(Timestamp now) const {
    Todo copy = *this;
    copy.completedAt = now;
    return stampedTodo(std::move(copy), updatedAt, now);
}

Todo Todo::reopened(Timestamp now) const {
    Todo copy = *this;
    copy.completedAt.reset();
    return stampedTodo(std::move(copy), updatedAt, now);
}

Todo Todo::rescheduled(const TodoWhen& when, Timestamp now) const {
    Todo copy = *this;
    copy.setWhen(when);
    return stampedTodo(std::move(copy), updatedAt, now);
}

Todo Todo::retitled(const std::optional<std::string>& title, Timestamp now) const {
    Todo copy = *this;
    copy.title = trimmedTodoTitle(title);
    if (copy.title && threadID && subjectLocal && *copy.title == *subjectLocal) copy.title.reset();
    return stampedTodo(std::move(copy), updatedAt, now);
}

Todo Todo::withNote(const std::optional<std::string>& note, Timestamp now) const {
    Todo copy = *this;
    copy.note = note && !trimWhitespaceAndNewlines(*note).empty() ? note : std::nullopt;
    return stampedTodo(std::move(copy), updatedAt, now);
}

Todo Todo::withSortKey(double sortKey, Timestamp now) const {
    Todo copy = *this;
    copy.sortKey = sortKey;
    return stampedTodo(std::move(copy), updatedAt, now);
}

Todo Todo::deleted(Timestamp now) const {
    Todo copy = *this;
    copy.deletedAt = now;
    return stampedTodo(std::move(copy), updatedAt, now);
}

Todo Todo::restored(const Todo& current, Timestamp now) const { return stampedTodo(*this, current.updatedAt, now); }

RecordRow Todo::toRow() const {
    using detail::columnValue;
    const SqlValue day = dueDay ? dueDay->columnValue() : SqlValue(nullptr);
    const SqlValue key = sortKey ? SqlValue(*sortKey) : SqlValue(nullptr);
    return detail::rowOf<TodoKey>(std::array<SqlValue, 14>{
        columnValue(id), columnValue(title), columnValue(accountEmail), columnValue(threadID),
        columnValue(subjectLocal), day, columnValue(dueMinute), columnValue(createdAt), columnValue(completedAt),
        columnValue(updatedAt), columnValue(deletedAt), columnValue(note), columnValue(parentID), key});
}

Todo Todo::fromRow(const Row& row) { return TodoColumns(row).decode(row); }

TodoColumns::TodoColumns(const Row& row) {
    index_.fill(-1);
    const int count = row.columnCount();
    constexpr auto keys = allCases<TodoKey>();
    for (int column = 0; column < count; ++column) {
        const std::string name = row.columnName(column);
        for (std::size_t key = 0; key < keys.size(); ++key) {
            // The first column of a name counts, as a lookup by name finds it.
            if (index_[key] < 0 && name == todoColumn(keys[key])) index_[key] = column;
        }
    }
}

Todo TodoColumns::decode(const Row& row) const {
    const auto value = [&](TodoKey key) -> SqlValue {
        const int column = index_[static_cast<std::size_t>(key)];
        return column < 0 ? SqlValue(nullptr) : row.value(column);
    };
    const auto optionalText = [&](TodoKey key) -> std::optional<std::string> {
        SqlValue found = value(key);
        if (std::holds_alternative<std::nullptr_t>(found)) return std::nullopt;
        auto* text = std::get_if<std::string>(&found);
        if (text == nullptr) failTodoColumn(key, "holds no text");
        return std::move(*text);
    };
    const auto optionalTime = [&](TodoKey key) -> std::optional<Timestamp> {
        const SqlValue found = value(key);
        if (std::holds_alternative<std::nullptr_t>(found)) return std::nullopt;
        const auto time = Timestamp::fromColumn(found);
        if (!time) failTodoColumn(key, "holds no time");
        return time;
    };
    const auto time = [&](TodoKey key) {
        const auto found = optionalTime(key);
        if (!found) failTodoColumn(key, "is NULL or not in the row");
        return *found;
    };
    const auto optionalInteger = [&](TodoKey key) -> std::optional<std::int64_t> {
        const SqlValue found = value(key);
        if (std::holds_alternative<std::nullptr_t>(found)) return std::nullopt;
        const auto* number = std::get_if<std::int64_t>(&found);
        if (number == nullptr) failTodoColumn(key, "holds no integer");
        return *number;
    };
    const auto optionalNumber = [&](TodoKey key) -> std::optional<double> {
        const SqlValue found = value(key);
        if (std::holds_alternative<std::nullptr_t>(found)) return std::nullopt;
        if (const auto* real = std::get_if<double>(&found)) return *real;
        if (const auto* number = std::get_if<std::int64_t>(&found)) return static_cast<double>(*number);
        failTodoColumn(key, "holds no number");
    };

    std::optional<std::string> id = optionalText(TodoKey::id);
    if (!id) failTodoColumn(TodoKey::id, "is NULL or not in the row");
    return Todo{.id = std::move(*id),
                .title = optionalText(TodoKey::title),
                .accountEmail = optionalText(TodoKey::accountEmail),
                .threadID = optionalText(TodoKey::threadID),
                .subjectLocal = optionalText(TodoKey::subjectLocal),
                .dueDay = TodoDay::fromColumn(value(TodoKey::dueDay)),
                .dueMinute = optionalInteger(TodoKey::dueMinute),
                .createdAt = time(TodoKey::createdAt),
                .completedAt = optionalTime(TodoKey::completedAt),
                .updatedAt = time(TodoKey::updatedAt),
                .deletedAt = optionalTime(TodoKey::deletedAt),
                .note = optionalText(TodoKey::note),
                .parentID = optionalText(TodoKey::parentID),
                .sortKey = optionalNumber(TodoKey::sortKey)};
}

void to_json(nlohmann::json& json, const Todo& todo) {
    json = nlohmann::json::object();
    json[std::string(todoColumn(TodoKey::id))] = todo.id;
    putTodoField(json, TodoKey::title, todo.title);
    putTodoField(json, TodoKey::accountEmail, todo.accountEmail);
    putTodoField(json, TodoKey::threadID, todo.threadID);
    putTodoField(json, TodoKey::subjectLocal, todo.subjectLocal);
    putTodoField(json, TodoKey::dueDay, todo.dueDay);
    putTodoField(json, TodoKey::dueMinute, todo.dueMinute);
    json[std::string(todoColumn(TodoKey::createdAt))] = todo.createdAt;
    putTodoField(json, TodoKey::completedAt, todo.completedAt);
    json[std::string(todoColumn(TodoKey::updatedAt))] = todo.updatedAt;
    putTodoField(json, TodoKey::deletedAt, todo.deletedAt);
    putTodoField(json, TodoKey::note, todo.note);
    putTodoField(json, TodoKey::parentID, todo.parentID);
    putTodoField(json, TodoKey::sortKey, todo.sortKey);
}

void from_json(const nlohmann::json& json, Todo& todo) {
    todo = Todo{.id = json.at(todoColumn(TodoKey::id)).get<std::string>(),
                .title = todoJSONField<std::string>(json, TodoKey::title),
                .accountEmail = todoJSONField<std::string>(json, TodoKey::accountEmail),
                .threadID = todoJSONField<std::string>(json, TodoKey::threadID),
                .subjectLocal = todoJSONField<std::string>(json, TodoKey::subjectLocal),
                .dueDay = todoJSONField<TodoDay>(json, TodoKey::dueDay),
                .dueMinute = todoJSONField<std::int64_t>(json, TodoKey::dueMinute),
                .createdAt = json.at(todoColumn(TodoKey::createdAt)).get<Timestamp>(),
                .completedAt = todoJSONField<Timestamp>(json, TodoKey::completedAt),
                .updatedAt = json.at(todoColumn(TodoKey::updatedAt)).get<Timestamp>(),
                .deletedAt = todoJSONField<Timestamp>(json, TodoKey::deletedAt),
                .note = todoJSONField<std::string>(json, TodoKey::note),
                .parentID = todoJSONField<std::string>(json, TodoKey::parentID),
                .sortKey = todoJSONField<double>(json, TodoKey::sortKey)};
}

}  // namespace velmo

std::size_t std::hash<velmo::Todo>::operator()(const velmo::Todo& t) const noexcept {
    return velmo::hashFields(t.id, t.title, t.accountEmail, t.threadID, t.subjectLocal, t.dueDay, t.dueMinute,
                             t.createdAt, t.completedAt, t.updatedAt, t.deletedAt, t.note, t.parentID, t.sortKey);
}
