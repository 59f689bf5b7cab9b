/*
 * Opens a SQLite database, runs statements on it and keeps prepared ones for reuse, while tracking
 * the tables read and written. The authorizer names tables while a statement is prepared, and the
 * update hook names them as rows change. Names found by execute() during a prepare go into
 * temporary sets first; they join written_, and read_ while a recording is on, just before the
 * statement runs. Callers collect them with takeWrittenTables() and stopRecordingReads(). The
 * handle is opened without SQLite's own mutex, so only one thread may use it at a time.
 */
#include "platform/sqlite/connection.hpp"

#include <sqlite3.h>

#include <cctype>
#include <exception>
#include <new>
#include <string>

#include "platform/sqlite/sqlite_error.hpp"
#include "platform/sqlite/sqlite_setup.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

// Leaves out SQLite's own tables: CREATE TABLE inserts into the schema table, which is not to
// count as a write.
bool isInternalTable(const char* table) { return std::string_view(table).starts_with("sqlite_"); }

// Registered on every connection. It allows everything; it reports which tables a statement
// reads and writes while it is prepared, and its mere presence makes SQLite delete row by row
// on `DELETE FROM t` (no truncate shortcut), so the update hook sees those rows too.
int authorize(void* context, int action, const char* first, const char*, const char*, const char*) {
    auto* connection = static_cast<Connection*>(context);
    if (first == nullptr || isInternalTable(first)) return SQLITE_OK;
    switch (action) {
        case SQLITE_READ:
            connection->noteAuthorizedRead(first);
            break;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            connection->noteAuthorizedWrite(first);
            break;
        default:
            break;
    }
    return SQLITE_OK;
}

void rowChanged(void* context, int, const char*, const char* table, sqlite3_int64) {
    if (table != nullptr && !isInternalTable(table)) static_cast<Connection*>(context)->noteRowChanged(table);
}

// lowercased(x): the full Unicode lower-casing of platform/text, where SQLite's lower() folds A to Z
// only. NULL stays NULL; other values are read as their text, as lower() reads them.
void lowercasedFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // A null text for a value that is not NULL means the conversion ran out of memory. Returning
    // with no result set gives NULL.
    if (text == nullptr) {
        if (sqlite3_value_type(arguments[0]) != SQLITE_NULL) sqlite3_result_error_nomem(context);
        return;
    }
    try {
        const std::string lowered =
            lowercased(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))));
        // SQLITE_TRANSIENT makes SQLite copy the text, as lowered is gone when this block ends.
        sqlite3_result_text64(context, lowered.data(), lowered.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception&) {
        // Nothing may leave a callback of SQLite's by an exception; the statement fails instead.
        sqlite3_result_error(context, "lowercased() failed", -1);
    }
}

