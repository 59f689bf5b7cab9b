#include <gtest/gtest.h>

#include <algorithm>

#include "ui/inbox/inbox_model.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"

namespace velmo {
namespace {

struct AppSessionStateTest : AppSessionTest {
    static std::optional<std::string> lineOf(const std::vector<std::string>& lines, std::string_view key) {
        const auto found = std::ranges::find_if(lines, [&](const std::string& line) { return line.starts_with(key); });
        if (found == lines.end()) return std::nullopt;
        return *found;
    }
    static LabelOverview label(std::string account, std::string name, std::optional<Stack> stack,
                               std::optional<std::int64_t> position = std::nullopt) {
        LabelOverview overview;
        overview.accountID = std::move(account);
        overview.labelID = "L-" + name;
        overview.name = std::move(name);
        overview.inboxStack = stack;
        overview.position = position;
        return overview;
    }
};

TEST_F(AppSessionStateTest, APracticeRunWithoutAccountsHasNoDatabaseAndCannotSignIn) {
    LaunchOptions options;
    options.keepsOffUserData = true;
    const auto session = make(options, environment(noStack()));
    const std::vector<std::string> lines = session->stateLines();
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[0], "mailbox: synthetic");
    EXPECT_EQ(lineOf(lines, "account rows: "), "account rows: none");
    EXPECT_EQ(lineOf(lines, "can sign in: "), "can sign in: false");
    EXPECT_EQ(lineOf(lines, "signing in: "), "signing in: false");
    EXPECT_EQ(lineOf(lines, "notifications: "), "notifications: none");
    EXPECT_EQ(lineOf(lines, "settings: "), "settings: closed, tray none, failure none");
    EXPECT_EQ(lines[14], "notifications: none");
    EXPECT_TRUE(lines[15].starts_with("label sort: "));
    EXPECT_EQ(lines[19], "stored spaces: no database");
    EXPECT_EQ(lines.size(), 20u);
}

TEST_F(AppSessionStateTest, AccountRowsCarryTheirSyncStateAndIssue) {
    LaunchOptions options;
    options.keepsOffUserData = true;
    const auto session = make(options, environment(noStack()));
    SidebarSnapshot sidebar;
    sidebar.accounts = {
        AccountSummary{.id = "a", .email = "robin.hale@example.com", .syncState = AccountSyncState::needsReauth,
                       .syncIssue = AccountSyncIssue::rateLimited},
        AccountSummary{.id = "b", .email = "kit@example.org", .syncState = AccountSyncState::initial},
    };
    session->model.get()->sidebar.set(sidebar);
    EXPECT_EQ(lineOf(session->stateLines(), "account rows: "),
              "account rows: robin.hale@example.com needsReauth rateLimited, kit@example.org initial");
}

TEST_F(AppSessionStateTest, FixtureAccountsAddTheirReportLines) {
    LaunchOptions options;
    options.keepsOffUserData = true;
    options.fakeAccount = "two";
    const auto accounts = fakeStack("two");
    const auto session = make(options, environment(accounts));
    const std::vector<std::string> lines = session->stateLines();
    const std::vector<std::string> report = accounts->fake()->reportLines();
    ASSERT_FALSE(report.empty());
    ASSERT_GE(lines.size(), report.size());
    // The fake mailboxes sync on their own threads, so the call counts may grow between the two
    // reads: the mailbox each closing line names is what must match, in the report's order.
    const auto mailboxOf = [](const std::string& line) { return line.substr(0, line.find(": ")); };
    const auto tail = lines.end() - static_cast<std::ptrdiff_t>(report.size());
    for (std::size_t i = 0; i < report.size(); ++i) {
        EXPECT_EQ(mailboxOf(tail[static_cast<std::ptrdiff_t>(i)]), mailboxOf(report[i]));
    }
    EXPECT_EQ(lineOf(lines, "stored spaces: "), "stored spaces: no database");
}

TEST_F(AppSessionStateTest, LabelLinesSortByComposedNameAndListTheManualOrder) {
    LaunchOptions options;
    options.keepsOffUserData = true;
    const auto session = make(options, environment(noStack()));
    const auto& labels = session->gmailLabels();
    ASSERT_TRUE(labels);
    labels->sort.set(LabelSort::manual);
    EXPECT_EQ(session->labelLines()[0], "label sort: manual, order: ");
    // "E" + combining acute composes to "É", which sorts after "Z" by scalar value.
    labels->labels.set(GmailLabelsModel::Labels{
        {"a", {label("a", "Zoo", Stack::fyi, 2), label("a", "E\u0301t\u00e9", std::nullopt)}},
        {"b", {label("b", "Bills", std::nullopt, 1), label("b", "Alerts", Stack::mustSee)}},
    });
    const std::vector<std::string> lines = session->stateLines();
    EXPECT_EQ(lineOf(lines, "label stacks: "), "label stacks: Alerts=mustSee Bills=- Zoo=fyi E\u0301t\u00e9=-");
    EXPECT_EQ(lineOf(lines, "label sort: "), "label sort: manual, order: Bills, Zoo");
    EXPECT_EQ(lineOf(lines, "label tray: "), "label tray: none, problem none");
    EXPECT_EQ(lineOf(lines, "label undo: "), "label undo: none, failures ");
    EXPECT_EQ(lineOf(lines, "label check: "), "label check: ");
}

TEST_F(AppSessionStateTest, StoredSpacesComeFromTheAccountsStoreOrSayItIsUnreadable) {
    const auto accounts = realStack(1, "");
    const auto session = make(LaunchOptions{}, environment(accounts));
    EXPECT_EQ(session->storedSpaceLines(),
              (std::vector<std::string>{"stored spaces: none", "planned spaces: none"}));
    Store store = accounts->mail()->store();
    blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) { db.execute("DROP TABLE planned_space"); }));
    const std::vector<std::string> lines = session->stateLines();
    EXPECT_EQ(lines.back(), "stored spaces: unreadable");
    EXPECT_EQ(lines[0].substr(0, 9), "mailbox: ");
}

}  // namespace
}  // namespace velmo
