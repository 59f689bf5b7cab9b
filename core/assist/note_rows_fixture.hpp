#pragma once
// Test fixture: a mail database in a real SQLite file with two accounts, and the note rows read
// back as stored. Include only from tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/assist/writing_note.hpp"
#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

// One stored row of a notes table, as its columns hold it.
struct StoredNoteRow {
    std::string body;
    std::int64_t updatedAt = 0;
    std::optional<std::string> tags;
    std::optional<std::string> tone;
    bool operator==(const StoredNoteRow&) const = default;
};

inline void PrintTo(const StoredNoteRow& row, std::ostream* out) {
    *out << "{body \"" << row.body << "\", at " << row.updatedAt << ", tags " << row.tags.value_or("NULL")
         << ", tone " << row.tone.value_or("NULL") << "}";
}

inline void PrintTo(const WritingNote& note, std::ostream* out) {
    *out << "{brief \"" << note.brief << "\", tags";
    for (const std::string& tag : note.tags) *out << " \"" << tag << "\"";
    *out << ", tone " << (note.tone ? rawValue(*note.tone) : "none") << ", at "
         << (note.updatedAt ? std::to_string(note.updatedAt->milliseconds) : "none") << "}";
}

class NoteRowsTest : public ::testing::Test {
protected:
    NoteRowsTest() {
        for (const char* id : {"a1", "a2"}) {
            execute("INSERT INTO account (id, email, sync_state) VALUES (:id, :id || '@example.com', 'idle')",
                    {{":id", std::string(id)}});
        }
    }

    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }
    void run(asio::awaitable<void> work) { blockOn(AsyncRuntime::shared().workers(), std::move(work)); }

    void execute(std::string sql, SqlArguments arguments = {}) {
        // Without arguments a text may hold several statements.
        auto work = [&sql, &arguments](Connection& db) {
            if (arguments.empty()) db.execute(sql);
            else db.execute(sql, arguments);
        };
        run(store.write(work));
    }

    // The row of `table` where `where` holds, or none.
    std::optional<StoredNoteRow> row(std::string_view table, std::string_view where) {
        const std::string sql =
            "SELECT body, updated_at, tags, tone FROM " + std::string(table) + " WHERE " + std::string(where);
        return store.readSync([&sql](Connection& db) {
            return db.fetchOne(sql, {}, [](const Row& found) {
                return StoredNoteRow{found.text(0), found.int64(1), found.optionalText(2), found.optionalText(3)};
            });
        });
    }
    std::optional<StoredNoteRow> threadRow(std::string_view accountID = "a1", std::string_view threadID = "t1") {
        return row("assist_thread_memory",
                   "account_id = '" + std::string(accountID) + "' AND thread_id = '" + std::string(threadID) + "'");
    }
    std::optional<StoredNoteRow> accountRow(std::string_view accountID = "a1") {
        return row("assist_workspace_memory", "account_id = '" + std::string(accountID) + "'");
    }
    std::optional<StoredNoteRow> spaceRow(std::string_view spaceID = "s1") {
        return row("assist_space_memory", "space_id = '" + std::string(spaceID) + "'");
    }

    // A wall clock that moves one second at every reading, starting at 1,000 s.
    [[nodiscard]] Clock steppingClock() {
        return [seconds = std::make_shared<std::atomic<std::int64_t>>(1'000)] {
            return WallTime(std::chrono::seconds(seconds->fetch_add(1)));
        };
    }
    // The stamp of the clock's nth reading, from 0.
    static std::int64_t stamp(int reading) { return (1'000 + reading) * 1'000; }

    TemporaryDirectory folder;
    Store store{(folder.path() / "mail.sqlite").string()};
};

}  // namespace velmo