// True when only whitespace is left of a multi-statement text.
bool isBlank(std::string_view sql) {
    for (char c : sql) {
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

Connection::Connection(const std::string& path, Mode mode) : path_(path), mode_(mode) {
    (void)setUpSqliteOnce();
    const int flags = SQLITE_OPEN_NOMUTEX |
                      (mode == Mode::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(path.c_str(), &handle_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle, which carries the message and has to be
        // closed; it is null when there was no memory for it.
        std::string message = handle_ ? sqlite3_errmsg(handle_) : sqlite3_errstr(rc);
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
        throw SqliteError(rc, message + " (" + path + ")");
    }
    sqlite3_extended_result_codes(handle_, 1);
    // SQLite keeps `this` for its callbacks, so the object has to stay at its address while the
    // handle is open.
    sqlite3_set_authorizer(handle_, &authorize, this);
    sqlite3_update_hook(handle_, &rowChanged, this);
    try {
        const int registered =
            sqlite3_create_function_v2(handle_, "lowercased", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, &lowercasedFunction, nullptr, nullptr, nullptr);
        if (registered != SQLITE_OK) throw SqliteError(registered, sqlite3_errmsg(handle_));
        // This setting belongs to the connection, not to the database file, so each open makes it
        // anew.
        execute("PRAGMA foreign_keys = ON");
    } catch (...) {
        // The destructor does not run for a constructor that throws, so its cleanup is repeated
        // here.
        cache_.clear();
        sqlite3_close_v2(handle_);
        throw;
    }
}

Connection::~Connection() {
    // Prepared statements belong to the handle, so they go before it closes.
    cache_.clear();
    sqlite3_close_v2(handle_);
}

// Runs the statements of a text in turn and discards their rows. For "CREATE TABLE t(x); INSERT
// INTO t VALUES(1);" the first prepare stops after the first semicolon, and its tail is where the
// second starts. Each is prepared only after the one before has run, so the INSERT finds its
// table. A failure throws without undoing the statements before it.
void Connection::execute(std::string_view sql) {
    const char* cursor = sql.data();
    const char* end = sql.data() + sql.size();
    while (cursor < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        std::set<std::string> reads, writes;
        preparingReads_ = &reads;
        preparingWrites_ = &writes;
        const int rc = sqlite3_prepare_v2(handle_, cursor, static_cast<int>(end - cursor), &raw, &tail);
        // Cleared before anything can throw, since the sets are locals of this pass.
        preparingReads_ = preparingWrites_ = nullptr;
        const std::string_view piece(cursor, static_cast<std::size_t>((tail ? tail : end) - cursor));
        if (rc != SQLITE_OK) {
            throw SqliteError(sqlite3_extended_errcode(handle_), sqlite3_errmsg(handle_), std::string(piece));
        }
        cursor = tail ? tail : end;
        if (raw == nullptr) continue;  // a comment or whitespace
        // Noted before stepping: a statement that then fails, or changes no row, still counts its
        // tables as written.
        written_.insert(writes.begin(), writes.end());
        if (read_) read_->insert(reads.begin(), reads.end());
        int step;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        }
        if (step != SQLITE_DONE) {
            // Code and message are taken before sqlite3_finalize, since later calls may replace
            // them.
            const int code = sqlite3_extended_errcode(handle_);
            std::string message = sqlite3_errmsg(handle_);
            sqlite3_finalize(raw);
            throw SqliteError(code, std::move(message), std::string(piece));
        }
        sqlite3_finalize(raw);
        if (isBlank(std::string_view(cursor, static_cast<std::size_t>(end - cursor)))) break;
    }
}

void Connection::execute(std::string_view sql, const SqlArguments& arguments) {
    forEachRow(sql, arguments, [](const Row&) {});
}

void Connection::forEachRow(std::string_view sql, const SqlArguments& arguments,
                            const std::function<void(const Row&)>& onRow) {
    // The statement is shared by its text, so onRow must not run the same SQL through here: that
    // would rebind and reset the one being stepped.
    Statement& statement = cachedStatement(sql);
    statement.bind(arguments);
    noteExecution(statement);
    struct ResetOnExit {
        Statement& statement;
        // Runs also when onRow throws, so the cached statement is not left halfway through its
        // rows.
        ~ResetOnExit() { statement.reset(); }
    } resetOnExit{statement};
    while (statement.step()) onRow(statement.row());
}

std::optional<std::int64_t> Connection::fetchInt64(std::string_view sql, const SqlArguments& arguments) {
    // Folds two optionals into one: no row and a NULL in the first column both give an empty
    // result.
    auto value = fetchOne(sql, arguments, [](const Row& row) { return row.optionalInt64(0); });
    return value ? *value : std::nullopt;
}

std::optional<std::string> Connection::fetchText(std::string_view sql, const SqlArguments& arguments) {
    auto value = fetchOne(sql, arguments, [](const Row& row) { return row.optionalText(0); });
    return value ? *value : std::nullopt;
}

Statement& Connection::cachedStatement(std::string_view sql) {
    auto found = cache_.find(sql);
    if (found != cache_.end()) return *found->second;
    // Built before it enters the cache, so SQL that fails to prepare leaves no entry. The map
    // holds pointers, so a returned reference survives later insertions.
    auto statement = std::make_unique<Statement>(*this, sql);
    return *cache_.emplace(std::string(sql), std::move(statement)).first->second;
}

Statement& Connection::cachedStatement(std::string_view sql, std::size_t copy) {
    if (copy == 0) return cachedStatement(sql);
    // SQLite reads a text only up to a NUL, so no SQL text is a key with one in it.
    std::string key(sql);
    // Copy 2 of "SELECT 1" gets the key "SELECT 1", a NUL and "2", a statement of its own that can
    // be stepped beside copy 0.
    key += '\0';
    key += std::to_string(copy);
    auto found = cache_.find(key);
    if (found != cache_.end()) return *found->second;
    auto statement = std::make_unique<Statement>(*this, sql);
    return *cache_.emplace(std::move(key), std::move(statement)).first->second;
}

std::int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(handle_); }
int Connection::changes() const { return sqlite3_changes(handle_); }
bool Connection::inTransaction() const { return sqlite3_get_autocommit(handle_) == 0; }

std::set<std::string> Connection::takeWrittenTables() { return std::exchange(written_, {}); }
void Connection::clearWrittenTables() { written_.clear(); }
// Starting again drops what an unfinished recording had gathered.
void Connection::startRecordingReads() { read_.emplace(); }

std::set<std::string> Connection::stopRecordingReads() {
    auto tables = read_ ? std::move(*read_) : std::set<std::string>();
    // A moved-from set would still count as a recording; reset() is what ends it.
    read_.reset();
    return tables;
}

// A cached statement is not prepared anew for each run, so its stored table lists are added here
// instead.
void Connection::noteExecution(const Statement& statement) {
    written_.insert(statement.tablesWritten().begin(), statement.tablesWritten().end());
    if (read_) read_->insert(statement.tablesRead().begin(), statement.tablesRead().end());
}

void Connection::noteAuthorizedRead(const char* table) {
    // SQLite may prepare a statement again while stepping it; with no set installed, what the
    // authorizer reports then is dropped.
    if (preparingReads_) preparingReads_->insert(table);
}

void Connection::noteAuthorizedWrite(const char* table) {
    if (preparingWrites_) preparingWrites_->insert(table);
}

// A set, so a thousand changed rows of one table leave one name.
void Connection::noteRowChanged(const char* table) { written_.insert(table); }

}  // namespace velmo
