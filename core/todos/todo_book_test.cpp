/*
 * Pins the naming rules for to-do entries and thread participants, and the step counts of a book.
 * The first two tests run tables of named cases, and the third fills a book by hand. The inputs
 * are built in memory, so no database is read and the book's fetch is not exercised here.
 */
#include "core/todos/todo_book.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/todos/todo_sender.hpp"

namespace velmo {
namespace {

TEST(TodoEntry, IsNamedByItsTitleThenTheThreadThenItsOwnSubject) {
    // The subject passed for the thread counts only together with `hasThread`; without it the
    // entry has no thread at all, which differs from a thread whose subject is empty.
    const auto entry = [](std::optional<std::string> title, std::optional<std::string> threadID,
                          std::optional<std::string> subjectLocal, std::optional<std::string> threadSubject,
                          bool hasThread) {
        TodoEntry made{.todo = Todo{.id = "t", .title = std::move(title), .threadID = std::move(threadID),
                                    .subjectLocal = std::move(subjectLocal)}};
        if (hasThread) made.thread = TodoThreadInfo{.accountID = "a1", .subject = std::move(threadSubject)};
        return made;
    };
    const struct {
        const char* name;
        TodoEntry entry;
        const char* expected;
    } cases[] = {
        {"its own title", entry("Pay", "th", "Invoice", "Re: Invoice", true), "Pay"},
        {"the thread's subject", entry(std::nullopt, "th", "Invoice", "Re: Invoice", true), "Re: Invoice"},
        {"an empty title counts as none", entry("", "th", "Invoice", "Re: Invoice", true), "Re: Invoice"},
        {"a title of spaces is kept", entry(" ", "th", "Invoice", "Re: Invoice", true), " "},
        {"the kept subject without the thread", entry(std::nullopt, "th", "Invoice", std::nullopt, false), "Invoice"},
        {"the kept subject under an empty thread subject", entry(std::nullopt, "th", "Invoice", "", true), "Invoice"},
        {"a linked to-do without any subject", entry(std::nullopt, "th", "", std::nullopt, false), "(no subject)"},
        {"an unlinked to-do without a title", entry(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false),
         "To-do"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure's message, since the cases share one expectation line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.entry.title(), c.expected);
    }
}

TEST(TodoSender, NamesTheFirstParticipantWhoIsNotTheUser) {
    using Addresses = std::vector<MailAddress>;
    const std::set<std::string> own{"Me@Example.com", "alias@example.com"};
    const struct {
        const char* name;
        Addresses participants;
        std::optional<std::string> expected;
    } cases[] = {
        {"nobody", {}, std::nullopt},
        {"only the user, in any case", {{"Me", "ME@example.COM"}, {std::nullopt, "Alias@Example.com"}}, std::nullopt},
        {"the first other, trimmed of spaces and tabs", {{"Me", "me@example.com"}, {" \tBob ", "bob@example.com"},
                                                         {"Cy", "cy@example.com"}}, "Bob"},
        {"a blank name gives the address as stored", {{"   ", "Bob@Example.com"}}, "Bob@Example.com"},
        {"no name gives the address", {{std::nullopt, "bob@example.com"}}, "bob@example.com"},
        {"line breaks are no spaces", {{"\nBob", "bob@example.com"}}, "\nBob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoSender::name(c.participants, own), c.expected);
    }
}

TEST(TodoBook, CountsDoneStepsOfAllSteps) {
    const auto step = [](std::string id, bool done) {
        Todo made{.id = std::move(id), .parentID = "p"};
        // The completion time is what makes a step done; the value 5 carries no meaning.
        if (done) made.completedAt = Timestamp{5};
        return made;
    };
    TodoBook book;
    book.steps["p"] = {step("s1", false), step("s2", true), step("s3", false)};
    // This step still names "p" as its parent, so the expected "1/1" also shows that the count
    // goes by the map's key.
    book.steps["all"] = {step("s4", true)};
    // An empty list and a missing key must answer alike, with no "0/0" for a to-do without steps.
    book.steps["none"] = {};
    EXPECT_EQ(book.stepProgress("p"), "1/3");
    EXPECT_EQ(book.stepProgress("all"), "1/1");
    EXPECT_EQ(book.stepProgress("none"), std::nullopt);
    EXPECT_EQ(book.stepProgress("other"), std::nullopt);
}

}  // namespace
}  // namespace velmo
