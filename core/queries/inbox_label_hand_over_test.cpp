#include "core/queries/inbox_label_hand_over.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The hand-over's statement as the system defines it, run by Debian's sqlite3 beside our read.
constexpr const char* kHandOverStatementAsDefined =
    "SELECT label.name, inbox_label.stack FROM inbox_label\n"
    "JOIN label ON label.account_id = inbox_label.account_id AND label.id = inbox_label.label_id\n"
    "WHERE inbox_label.account_id = ?";

// A migrated store file: account a1 with inbox labels Work (fyi) and Bills (mustSee), two labels
// named Same with different stacks, Odd with a stack text that names no stack, an inbox row
// whose label is gone; account a2 with an inbox label of its own.
class InboxLabelHandOverStore : public ::testing::Test {
protected:
    void SetUp() override {
        write([](Connection& db) {
            db.execute(
                "INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle'), "
                "('a2', 'bob@example.com', 'idle'), ('a3', 'cat@example.com', 'idle')");
            db.execute(
                "INSERT INTO label (account_id, id, name, type) VALUES ('a1', 'L_Work', 'Work', 'user'), "
                "('a1', 'L_Bills', 'Bills', 'user'), ('a1', 'L_Same2', 'Same', 'user'), "
                "('a1', 'L_Same1', 'Same', 'user'), ('a1', 'L_Odd', 'Odd', 'user'), "
                "('a2', 'L_Work', 'Elsewhere', 'user')");
            db.execute(
                "INSERT INTO inbox_label (account_id, label_id, stack) VALUES ('a1', 'L_Work', 'fyi'), "
                "('a1', 'L_Bills', 'mustSee'), ('a1', 'L_Same2', 'low'), ('a1', 'L_Same1', 'mustSee'), "
                "('a1', 'L_Odd', 'urgent'), ('a1', 'L_Gone', 'fyi'), ('a2', 'L_Work', 'low')");
        });
    }
    void write(const std::function<void(Connection&)>& work) {
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork(work));
    }
    std::optional<InboxLabelHandOver> handOver(const std::string& accountID) {
        return blockOn(AsyncRuntime::shared().workers(), inboxLabelHandOver(store, accountID));
    }

    TemporaryDirectory directory;
    std::string path = directory.file("mail.sqlite").string();
    Store store{path};
};

TEST_F(InboxLabelHandOverStore, GivesTheAddressAndOnePairPerNameByName) {
    const std::optional<InboxLabelHandOver> a1 = handOver("a1");
    ASSERT_TRUE(a1.has_value());
    EXPECT_EQ(a1->email, "ann@example.com");
    std::vector<std::string> names;
    for (const auto& [name, stack] : a1->labels) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Bills", "Same", "Work"}));
    EXPECT_EQ(a1->labels.front(), (std::pair<std::string, Stack>{"Bills", Stack::mustSee}));
    EXPECT_EQ(a1->labels.back(), (std::pair<std::string, Stack>{"Work", Stack::fyi}));

    EXPECT_EQ(handOver("a2"), (InboxLabelHandOver{.email = "bob@example.com", .labels = {{"Elsewhere", Stack::low}}}));
    EXPECT_EQ(handOver("a3"), (InboxLabelHandOver{.email = "cat@example.com", .labels = {}}));
    EXPECT_EQ(handOver("nobody"), std::nullopt);
}

TEST_F(InboxLabelHandOverStore, ReadsWhatTheDefinedStatementGivesInSqlite) {
    const std::string script = ".parameter set ?1 'a1'\n" + std::string(kHandOverStatementAsDefined) + ";\n";
    const ToolResult result = runTool("sqlite3", {"-batch", "-readonly", "-json", path}, script);
    ASSERT_EQ(result.exitStatus, 0) << "sqlite3 (Debian's sqlite3 package) did not run";
    const nlohmann::json rows = nlohmann::json::parse(result.output);
    // Five rows: the inbox row of the gone label joins nothing.
    ASSERT_EQ(rows.size(), 5U) << result.output;

    // Each name's first row, kept when its text names a stack, in byte order of the names.
    std::map<std::string, std::string> firstByName;
    for (const nlohmann::json& row : rows) {
        firstByName.try_emplace(row.at("name").get<std::string>(), row.at("stack").get<std::string>());
    }
    std::vector<std::pair<std::string, Stack>> expected;
    for (const auto& [name, text] : firstByName) {
        if (const std::optional<Stack> stack = fromRaw<Stack>(text)) expected.emplace_back(name, *stack);
    }
    EXPECT_EQ(handOver("a1")->labels, expected);
}

}  // namespace
}  // namespace velmo
