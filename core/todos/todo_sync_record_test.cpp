/*
 * Checks the conversions between a stored to-do, the record that devices exchange and the record's
 * JSON text. The first tests start from one to-do with all its fields set, so a field lost on the
 * way shows up as a failed comparison. The last test sends the JSON texts through a Python child
 * process and compares its output line by line; without an interpreter it fails rather than being
 * skipped.
 */
#include "core/todos/todo_sync_record.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "core/todos/todo.hpp"
#include "platform/process/python_tool.hpp"

namespace velmo {
namespace {

// No field is left empty and the four stamps all differ, so a dropped field or two swapped stamps
// cannot go unnoticed.
Todo fullTodo() {
    return Todo{.id = "t1", .title = "Call Ann", .accountEmail = "ann@example.com", .threadID = "th1",
                .subjectLocal = "Budget", .dueDay = TodoDay{2026, 3, 5}, .dueMinute = 870,
                .createdAt = Timestamp{1000}, .completedAt = Timestamp{3000}, .updatedAt = Timestamp{4000},
                .deletedAt = Timestamp{5000}, .note = "Ask about Q3", .parentID = "p1", .sortKey = 1.5};
}

TEST(TodoSyncRecord, CarriesEveryFieldButTheLocalSubject) {
    const auto record = TodoSyncRecord::from(fullTodo());
    EXPECT_EQ(record, (TodoSyncRecord{.id = "t1", .title = "Call Ann", .accountEmail = "ann@example.com",
                                      .threadID = "th1", .dueDay = "2026-03-05", .dueMinute = 870, .createdAt = 1000,
                                      .completedAt = 3000, .updatedAt = 4000, .deletedAt = 5000,
                                      .note = "Ask about Q3", .parentID = "p1", .sortKey = 1.5}));
    EXPECT_EQ(record.todo("Budget"), fullTodo());
    EXPECT_EQ(record.todo(std::nullopt).subjectLocal, std::nullopt);
}

TEST(TodoSyncRecord, ReadsBackTheDueTimeAndAddressAsTheStoreKeepsThem) {
    const struct {
        const char* name;
        std::optional<std::string> day;
        std::optional<std::int64_t> minute;
        std::optional<TodoDay> expectedDay;
        std::optional<std::int64_t> expectedMinute;
    } cases[] = {
        {"a day and a minute", "2026-03-05", 870, TodoDay{2026, 3, 5}, 870},
        {"no valid day drops the minute", "2026-13-01", 870, std::nullopt, std::nullopt},
        {"a minute without a day is dropped", std::nullopt, 870, std::nullopt, std::nullopt},
        {"past the day is held at its last minute", "2026-03-05", 2000, TodoDay{2026, 3, 5}, 1439},
        {"before the day is held at midnight", "2026-03-05", -5, TodoDay{2026, 3, 5}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto todo =
            TodoSyncRecord{.id = "t1", .dueDay = c.day, .dueMinute = c.minute, .createdAt = 1, .updatedAt = 2}.todo(
                std::nullopt);
        EXPECT_EQ(todo.dueDay, c.expectedDay);
        EXPECT_EQ(todo.dueMinute, c.expectedMinute);
    }
    Todo withoutDay = fullTodo();
    withoutDay.dueDay = std::nullopt;
    EXPECT_EQ(TodoSyncRecord::from(withoutDay).dueMinute, 870);  // sent as stored
    const auto upper = TodoSyncRecord{.id = "t1", .accountEmail = "Ann@Example.COM", .createdAt = 1, .updatedAt = 2};
    EXPECT_EQ(upper.todo(std::nullopt).accountEmail, "ann@example.com");
}

TEST(TodoSyncRecord, DecodesWhatItEncodesAndNeedsItsThreeRequiredKeys) {
    const auto record = TodoSyncRecord::from(fullTodo());
    EXPECT_EQ(nlohmann::json::parse(record.jsonText()).get<TodoSyncRecord>(), record);
    // A null title reads the same as a missing one, the integer 3 becomes the double 3.0, and the
    // unknown key is skipped, so a record with extra fields can still be read.
    const auto sparse = nlohmann::json::parse(R"({"id":"t2","createdAt":1,"updatedAt":2,"title":null,
        "sortKey":3,"futureField":[1,2]})")
                            .get<TodoSyncRecord>();
    EXPECT_EQ(sparse, (TodoSyncRecord{.id = "t2", .createdAt = 1, .updatedAt = 2, .sortKey = 3.0}));
    // Each text is valid JSON but breaks one rule: a required key missing, a required key null, a
    // string where a number belongs, or an array instead of an object. The library's base
    // exception is expected because a missing key and a wrong type throw different classes derived
    // from it.
    for (const char* text : {R"({"createdAt":1,"updatedAt":2})", R"({"id":"t","updatedAt":2})",
                             R"({"id":"t","createdAt":1})", R"({"id":"t","createdAt":null,"updatedAt":2})",
                             R"({"id":"t","createdAt":1,"updatedAt":2,"dueMinute":"870"})", R"([1])"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)nlohmann::json::parse(text).get<TodoSyncRecord>(), nlohmann::json::exception);
    }
}

// The tie-break of the merge rule compares these texts, so every device must write the same one:
// Python's canonical form (sorted keys, no spaces, shortest round-trip numbers) is the reference.
TEST(TodoSyncRecord, ItsJSONTextIsTheCanonicalFormPythonWrites) {
    std::vector<TodoSyncRecord> records;
    // Numbers that writers tend to print differently: 0.1 has no exact binary form, 1e21 calls for
    // an exponent, and -0.0 must keep its sign.
    for (const double key : {0.1, 1.5, 1e21, -0.0, 123456789.125}) {
        records.push_back(TodoSyncRecord{.id = "k", .createdAt = 1, .updatedAt = 2, .sortKey = key});
    }
    // The smallest 64-bit value is written as a subtraction because its digits without the minus
    // sign do not fit a long long.
    records.push_back(TodoSyncRecord{.id = "ü-€-😀", .title = "Café \"quoted\" \\ back/slash", .createdAt = 1,
                                     .updatedAt = -9223372036854775807LL - 1});
    // The zero byte is appended as a single character: inside the literal it would end the string
    // early.
    records.push_back(TodoSyncRecord{.id = "c", .createdAt = 9223372036854775807LL, .updatedAt = 0,
                                     .note = std::string("tab\tnl\ncr\r bell\x07 nul") + '\0' + " del\x7f"});
    std::ostringstream input;
    // One record per line is enough of a frame, because a line feed inside a note is escaped in
    // the JSON text.
    for (const auto& record : records) input << record.jsonText() << '\n';
    const auto python = pythonProgram();
    ASSERT_TRUE(python.has_value()) << "python3 is not installed (scripts/setup installs it)";
    const auto result = runTool(*python,
                                {"-c", "import json, sys\n"
                                       "for line in sys.stdin:\n"
                                       "    print(json.dumps(json.loads(line), sort_keys=True, separators=(',', ':'),"
                                       " ensure_ascii=False))\n"},
                                input.str());
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    std::istringstream lines(result.output);
    for (const auto& record : records) {
        std::string expected;
        // Output lines are matched to records by position; the assertion stops the test if Python
        // printed fewer lines than it was given.
        ASSERT_TRUE(std::getline(lines, expected));
        EXPECT_EQ(record.jsonText(), expected);
    }
}

}  // namespace
}  // namespace velmo
