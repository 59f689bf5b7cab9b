/*
 * Pins down the stored JSON of mail actions, what reading tolerates and refuses, the labels an
 * action names, and the equality and hashing of actions and related types. Most tests walk a table
 * of cases and put the current JSON or text in a SCOPED_TRACE, so a failure names its row. JSON
 * passes through the column writer and reader, which ties the expected strings to the form kept in
 * the database: changing one of them means that rows already stored no longer match.
 */
#include "core/actions/mail_action.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/action_error.hpp"
#include "core/actions/action_labels.hpp"
#include "core/actions/failed_action.hpp"
#include "core/actions/unfinished_action.hpp"
#include "core/store/json_column.hpp"

namespace velmo {
namespace {

using A = MailAction;

// Uses the column writer in place of a plain dump, so the tests compare the exact text a column
// would hold.
std::string mailActionStored(const MailAction& action) { return columnWriter().write(nlohmann::json(action)); }
MailAction mailActionRead(std::string_view text) { return columnReader().read(text).get<MailAction>(); }

TEST(MailAction, StoresEachCaseInItsOneKeyForm) {
    // The two Snooze rows show that milliseconds survive (the 123 at the end) and that a time
    // before the epoch, -1, is written as a plain signed number. RestoreFromTrash appears with
    // both flag values because false is written out too and not dropped as a default.
    const struct {
        MailAction action;
        std::string_view json;
    } cases[] = {
        {{A::Archive{}}, R"({"archive":{}})"},
        {{A::MoveToInbox{}}, R"({"moveToInbox":{}})"},
        {{A::Trash{}}, R"({"trash":{}})"},
        {{A::RestoreFromTrash{.toInbox = true}}, R"({"restoreFromTrash":{"toInbox":true}})"},
        {{A::RestoreFromTrash{.toInbox = false}}, R"({"restoreFromTrash":{"toInbox":false}})"},
        {{A::MarkRead{}}, R"({"markRead":{}})"},
        {{A::MarkUnread{}}, R"({"markUnread":{}})"},
        {{A::AddLabel{.labelID = "Label_7"}}, R"({"addLabel":{"_0":"Label_7"}})"},
        {{A::RemoveLabel{.labelID = "Label_7"}}, R"({"removeLabel":{"_0":"Label_7"}})"},
        {{A::Snooze{.until = Timestamp{1'700'000'000'123}}}, R"({"snooze":{"until":1700000000123}})"},
        {{A::Snooze{.until = Timestamp{-1}}}, R"({"snooze":{"until":-1}})"},
        {{A::Unsnooze{}}, R"({"unsnooze":{}})"},
        {{A::Unsubscribe{}}, R"({"unsubscribe":{}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(mailActionStored(c.action), c.json);
        // Reading starts from the expected text, not from what was just written, so a matching
        // mistake in writer and reader cannot cancel out.
        EXPECT_EQ(mailActionRead(c.json), c.action);
    }
}

TEST(MailAction, ReadsPastKeysThatNameNothing) {
    // Extra keys are tried at both levels: "note" beside the case key, and "name" or "anything"
    // inside the case. The last row holds no extra key; it checks that a time of 0 counts as a
    // present value.
    const struct {
        std::string_view json;
        MailAction expected;
    } cases[] = {
        {R"({"archive":{},"note":1})", {A::Archive{}}},
        {R"({"addLabel":{"_0":"Label_1","name":"Travel"}})", {A::AddLabel{.labelID = "Label_1"}}},
        {R"({"markRead":{"anything":[1,2]}})", {A::MarkRead{}}},
        {R"({"snooze":{"until":0}})", {A::Snooze{.until = Timestamp{0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(mailActionRead(c.json), c.expected);
    }
}

TEST(MailAction, RefusesAnythingButExactlyOneCaseKey) {
    // The first two inputs hold no known case, since "note" does not count as one; the last two
    // hold two cases each. Both kinds fail with the same message.
    for (const std::string_view json : {R"({})", R"({"note":{}})", R"({"archive":{},"trash":{}})",
                                        R"({"addLabel":{"_0":"L"},"removeLabel":{"_0":"L"}})"}) {
        SCOPED_TRACE(json);
        // Matches a substring because the library puts its own prefix, with the error's number,
        // before the message.
        EXPECT_THAT([json] { (void)mailActionRead(json); },
                    testing::ThrowsMessage<nlohmann::json::type_error>(
                        testing::HasSubstr("Invalid number of keys found, expected one.")));
    }
}

TEST(MailAction, RefusesMissingOrMistypedFields) {
    // Covers absent fields, wrong types and wrong containers. The library by itself would turn 1.5
    // into the integer 1, so refusing it depends on the stricter field readers. In the last row
    // the action is valid, but it sits inside an array.
    for (const std::string_view json :
         {R"({"restoreFromTrash":{}})", R"({"restoreFromTrash":{"toInbox":1}})", R"({"addLabel":{}})",
          R"({"removeLabel":{"_0":7}})", R"({"snooze":{}})", R"({"snooze":{"until":1.5}})",
          R"({"snooze":{"until":"0"}})", R"({"markRead":true})", R"({"archive":[]})", R"({"addLabel":{"_0":null}})",
          R"([{"archive":{}}])"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)mailActionRead(json), nlohmann::json::exception);
    }
}

TEST(MailAction, NamesTheLabelsItTouches) {
    // Made-up label names prove that the IDs come from the argument and not from built-in Gmail
    // names.
    const ActionLabels labels{.inbox = "IN", .unread = "UN", .trash = "TR", .sent = "SE"};
    using Labels = std::optional<std::vector<std::string>>;
    // For the cases that name no label the expected value is nullopt and not an empty list; the
    // two compare as different.
    const struct {
        MailAction action;
        Labels expected;
    } cases[] = {
        {{A::RestoreFromTrash{.toInbox = true}}, Labels{{"TR", "IN"}}},
        {{A::RestoreFromTrash{.toInbox = false}}, Labels{{"TR"}}},
        {{A::AddLabel{.labelID = "Label_1"}}, Labels{{"Label_1"}}},
        {{A::RemoveLabel{.labelID = "Label_2"}}, Labels{{"Label_2"}}},
        {{A::MoveToInbox{}}, Labels{{"IN"}}},
        {{A::Archive{}}, std::nullopt},
        {{A::Trash{}}, std::nullopt},
        {{A::MarkRead{}}, std::nullopt},
        {{A::MarkUnread{}}, std::nullopt},
        {{A::Snooze{.until = Timestamp{5}}}, std::nullopt},
        {{A::Unsnooze{}}, std::nullopt},
        {{A::Unsubscribe{}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(mailActionStored(c.action));
        EXPECT_EQ(c.action.touchedLabelIDs(labels), c.expected);
    }
    // Gmail's fixed system label IDs are checked here, since the cases above use invented ones.
    EXPECT_EQ(ActionLabels::gmail(),
              (ActionLabels{.inbox = "INBOX", .unread = "UNREAD", .trash = "TRASH", .sent = "SENT"}));
}

TEST(MailAction, ComparesAndHashesByCaseAndPayload) {
    // No two entries may be equal. Some pairs differ in the payload alone, and AddLabel and
    // RemoveLabel share "Label_1" so that the case alone has to tell them apart. The two spellings
    // of Café look alike but are 5 and 6 bytes long.
    const std::vector<MailAction> distinct = {
        {A::Archive{}},
        {A::Unsnooze{}},
        {A::RestoreFromTrash{.toInbox = true}},
        {A::RestoreFromTrash{.toInbox = false}},
        {A::AddLabel{.labelID = "Label_1"}},
        {A::AddLabel{.labelID = "label_1"}},
        // Label IDs compare as exact strings: a decomposed é is another ID.
        {A::AddLabel{.labelID = "Caf\xC3\xA9"}},
        {A::AddLabel{.labelID = "Cafe\xCC\x81"}},
        {A::RemoveLabel{.labelID = "Label_1"}},
        {A::Snooze{.until = Timestamp{1}}},
        {A::Snooze{.until = Timestamp{2}}},
    };
    std::unordered_set<MailAction> set(distinct.begin(), distinct.end());
    // A size below that of the vector would mean that two different actions compared equal and
    // were merged.
    EXPECT_EQ(set.size(), distinct.size());
    for (const MailAction& action : distinct) {
        EXPECT_EQ(set.count(action), 1u);
        // Equal values must hash alike, so the copy must not bring in anything such as the address
        // of its string.
        EXPECT_EQ(std::hash<MailAction>{}(action), std::hash<MailAction>{}(MailAction(action)));
    }

    const FailedAction failed{.id = "p1", .target = {.accountID = "a1", .threadID = "t1"},
                              .action = {A::Trash{}}, .reason = ActionFailureReason::unreachable, .attempts = 3};
    FailedAction retried = failed;
    retried.attempts = 4;
    // The repeated value collapses into one and the copy with 4 attempts stays, which gives 2.
    // This shows that attempts takes part in equality.
    EXPECT_EQ(std::unordered_set<FailedAction>({failed, failed, retried}).size(), 2u);
    const UnfinishedAction queued{.id = "p1", .target = {.accountID = "a1", .threadID = "t1"},
                                  .action = {A::Trash{}}, .createdAt = Timestamp{9}};
    UnfinishedAction running = queued;
    running.isRunning = true;
    // The same check for isRunning: queued appears twice and running once, so two values remain.
    EXPECT_EQ(std::unordered_set<UnfinishedAction>({queued, running, queued}).size(), 2u);
}

TEST(ActionError, GivesEachCaseItsTextAndKeepsTheAccountOutOfIt) {
    const struct {
        ActionError error;
        ActionError::Case which;
        std::string_view text;
    } cases[] = {
        {ActionError::snoozeLabelMissing("a1"), ActionError::Case::snoozeLabelMissing,
         "The account has no snooze label yet. Sync it once first."},
        {ActionError::undoExpired(), ActionError::Case::undoExpired, "This can no longer be undone."},
        {ActionError::cannotUnsubscribe(), ActionError::Case::cannotUnsubscribe,
         "This mail offers no way to unsubscribe."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.which(), c.which);
        EXPECT_EQ(c.error.what(), c.text);
    }
    EXPECT_EQ(ActionError::snoozeLabelMissing("a1").accountID(), "a1");
    // The account ID is missing from the text but still counts in equality, so the same error for
    // a1 and a2 stays two errors.
    EXPECT_NE(ActionError::snoozeLabelMissing("a1"), ActionError::snoozeLabelMissing("a2"));
    EXPECT_EQ(std::unordered_set<ActionError>({ActionError::snoozeLabelMissing("a1"),
                                               ActionError::snoozeLabelMissing("a1"), ActionError::undoExpired()})
                  .size(),
              2u);
}

}  // namespace
}  // namespace velmo
