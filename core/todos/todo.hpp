#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "core/store/record_row.hpp"
#include "core/store/timestamp.hpp"
#include "core/todos/todo_day.hpp"
#include "core/todos/todo_thread_link.hpp"
#include "core/todos/todo_when.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Row;

// One to-do or one step of a to-do: a row of `todo`. Open while neither `completedAt` nor
// `deletedAt` is set; a deletion is a copy with `deletedAt` that stays as a tombstone, so that
// it can be synced. Every change is a changed copy whose `updatedAt` follows the stamp rule
// (`nextStamp`); nothing here writes the store.
struct Todo {
    std::string id{};
    // Absent on a linked to-do that shows its thread's subject instead.
    std::optional<std::string> title{};
    std::optional<std::string> accountEmail{};
    std::optional<std::string> threadID{};
    // The thread's subject when the to-do was made, its name while the thread is not stored here.
    std::optional<std::string> subjectLocal{};
    std::optional<TodoDay> dueDay{};
    std::optional<std::int64_t> dueMinute{};
    Timestamp createdAt{};
    std::optional<Timestamp> completedAt{};
    Timestamp updatedAt{};
    std::optional<Timestamp> deletedAt{};
    std::optional<std::string> note{};
    // On steps only: the top-level to-do the step belongs to.
    std::optional<std::string> parentID{};
    // A step's position among its parent's steps.
    std::optional<double> sortKey{};

    static constexpr std::string_view tableName = "todo";
    enum class CodingKeys {
        id, title, accountEmail, threadID, subjectLocal, dueDay, dueMinute, createdAt, completedAt,
        updatedAt, deletedAt, note, parentID, sortKey
    };
    static constexpr std::array primaryKey{CodingKeys::id};

    // A new top-level to-do: the title trimmed of white space and line breaks (none when that
    // leaves nothing), the link's address and thread id as given, stamped `now`.
    [[nodiscard]] static Todo make(std::string id, const std::optional<std::string>& title,
                                   const std::optional<TodoThreadLink>& link, std::optional<std::string> subject,
                                   const TodoWhen& when, Timestamp now);
    // A new step under `under`, or under its parent when `under` is itself a step, so steps never
    // nest; no link, subject, due time or note of its own.
    [[nodiscard]] static Todo step(std::string id, const std::optional<std::string>& title, const Todo& under,
                                   double sortKey, Timestamp now);

    // The stamp of a change made at `now` to a version stamped `previous`: the later of `now` and
    // `previous` + 1, so versions of one to-do are strictly ordered even when the clock stands
    // still or runs behind another computer's. At the largest stamp, which another computer's
    // record may carry, it stays there rather than overflow.
    [[nodiscard]] static Timestamp nextStamp(Timestamp previous, Timestamp now) noexcept;

    [[nodiscard]] bool isOpen() const noexcept { return !completedAt && !deletedAt; }
    [[nodiscard]] bool isDeleted() const noexcept { return deletedAt.has_value(); }
    [[nodiscard]] bool isStep() const noexcept { return parentID.has_value(); }
    // With both an address and a thread id: the link, its address lower-cased.
    [[nodiscard]] std::optional<TodoThreadLink> link() const;
    // The due fields as a due time: a stored minute counts only with a day, held within 0 to 1439.
    [[nodiscard]] TodoWhen when() const noexcept;
    // Copies the day and minute as they are; the stamp stays.
    void setWhen(const TodoWhen& when) noexcept;

    // Changed copies under the stamp rule; every field not named stays.
    [[nodiscard]] Todo completed(Timestamp now) const;
    [[nodiscard]] Todo reopened(Timestamp now) const;
    [[nodiscard]] Todo rescheduled(const TodoWhen& when, Timestamp now) const;
    // Trimmed; no title when nothing is left, or when a linked to-do is given exactly its own
    // subject back, so that it follows the subject again.
    [[nodiscard]] Todo retitled(const std::optional<std::string>& title, Timestamp now) const;
    // Kept as typed; a note of nothing but white space and line breaks is no note.
    [[nodiscard]] Todo withNote(const std::optional<std::string>& note, Timestamp now) const;
    [[nodiscard]] Todo withSortKey(double sortKey, Timestamp now) const;
    [[nodiscard]] Todo deleted(Timestamp now) const;
    // Called on an earlier version with the current one: this version field for field, stamped
    // after `current`, so undo wins over the change it undoes.
    [[nodiscard]] Todo restored(const Todo& current, Timestamp now) const;

    [[nodiscard]] RecordRow toRow() const;
    // Throws RecordDecodingError for a row that breaks the reading rule; a `due_day` that is no
    // day reads as none.
    [[nodiscard]] static Todo fromRow(const Row& row);

    bool operator==(const Todo&) const = default;
};

// The positions of a row's to-do columns, found once per query so that long reads do not look
// each column up by name again in every row.
class TodoColumns {
public:
    explicit TodoColumns(const Row& row);
    [[nodiscard]] Todo decode(const Row& row) const;

private:
    std::array<int, 14> index_{};
};

template <>
struct RawNames<Todo::CodingKeys> {
    using K = Todo::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::id, "id"},
        {K::title, "title"},
        {K::accountEmail, "account_email"},
        {K::threadID, "thread_id"},
        {K::subjectLocal, "subject_local"},
        {K::dueDay, "due_day"},
        {K::dueMinute, "due_minute"},
        {K::createdAt, "created_at"},
        {K::completedAt, "completed_at"},
        {K::updatedAt, "updated_at"},
        {K::deletedAt, "deleted_at"},
        {K::note, "note"},
        {K::parentID, "parent_id"},
        {K::sortKey, "sort_key"},
    };
};

// Keyed by the column names; absent optionals left out, the due day as its text. Reading needs
// "id", "created_at" and "updated_at"; a null counts as absent.
void to_json(nlohmann::json& json, const Todo& todo);
void from_json(const nlohmann::json& json, Todo& todo);

}  // namespace velmo

template <>
struct std::hash<velmo::Todo> {
    std::size_t operator()(const velmo::Todo& todo) const noexcept;
};
