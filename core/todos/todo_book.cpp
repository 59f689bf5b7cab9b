#include "core/todos/todo_book.hpp"

#include <string_view>

#include "core/store/json_column.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/own_addresses.hpp"
#include "core/todos/todo_sender.hpp"
#include "core/todos/todo_step_order.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// Addresses match in any case of any script: lowercased() is the full Unicode lowering, where
// COLLATE NOCASE folds A to Z only.
constexpr std::string_view kTodoBookBase =
    "SELECT todo.*, account.id AS j_account, thread.subject AS j_subject,\n"
    "       thread.participants AS j_participants, thread.is_unread AS j_unread\n"
    "FROM todo\n"
    "LEFT JOIN account ON lowercased(account.email) = lowercased(todo.account_email)\n"
    "LEFT JOIN thread ON thread.account_id = account.id AND thread.id = todo.thread_id";

constexpr std::string_view kTodoBookOpenTail =
    "\nWHERE todo.completed_at IS NULL AND todo.deleted_at IS NULL AND todo.parent_id IS NULL\n"
    "ORDER BY todo.due_day, todo.due_minute, todo.created_at, todo.id";

constexpr std::string_view kTodoBookDoneTail =
    "\nWHERE todo.completed_at IS NOT NULL AND todo.deleted_at IS NULL AND todo.parent_id IS NULL\n"
    "ORDER BY todo.completed_at DESC, todo.id\n"
    "LIMIT ?";

constexpr std::string_view kTodoBookDoneCount =
    "SELECT COUNT(*) FROM todo WHERE completed_at IS NOT NULL AND deleted_at IS NULL AND parent_id IS NULL";

constexpr std::string_view kTodoBookSteps =
    "SELECT * FROM todo WHERE parent_id IS NOT NULL AND deleted_at IS NULL\n"
    "ORDER BY parent_id, sort_key, created_at, id";

const std::string& todoBookQuery(std::string_view tail) {
    static const std::string open = std::string(kTodoBookBase) + std::string(kTodoBookOpenTail);
    static const std::string done = std::string(kTodoBookBase) + std::string(kTodoBookDoneTail);
    return tail == kTodoBookOpenTail ? open : done;
}

// The positions of a book row's columns, found in its first row.
class TodoBookColumns {
public:
    explicit TodoBookColumns(const Row& row)
        : todo_(row),
          account_(row.index("j_account")),
          subject_(row.index("j_subject")),
          participants_(row.index("j_participants")),
          unread_(row.index("j_unread")) {}

    [[nodiscard]] TodoEntry decode(const Row& row, const std::set<std::string>& ownAddresses) const {
        TodoEntry entry{.todo = todo_.decode(row)};
        // No account row, or no thread row, whose is_unread is never NULL.
        if (row.isNull(account_) || row.isNull(unread_)) return entry;
        const std::vector<MailAddress> participants =
            decodeAddressListColumn(row.optionalText(participants_)).value_or(std::vector<MailAddress>{});
        entry.thread = TodoThreadInfo{.accountID = row.text(account_),
                                      .subject = row.optionalText(subject_),
                                      .sender = TodoSender::nameAmongLowerCased(participants, ownAddresses),
                                      .isUnread = row.int64(unread_) != 0};
        return entry;
    }

private:
    TodoColumns todo_;
    int account_, subject_, participants_, unread_;
};

std::vector<TodoEntry> todoBookEntries(Connection& db, std::string_view tail,
                                       std::initializer_list<SqlValue> arguments,
                                       const std::set<std::string>& ownAddresses) {
    std::vector<TodoEntry> entries;
    std::optional<TodoBookColumns> columns;
    forEachRowInOrder(db, todoBookQuery(tail), arguments, [&](const Row& row) {
        if (!columns) columns.emplace(row);
        entries.push_back(columns->decode(row, ownAddresses));
    });
    return entries;
}

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::string TodoEntry::title() const {
    if (hasText(todo.title)) return *todo.title;
    if (thread && hasText(thread->subject)) return *thread->subject;
    if (hasText(todo.subjectLocal)) return *todo.subjectLocal;
    return todo.threadID ? "(no subject)" : "To-do";
}

std::optional<std::string> TodoBook::stepProgress(const std::string& todoID) const {
    const auto found = steps.find(todoID);
    if (found == steps.end() || found->second.empty()) return std::nullopt;
    std::size_t completed = 0;
    for (const Todo& step : found->second) completed += step.completedAt ? 1 : 0;
    return std::to_string(completed) + "/" + std::to_string(found->second.size());
}

TodoBook TodoBook::fetch(Connection& db, std::int64_t doneLimit) {
    TodoBook book;
    book.ownAddresses = SendAsStore::ownAddresses(db);
    book.open = todoBookEntries(db, kTodoBookOpenTail, {}, book.ownAddresses);
    book.done = todoBookEntries(db, kTodoBookDoneTail, {doneLimit}, book.ownAddresses);
    book.doneCount = db.fetchInt64(kTodoBookDoneCount).value_or(0);

    // The rows come by parent, so each step joins the group made last or starts the next one.
    std::optional<TodoColumns> columns;
    auto group = book.steps.end();
    forEachRowInOrder(db, kTodoBookSteps, {}, [&](const Row& row) {
        if (!columns) columns.emplace(row);
        Todo step = columns->decode(row);
        const std::string_view parent = step.parentID ? std::string_view(*step.parentID) : std::string_view();
        if (group == book.steps.end() || group->first != parent) {
            group = book.steps.try_emplace(book.steps.end(), std::string(parent));
        }
        group->second.push_back(std::move(step));
    });
    // The query's order already is the step order but where a key is absent (SQL puts NULL before
    // negative keys, the step order counts it as 0), so most groups need no sorting.
    for (auto& [parent, steps] : book.steps) {
        if (!TodoStepOrder::isSorted(steps)) TodoStepOrder::sort(steps);
    }
    return book;
}

}  // namespace velmo

std::size_t std::hash<velmo::TodoThreadInfo>::operator()(const velmo::TodoThreadInfo& info) const noexcept {
    return velmo::hashFields(info.accountID, info.subject, info.sender, info.isUnread);
}

std::size_t std::hash<velmo::TodoEntry>::operator()(const velmo::TodoEntry& entry) const noexcept {
    return velmo::hashFields(entry.todo, entry.thread);
}

std::size_t std::hash<velmo::TodoBook>::operator()(const velmo::TodoBook& book) const noexcept {
    std::size_t seed = velmo::hashFields(book.open, book.done, book.doneCount);
    velmo::hashCombine(seed, book.ownAddresses.size());
    for (const std::string& address : book.ownAddresses) velmo::hashInto(seed, address);
    velmo::hashInto(seed, book.steps);
    return seed;
}
