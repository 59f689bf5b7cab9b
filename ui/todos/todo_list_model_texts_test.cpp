/*
 * Checks the texts the list model gives its rows, its counts and its empty list. A test saves
 * to-dos through start, which returns while the thread lookup is still pending, reads rows with
 * shown, and calls finishLookup to see what the lookup's answer changes. Threads reach the model
 * by two ways, rows in the database and the lookup's known map, and some tests give one thread
 * different content in each to tell which is in use. Where storeThreads is used it runs before
 * start. Later days are reached by moving the fixture's skew.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/todos/todo_wording.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_list_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Long enough that nothing answers by itself: the checks between start and finishLookup see the
// model with its first lookup still open.
constexpr auto kTextsLookupDelay = 5s;

// A to-do linked to a thread in Ann's account. Without subjectLocal it has no subject of its own
// to fall back on, which the tests of missing mail depend on.
Todo textsLinked(std::string id, std::optional<std::string> title, std::string threadID,
                 std::optional<std::string> subjectLocal = std::nullopt) {
    return fixtureLinked("ann@example.com", std::move(id), std::move(title), std::move(threadID), std::move(subjectLocal));
}

ThreadSummary textsThread(std::string threadID, std::string subject, std::vector<Participant> participants,
                          std::vector<std::string> spaceIDs = {}) {
    // The account is a1, the same id that storeThreads inserts and start hands to the model, so
    // links and threads meet.
    ThreadSummary made = fixtureThread("a1", std::move(threadID), std::move(subject));
    made.participants = std::move(participants);
    made.spaceIDs = std::move(spaceIDs);
    return made;
}

// Ann has the account's own address, so she must not appear as a sender.
const Participant kTextsAnn{"Ann", "ann@example.com"};
// The spaces around the name are deliberate: the rows are expected to say "Bob Stone", without
// them.
const Participant kTextsBob{" Bob Stone ", "bob@example.com"};

class TodoListTexts : public TodoListFixture {
protected:
    // Ann's account, with the threads as the mail store keeps them.
    void storeThreads(const std::vector<ThreadSummary>& threads) {
        // The account row goes in first, since the thread rows below refer to a1.
        execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
        for (const ThreadSummary& thread : threads) {
            std::string participants = "[";
            for (const Participant& participant : thread.participants) {
                // The text starts as "[", so a length above 1 means a participant is already there
                // and a comma is due.
                if (participants.size() > 1) participants += ",";
                participants += R"({"email":")" + participant.email + R"(","name":")" + participant.name + R"("})";
            }
            participants += "]";
            // Only the id, subject, participants and unread flag vary. The other columns are the
            // same for each thread, as no test here looks at them.
            execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                    "is_unread, in_inbox, stack, has_attachment) VALUES ('a1', '" +
                    thread.id.threadID + "', '" + thread.subject + "', '', '" + participants + "', 1, 1, " +
                    (thread.isUnread ? "1" : "0") + ", 1, 'mustSee', 0)");
        }
    }
    // The model over the saved to-dos, its lookup answering after kTextsLookupDelay, once their book shows.
    void start(const std::vector<Todo>& todos, std::map<ThreadID, ThreadSummary> known = {}) {
        lookup = std::make_shared<KnownTodoThreads>(sleep, kTextsLookupDelay);
        // Filled before the list is made, so even the first pass of the lookup has the threads at
        // hand.
        lookup->known = std::move(known);
        save(todos);
        list = makeList(lookup);
        list->setAccounts({AccountSummary{.id = "a1", .email = "ann@example.com"}});
        list->startObserving();
        ASSERT_TRUE(reaches([&] { return list->book->open.size() == todos.size() && lookup->passes >= 2; }));
    }
    void finishLookup() {
        // Advances by exactly the lookup's delay, then waits for the model to take note that the
        // lookup has ended.
        time.advance(kTextsLookupDelay);
        ASSERT_TRUE(reaches([&] { return list->hasLookedUpThreads.get(); }));
    }
    // The entry is dereferenced unchecked, so the id must already be in the book. Done to-dos are
    // found too.
    [[nodiscard]] TodoRowPresentation shown(const std::string& id) const { return list->presentation(*list->entry(id)); }

    std::shared_ptr<KnownTodoThreads> lookup;
};

// The source line

TEST_F(TodoListTexts, ALinkedToDoWhoseMailIsNowhereSaysSoOnceTheLookupHasEnded) {
    // The two differ in what they kept: the first has a subject but no title, the second a title
    // but no subject. Neither thread is in the database or the lookup.
    start({textsLinked("kept", std::nullopt, "gone1", "Lunch on Friday"), textsLinked("fresh", "Call", "gone2")});
    EXPECT_EQ(shown("kept").source, "Lunch on Friday") << "before the first lookup ends";
    EXPECT_FALSE(shown("kept").sourceIsMissing);
    // With no subject kept and the lookup still running, the row says nothing yet instead of
    // calling the mail missing.
    EXPECT_EQ(shown("fresh").source, std::nullopt);

    finishLookup();
    // The kept subject still serves as the title after the source line has stopped showing it.
    EXPECT_EQ(shown("kept").title, "Lunch on Friday");
    EXPECT_EQ(shown("kept").source, "Mail no longer here") << "its subject was kept, so the mail was here";
    EXPECT_TRUE(shown("kept").sourceIsMissing);
    EXPECT_EQ(shown("fresh").source, "Mail not on this computer yet");
    EXPECT_TRUE(shown("fresh").sourceIsMissing);
    // A missing mail is read out as it stands, without the "from" that precedes a sender.
    EXPECT_EQ(shown("fresh").accessibilityLabel(), "To-do, Call, Mail not on this computer yet, open");
}

TEST_F(TodoListTexts, TheSourceNamesTheSenderAndASubjectThatIsNotTheTitle) {
    const ThreadSummary plans = textsThread("th1", "Plans", {kTextsAnn, kTextsBob});
    const ThreadSummary ownOnly = textsThread("th2", "Notes to self", {kTextsAnn});
    const ThreadSummary blank = textsThread("th3", "", {kTextsAnn});
    // In the database but left out of the lookup's map below, so its row can only come from the
    // stored thread. Bob comes first here and second in the plans thread, and is the sender in
    // both.
    ThreadSummary storedOnly = textsThread("th4", "Invoice 12", {kTextsBob, kTextsAnn});
    storedOnly.isUnread = true;
    storeThreads({plans, ownOnly, blank, storedOnly});
    // The same thread as plans with another subject and unread, so a row shows which of the two
    // copies it was built from.
    ThreadSummary live = textsThread("th1", "Plans for May", {kTextsAnn, kTextsBob});
    live.isUnread = true;
    start({textsLinked("senderOnly", std::nullopt, "th1"), textsLinked("titled", "Reply to Bob", "th1"),
           textsLinked("nothing", std::nullopt, "th2"), textsLinked("noSubject", std::nullopt, "th3"),
           textsLinked("storedOnly", "Pay", "th4")},
          {{live.id, live}, {ownOnly.id, ownOnly}, {blank.id, blank}});

    // From the stored thread before the lookup answers.
    EXPECT_EQ(shown("senderOnly").title, "Plans");
    EXPECT_EQ(shown("senderOnly").source, "Bob Stone");
    EXPECT_FALSE(shown("senderOnly").isUnread);

    finishLookup();
    // With a title of its own, "titled" shows sender and subject. "senderOnly" borrows the subject
    // as its title, so only the sender is left for the source. "nothing" has neither another
    // participant nor an unused subject, hence no source. A blank subject is the exception: its
    // placeholder stands in both places.
    const struct {
        const char* id;
        std::string title;
        std::optional<std::string> source;
        bool isUnread;
    } cases[] = {
        {"senderOnly", "Plans for May", "Bob Stone", true},
        {"titled", "Reply to Bob", "Bob Stone \u00B7 Plans for May", true},
        {"nothing", "Notes to self", std::nullopt, false},
        {"noSubject", "(no subject)", "(no subject)", false},
        {"storedOnly", "Pay", "Bob Stone \u00B7 Invoice 12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const TodoRowPresentation row = shown(c.id);
        EXPECT_EQ(row.title, c.title);
        EXPECT_EQ(row.source, c.source);
        EXPECT_FALSE(row.sourceIsMissing);
        EXPECT_EQ(row.isUnread, c.isUnread);
    }
    EXPECT_EQ(shown("titled").accessibilityLabel(),
              "To-do, Reply to Bob, from Bob Stone \u00B7 Plans for May, unread mail, open");
}

TEST_F(TodoListTexts, TheSenderIsNoneOfTheUsersAddressesAndTheSpacesAreTheFirstTwoNamed) {
    // The capitals matter further down, where the account's address is spelled with different
    // ones.
    const Participant zed{"Zed", "ZED@example.com"};
    const ThreadSummary thread = textsThread("th1", "Trip", {zed, kTextsAnn, kTextsBob}, {"s1", "unnamed", "s2", "s3"});
    start({textsLinked("trip", "Book the train", "th1")}, {{thread.id, thread}});
    finishLookup();
    // One of the thread's four spaces has no name here. It is skipped and not counted: three named
    // ones remain, two are shown and one is left over.
    list->spaceNames = {{"s1", "Travel"}, {"s2", "Family"}, {"s3", "Receipts"}};
    // Zed comes before Bob among the participants, so the first one who is not the user is named.
    EXPECT_EQ(shown("trip").source, "Zed \u00B7 Trip");
    EXPECT_EQ(shown("trip").spaces, (std::vector<std::string>{"Travel", "Family"}));
    EXPECT_EQ(shown("trip").moreSpaces, 1);

    // An account's address counts as the user's even before the store lists it.
    list->setAccounts({AccountSummary{.id = "a1", .email = "ann@example.com"}, AccountSummary{.id = "a2", .email = "Zed@Example.com"}});
    // Zed's address now belongs to the user although its capitals differ, and Ann's did before,
    // which leaves Bob.
    EXPECT_EQ(list->senderName(*list->entry("trip"), &thread), "Bob Stone");
    EXPECT_EQ(list->senderName(*list->entry("trip"), nullptr), std::nullopt) << "no stored thread either";

    const std::vector<TodoEntry> reminders = list->reminderEntries();
    ASSERT_EQ(reminders.size(), 1u);
    // The reminder takes the subject from the looked-up thread and follows the new accounts as
    // well.
    EXPECT_EQ(reminders[0].thread, (TodoThreadInfo{.accountID = "a1", .subject = "Trip", .sender = "Bob Stone"}));
}

// Due texts and counts

TEST_F(TodoListTexts, DueTextsLeaveOutTodayWhereThePlaceSaysIt) {
    // The fixture's today is Wednesday, 11 March 2026, so this is the Tuesday that the texts below
    // name.
    const TodoDay yesterday = kTodoFixtureToday.adding(-1, todoFixtureUTC());
    Todo timed = fixtureTodo("timed", 1, kTodoFixtureToday);
    // Minutes since midnight: 870 is 14 * 60 + 30, half past two in the afternoon.
    timed.dueMinute = 870;
    Todo finished = fixtureTodo("finished", 5, yesterday);
    finished.completedAt = Timestamp{9};
    start({timed, fixtureTodo("today", 2, kTodoFixtureToday), fixtureTodo("late", 3, yesterday),
           fixtureTodo("longAgo", 4, TodoDay{2026, 3, 1}), fixtureTodo("undated", 6), fixtureTodo("next", 7, TodoDay{2026, 3, 12})});
    // Saved after start, which waits until the number of open to-dos equals the number it was
    // given.
    save({finished});
    ASSERT_TRUE(reaches([&] { return list->book->doneCount == 1; }));
    // Built with the same wording function the model's texts use, so the test does not depend on
    // how the locale spells a time.
    const std::string clockText = TodoWording::timeText(870, todoFixtureUTC(), *Locale::named("en_US"));

    list->place.set(TodoPlace::today);
    EXPECT_EQ(shown("timed").when, clockText) << "the time alone";
    EXPECT_EQ(shown("today").when, std::nullopt);
    EXPECT_EQ(shown("late").when, "Tue");
    EXPECT_EQ(shown("undated").when, std::nullopt);

    list->place.set(TodoPlace::todos);
    EXPECT_EQ(shown("timed").when, clockText);
    EXPECT_EQ(shown("late").when, "Tue") << "an overdue one by its weekday, never Today";
    // Ten days back a weekday would be ambiguous, so the date is given.
    EXPECT_EQ(shown("longAgo").when, "Mar 1");
    EXPECT_EQ(shown("next").when, "Tomorrow");
    EXPECT_EQ(list->whenText(list->entry("timed")->todo), "Today " + clockText) << "outside the rows";
    EXPECT_EQ(list->whenText(list->entry("undated")->todo), std::nullopt);

    EXPECT_TRUE(shown("late").isOverdue);
    EXPECT_FALSE(shown("timed").isOverdue);
    EXPECT_FALSE(shown("finished").isOverdue) << "done";
    EXPECT_TRUE(shown("finished").isDone);
    // Timed, today, late and longAgo: overdue ones count for today. The finished, undated and next
    // ones do not.
    EXPECT_EQ(list->todayCount(), 4);
    EXPECT_EQ(list->undatedCount(), 1);

    // The next day the texts follow it.
    skew = 24h;
    // Makes the model take up the moved clock, so its today becomes 12 March.
    list->refreshToday();
    EXPECT_EQ(shown("next").when, std::nullopt) << "due today, under the Today header";
    EXPECT_EQ(list->whenText(list->entry("next")->todo), "Today");
    EXPECT_EQ(shown("timed").when, "Wed " + clockText);
    // The four from before are still open, and next has come due.
    EXPECT_EQ(list->todayCount(), 5);
}

TEST_F(TodoListTexts, StepsShowTheirProgress) {
    const Todo step = fixtureStep("p", "s1", 1);
    Todo done = fixtureStep("p", "s2", 2);
    done.completedAt = Timestamp{4};
    // Only the parents are passed to start. The steps follow separately because they do not count
    // among the book's open to-dos.
    start({fixtureTodo("p", 1), fixtureTodo("alone", 2)});
    save({step, done});
    ASSERT_TRUE(reaches([&] { return list->book->steps.count("p") == 1; }));
    // Done steps over all steps: s2 is completed, s1 is not.
    EXPECT_EQ(shown("p").steps, "1/2");
    EXPECT_EQ(shown("alone").steps, std::nullopt);
    EXPECT_EQ(shown("alone").source, std::nullopt) << "an unlinked to-do has no source";
}

// The empty list

TEST_F(TodoListTexts, TheEmptyListSpeaksOfItsPlaceAndTodaysTitleChangesWithTheDay) {
    // Nothing is saved or observed, so the list stays empty and the texts depend on place and
    // clock alone.
    list = makeList();
    for (const std::optional<TodoPlace> place : {std::optional<TodoPlace>(), std::optional(TodoPlace::todos)}) {
        list->place.set(place);
        EXPECT_EQ(list->emptyTitle(), "Save a mail as a to-do with T.");
        EXPECT_EQ(list->emptyDetail(), "Or press T here to type one.");
    }
    list->place.set(TodoPlace::today);
    EXPECT_EQ(list->emptyDetail(), "To-dos for today show here.");

    std::vector<std::string> titles;
    skew = -12h;  // midnight
    for (int day = 0; day < 4; ++day) {
        const std::string first = list->emptyTitle();
        // From midnight to 23:59 of the same day. The further minute below reaches the next
        // midnight, so both edges of a day are tested.
        skew += 23h + 59min;
        EXPECT_EQ(list->emptyTitle(), first) << "all day " << day;
        skew += 1min;
        titles.push_back(first);
    }
    // Compared as a set, so the order of the texts is left open, but three days must give three
    // different ones.
    EXPECT_EQ(std::set<std::string>(titles.begin(), titles.begin() + 3),
              (std::set<std::string>{"Nothing for today.", "A clear day.", "Nothing due today."}))
        << "a new text each day";
    // The fourth day comes round to the first text again.
    EXPECT_EQ(titles[3], titles[0]) << "in turn";
}

}  // namespace
}  // namespace velmo
