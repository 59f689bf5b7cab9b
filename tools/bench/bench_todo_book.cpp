// What one read of the to-do book costs, as every mail sync write to `thread` reads it again: a
// file store with 2,000 open to-dos (every second one linked to a stored thread with two
// participants), 250 done ones and 5,000 steps, read whole through the store as the observation
// does (the done list at its limit of 200). Printed: the median and the 95th percentile of 60
// reads, as the caller waits for them and in the reading thread's CPU time, which other programs
// on a shared machine do not lengthen (the aim is a median under 15 ms), beside a reference
// measured in the same run: every row of `todo` and `thread` stepped on the same reader without
// decoding, what SQLite alone costs.
// Run by hand from the build folder: ./bench_todo_book
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/store/store.hpp"
#include "core/todos/todo_store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/process_times.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_todo_book {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOpen = 2'000;
constexpr int kDone = 250;
constexpr int kSteps = 5'000;
constexpr int kReads = 60;

constexpr std::string_view kInsertThread = R"sql(
INSERT INTO thread (account_id, id, subject, participants, last_date, message_count, is_unread, in_inbox, stack,
                    has_attachment)
VALUES ('a1', :id, :subject, :participants, 1, 3, :unread, 1, 'fyi', 0)
)sql";

// The reference: every row of the two tables the book joins, stepped without decoding.
constexpr std::string_view kRawTodos = "SELECT * FROM todo";
constexpr std::string_view kRawThreads = "SELECT * FROM thread";

void populate(Connection& db) {
    db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
    std::vector<Todo> todos;
    for (int i = 0; i < kOpen; ++i) {
        const std::string id = "todo-" + std::to_string(i);
        std::optional<TodoThreadLink> link;
        std::optional<std::string> title = "Call about item " + std::to_string(i);
        if (i % 2 == 0) {
            const std::string threadID = "thread-" + std::to_string(i);
            db.execute(kInsertThread,
                       {{":id", threadID},
                        {":subject", "Re: the order " + std::to_string(i)},
                        {":participants", R"([{"email":"ann@example.com","name":"Ann"},{"email":"bob)" +
                                              std::to_string(i) + R"(@example.com","name":"Bob Stone"}])"},
                        {":unread", i % 3 == 0}});
            link = TodoThreadLink{"Ann@Example.com", threadID};
            title.reset();
        }
        const std::optional<TodoDay> day =
            i % 4 == 0 ? std::nullopt : std::optional<TodoDay>(TodoDay{2026, 3, 1 + i % 28});
        todos.push_back(Todo::make(id, title, link, "Re: the order " + std::to_string(i),
                                   TodoWhen::make(day, i % 3 == 0 ? std::optional<std::int64_t>(540 + i % 600) : std::nullopt),
                                   Timestamp{1'000 + i}));
    }
    for (int i = 0; i < kDone; ++i) {
        todos.push_back(Todo::make("done-" + std::to_string(i), "Done " + std::to_string(i), std::nullopt, std::nullopt,
                                   TodoWhen::none(), Timestamp{i})
                            .completed(Timestamp{10'000 + i}));
    }
    for (int i = 0; i < kSteps; ++i) {
        const Todo& parent = todos[static_cast<std::size_t>(i % kOpen)];
        Todo step = Todo::step("step-" + std::to_string(i), "Step " + std::to_string(i), parent, 1 + i / kOpen,
                               Timestamp{20'000 + i});
        todos.push_back(i % 5 == 0 ? step.completed(Timestamp{30'000 + i}) : step);
    }
    saveTodos(todos, db);
}

std::int64_t stepAll(Connection& db) {
    std::int64_t rows = 0;
    for (const std::string_view sql : {kRawTodos, kRawThreads}) {
        db.forEachRow(sql, {}, [&rows](const Row&) { ++rows; });
    }
    return rows;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Each read's wall time as the caller waits, and the CPU time of the thread that ran it.
struct Timings {
    std::vector<double> wall, cpu;

    template <class Work>
    auto measure(Store& store, Work work) {
        double cpuMilliseconds = 0;
        const auto start = Clock::now();
        auto result = blockOn(AsyncRuntime::shared().workers(), store.read([&](Connection& db) {
            const std::uint64_t before = threadCPUTimeNanoseconds();
            auto value = work(db);
            cpuMilliseconds = static_cast<double>(threadCPUTimeNanoseconds() - before) / 1e6;
            return value;
        }));
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpu.push_back(cpuMilliseconds);
        return result;
    }
    void print(const char* what) const {
        std::printf("  %s: median %.2f ms, 95th percentile %.2f ms; in CPU time %.2f ms and %.2f ms\n", what,
                    percentile(wall, 0.5), percentile(wall, 0.95), percentile(cpu, 0.5), percentile(cpu, 0.95));
    }
};

}  // namespace

int benchMain(int, char**) {
    TemporaryDirectory directory;
    Store store(directory.file("mail.sqlite").string());
    const auto& workers = AsyncRuntime::shared().workers();
    blockOn(workers, store.write([](Connection& db) { populate(db); }));

    Timings book, raw;
    std::size_t shown = 0;
    std::int64_t rows = 0;
    for (int read = 0; read < kReads; ++read) {
        // The book is released after the timing, as the observation releases the one before later.
        const TodoBook fetched =
            book.measure(store, [](Connection& db) { return TodoBook::fetch(db, TodoBook::doneLimit); });
        shown = fetched.open.size() + fetched.done.size();
        rows = raw.measure(store, [](Connection& db) { return stepAll(db); });
    }
    std::printf("to-do book of %d open (half linked), %d done and %d steps: %zu entries shown, %lld rows stepped\n",
                kOpen, kDone, kSteps, shown, static_cast<long long>(rows));
    book.print("book read (aim: median under 15 ms)");
    raw.print("every row of todo and thread stepped without decoding");
    return 0;
}

const BenchRegistration kRegistration{"bench_todo_book", benchMain};

}  // namespace velmo::bench_todo_book
