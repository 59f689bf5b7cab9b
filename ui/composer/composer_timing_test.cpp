/*
 * Drives a ComposerModel through a fixture whose clock moves only when a test moves it and whose
 * back end answers as scripted, to check the time trays, reminders, schedules and read receipts. A
 * typical test places the clock, opens a session or starts the model, opens a tray, reads
 * timeOptions and chooses a row. It then runs the main queue until idle before it looks at what
 * the back end was asked and what was announced. Dates are built in the model's own calendar and
 * worded against the fixture's clock, so the clock must be in place before an expected value is
 * computed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/composer/composer_wording.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using TimingTray = ComposerModel::Tray;
using Date = ComposerModel::Date;

// One zone lies east of UTC and one west, so a row computed in UTC instead of the model's zone
// misses the expected moment in both.
const char* const kTimingZones[] = {"Europe/Berlin", "America/New_York"};

// ICU 72 writes a narrow no-break space between the time and the day period in English.
std::string timingEnglishTime(const char* time, const char* period) { return std::string(time) + "\u202f" + period; }

// A wall-clock moment in the fixture's zone.
Date timingWallClock(const ComposerFixture& f, int year, int month, int day, int hour, int minute = 0) {
    // The fields are read in the model's calendar: 10:00 on January 8 is 09:00 UTC in Berlin but
    // 15:00 UTC in New York. The result is dereferenced unchecked, so pass only moments the
    // calendar can build.
    return *f.model->calendar.dateFrom({year, month, day, hour, minute, 0});
}

// Moves the fixture's clock forward to the moment.
void timingMoveTo(ComposerFixture& f, Date moment) {
    // The clock is never moved back here. A failed ASSERT leaves this helper only, so the calling
    // test runs on with the clock where it was.
    ASSERT_GE(moment, f.time.now());
    f.time.advance(moment - f.time.now());
}

// Comparing the whole id list checks the order of the rows and the absence of others along with
// their presence.
std::vector<std::string> timingIDs(const std::vector<ComposerModel::TimeOption>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
}

// The current clock is part of the input, so the same date can word differently once the clock has
// moved. Literal strings in the tests pin the wording itself, since this helper would follow a
// change in ComposerWording.
std::string timingWorded(const ComposerFixture& f, Date date) {
    return ComposerWording::timeText(date, f.time.now(), f.model->calendar, f.model->locale);
}

// The evening row stands for 18:00 today, so it is there at 10:00 and gone at 19:00. The monday
// row is left out on a Sunday, when it would name the same 9:00 as the tomorrow row.
TEST(ComposerTimeOptions, SendLaterRowsFollowTheHourAndTheWeekdayInTheModelsZone) {
    // 2026-01-08 is a Thursday, 2026-01-11 a Sunday.
    const struct {
        const char* name;
        int day, hour;
        std::vector<std::string> ids;
        int mondayDay;  // the day of the "monday" row, 0 when it is left out
    } cases[] = {
        {"thursday morning", 8, 10, {"evening", "tomorrow", "monday", "twoHours"}, 12},
        {"thursday evening", 8, 19, {"tomorrow", "monday", "twoHours"}, 12},
        {"sunday morning: monday is tomorrow", 11, 10, {"evening", "tomorrow", "twoHours"}, 0},
        {"sunday evening", 11, 19, {"tomorrow", "twoHours"}, 0},
    };
    for (const char* zone : kTimingZones) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.name);
            // A new fixture for each case is needed because the clock cannot go back: the second
            // zone starts again on Thursday at 10:00, before the first zone's last case on Sunday
            // at 19:00.
            ComposerFixture f(true, zone);
            timingMoveTo(f, timingWallClock(f, 2026, 1, c.day, c.hour));
            f.openSession(composerDraft("d1"));
            f.model->openSendLater();
            const auto rows = f.model->timeOptions();
            // This must be a fatal check: the lookup below dereferences what find_if returns,
            // which is the end iterator when an id is missing.
            ASSERT_EQ(timingIDs(rows), c.ids);

            const auto row = [&rows](const std::string& id) {
                return *std::find_if(rows.begin(), rows.end(), [&id](const auto& r) { return r.id == id; });
            };
            if (c.hour < 18) {
                EXPECT_EQ(row("evening").title, "This evening");
                EXPECT_EQ(row("evening").date, timingWallClock(f, 2026, 1, c.day, 18));
                EXPECT_EQ(row("evening").detail, "Today " + timingEnglishTime("6:00", "PM"));
            }
            EXPECT_EQ(row("tomorrow").title, "Tomorrow morning");
            // On Sunday the 11th this gives 9:00 on the 12th, the very moment a monday row would
            // have named.
            EXPECT_EQ(row("tomorrow").date, timingWallClock(f, 2026, 1, c.day + 1, 9));
            if (c.mondayDay != 0) {
                EXPECT_EQ(row("monday").title, "Monday morning");
                EXPECT_EQ(row("monday").date, timingWallClock(f, 2026, 1, c.mondayDay, 9));
                EXPECT_EQ(row("monday").detail, "Mon " + timingEnglishTime("9:00", "AM"));
            }
            // Counted from the clock and not from a fixed hour: at 19:00 the row means 21:00.
            EXPECT_EQ(row("twoHours").date, f.time.now() + 2h);
            // Every send later row must carry a date, since it is dereferenced here, and its
            // detail must be that date's wording as of now.
            for (const auto& each : rows) EXPECT_EQ(each.detail, timingWorded(f, *each.date)) << each.id;
            EXPECT_EQ(f.model->timeNote(), std::nullopt);
        }
    }
}

// Typed text takes the place of the preset rows: text that names a time gives one row, text that
// names none gives no rows and a hint, and blank text brings the presets back.
TEST(ComposerTimeOptions, TypedTextReplacesThePresetsInEveryTimeTray) {
    ComposerFixture f(true, "Europe/Berlin");
    timingMoveTo(f, timingWallClock(f, 2026, 1, 8, 10));  // a Thursday
    f.openSession(composerDraft("d1", kComposerThread));
    // The draft and the thread both get a reminder, so both reminder trays have one to remove.
    // Date(1s) only has to be a value that is set.
    f.model->editDraft([](ComposeDraft& draft) { draft.remindAt = Date(1s); });
    f.model->start();
    f.back->followUpStream.yield({ThreadFollowUp{.thread = kComposerThread, .remindAt = Date(1s)}});
    f.main.runUntilIdle();
    const std::string hint = "No time in that. Try \u201cfri 9am\u201d or \u201cin 2 weeks\u201d.";

    const struct {
        const char* name;
        TimingTray tray;
    } trays[] = {{"send later", TimingTray::sendLater()},
                 {"remind me", TimingTray::remindMe()},
                 {"thread reminder", TimingTray::threadReminder(kComposerThread)}};
    for (const auto& [name, tray] : trays) {
        SCOPED_TRACE(name);
        f.model->openTray(tray);
        const std::size_t presets = f.model->timeOptions().size();
        // Only a lower bound, because the trays differ: send later has four rows on a Thursday
        // morning, and a reminder tray can add its "none" row. The exact count is kept to compare
        // with after the text is cleared.
        EXPECT_GE(presets, 4u);

        f.model->timeText.set("  fri 9am ");
        const Date friday = timingWallClock(f, 2026, 1, 9, 9);
        // The spaces around the text are ignored, and on Thursday the 8th "fri 9am" means 9:00 on
        // the 9th. The time itself becomes the title, so the detail stays empty.
        EXPECT_EQ(f.model->timeOptions(),
                  (std::vector<ComposerModel::TimeOption>{{.id = "typed",
                                                           .title = "Fri " + timingEnglishTime("9:00", "AM"),
                                                           .detail = std::nullopt,
                                                           .date = friday}}));
        EXPECT_EQ(f.model->timeNote(), std::nullopt);

        f.model->timeText.set("banana");
        EXPECT_TRUE(f.model->timeOptions().empty());
        EXPECT_EQ(f.model->timeNote(), hint);
        f.model->choose();  // nothing to choose
        // Choosing with no rows leaves the tray open, so the text can still be corrected.
        EXPECT_EQ(f.model->tray.get(), tray);

        // Text made only of white space counts as nothing typed.
        f.model->timeText.set(" \t ");
        EXPECT_EQ(f.model->timeOptions().size(), presets);
        EXPECT_EQ(f.model->timeNote(), std::nullopt);
    }

    // Outside a time tray there are no rows and no hint, whatever was typed.
    f.model->timeText.set("banana");
    // The note is the telling check here: "banana" gives no rows in a time tray either, but there
    // it brings the hint.
    f.model->tray.set(std::nullopt);
    EXPECT_TRUE(f.model->timeOptions().empty());
    EXPECT_EQ(f.model->timeNote(), std::nullopt);
    f.model->tray.set(TimingTray::from());
    EXPECT_TRUE(f.model->timeOptions().empty());
    EXPECT_EQ(f.model->timeNote(), std::nullopt);
}

// The "none" row depends on what the open tray is about: the draft's remindAt for remind me, the
// thread's entry in the follow-ups for a thread reminder.
TEST(ComposerTimeOptions, OffersNoReminderLastOnlyWhenThereIsOneToRemove) {
    ComposerFixture f;
    f.model->start();
    f.main.runUntilIdle();
    const std::vector<std::string> presets{"laterToday", "tomorrow", "weekend", "nextWeek"};
    std::vector<std::string> withNone = presets;
    withNone.push_back("none");
    const ThreadID other{"a1", "t2"};

    f.openSession(composerDraft("d1"));
    f.model->openRemindMe();
    EXPECT_EQ(timingIDs(f.model->timeOptions()), presets);
    f.model->editDraft([](ComposeDraft& draft) { draft.remindAt = Date(1s); });
    // The tray was not reopened after the edit: timeOptions works out its rows from the draft at
    // each call.
    const auto rows = f.model->timeOptions();
    EXPECT_EQ(timingIDs(rows), withNone);
    // The row that clears a reminder has neither a detail nor a date, and the missing date is what
    // tells it from a row that sets one.
    EXPECT_EQ(rows.back(), (ComposerModel::TimeOption{.id = "none", .title = "No reminder"}));
    EXPECT_EQ(rows[1].title, "Tomorrow");
    EXPECT_EQ(rows[1].detail, timingWorded(f, *rows[1].date));

    // The thread tray asks the follow-ups of its own thread, not the draft.
    f.model->openThreadReminder(kComposerThread);
    EXPECT_EQ(f.model->tray.get(), TimingTray::threadReminder(kComposerThread));
    // The draft still has its reminder at this point, so a "none" row here would mean the thread
    // tray had looked at the draft.
    EXPECT_EQ(timingIDs(f.model->timeOptions()), presets);
    f.back->followUpStream.yield({ThreadFollowUp{.thread = other, .remindAt = Date(1s)}});
    f.main.runUntilIdle();
    // A follow-up of another thread must not bring the row either.
    EXPECT_EQ(timingIDs(f.model->timeOptions()), presets);
    f.back->followUpStream.yield({ThreadFollowUp{.thread = kComposerThread, .remindAt = Date(1s)}});
    f.main.runUntilIdle();
    EXPECT_EQ(timingIDs(f.model->timeOptions()), withNone);

    // The keyboard moves over all the rows.
    f.model->moveHighlight(10);
    // Four presets and "none" make five rows, so a move of 10 stops at index 4. Wrapping round
    // from the first row would have landed on 0.
    EXPECT_EQ(f.model->trayHighlight.get(), 4);
}

TEST(ComposerTimeOptions, ChoosingARemindMeRowSetsTheDraftsReminderAndSaysSo) {
    ComposerFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "Hello"));
    f.model->openRemindMe();
    // Read before choosing, because choosing closes the tray and timeOptions is then empty. Index
    // 1 is the "tomorrow" row.
    const Date tomorrow = *f.model->timeOptions()[1].date;
    f.model->choose(1);
    f.main.runUntilIdle();
    EXPECT_EQ(f.draft().remindAt, tomorrow);
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    // Fatal, since the next line dereferences the request.
    ASSERT_TRUE(f.model->focusRequest.get());
    EXPECT_EQ(f.model->focusRequest.get()->field, ComposerField::body);
    ASSERT_FALSE(f.back->saved.empty());
    EXPECT_EQ(f.back->saved.back().remindAt, tomorrow);
    // Comparing the whole list also proves that the choice was announced once and not twice.
    EXPECT_EQ(f.announced, std::vector<std::string>{"Reminds you " + timingWorded(f, tomorrow) + " if nobody replies."});

    f.model->openRemindMe();
    // The draft now has a reminder, so a fifth row, "none", stands at index 4 after the four
    // presets.
    f.model->choose(4);
    f.main.runUntilIdle();
    EXPECT_EQ(f.draft().remindAt, std::nullopt);
    EXPECT_EQ(f.back->saved.back().remindAt, std::nullopt);
    EXPECT_EQ(f.announced.back(), "No reminder");

    // A row past the end, or no tray, changes nothing.
    f.model->openRemindMe();
    // With the reminder cleared there are only four rows again, so the index that worked a moment
    // ago is now past the end.
    f.model->choose(4);
    f.model->tray.set(std::nullopt);
    f.model->choose(0);
    EXPECT_EQ(f.draft().remindAt, std::nullopt);
    // One announcement for setting the reminder and one for clearing it; the two choices without a
    // row added none.
    EXPECT_EQ(f.announced.size(), 2u);
}

TEST(ComposerTimeOptions, ChoosingASendLaterRowSchedulesTheDraftAtThatTime) {
    ComposerFixture f;
    ComposeDraft draft = composerDraft("d1", std::nullopt, "Hello");
    draft.to = {Participant{.name = "", .email = "bo@y.de"}};
    f.openSession(draft);
    f.model->openSendLater();
    f.model->timeText.set("in 2 weeks");
    // The typed time is the only row, so front() is also the row that choose() takes without an
    // index.
    const Date typed = *f.model->timeOptions().front().date;
    f.model->choose();
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->schedules, (std::vector<std::pair<std::string, Date>>{{"d1", typed}}));
    // A scheduled draft goes to the back end as a schedule request, and must not be sent at once
    // as well.
    EXPECT_TRUE(f.back->sends.empty());

    // A row without a time sends nothing.
    f.openSession(composerDraft("d2", std::nullopt, "Hello"));
    // The whole log is measured and not just the schedules, so another logged request would show
    // too.
    const std::size_t asked = f.back->log.size();
    // The row is handed in directly because the send later tray offers no row without a date.
    f.model->chooseTimeOption({.id = "none", .title = "No reminder"}, TimingTray::sendLater());
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->log.size(), asked);
}

// The model asks the back end, announces its answer and leaves followUps alone. Only the follow-up
// stream fills that list, so a yes from the back end does not yet show there.
TEST(ComposerThreadReminders, AnnounceTheBackEndsAnswerAndLeaveFollowUpsToItsStream) {
    ComposerFixture f;
    f.model->start();
    f.main.runUntilIdle();
    f.model->openThreadReminder(kComposerThread);
    const Date tomorrow = *f.model->timeOptions()[1].date;
    f.model->choose(1);
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    EXPECT_EQ(f.back->followUpChanges.back(), (std::pair<std::optional<Date>, ThreadID>{tomorrow, kComposerThread}));
    EXPECT_EQ(f.announced.back(), "Reminds you " + timingWorded(f, tomorrow) + " if nobody replies.");
    EXPECT_TRUE(f.model->followUps->empty());

    f.back->followUpAnswer = false;
    // The back end now says no, so the announcement gives the reason instead of the time. The hour
    // added makes this a different request from the first.
    f.model->setFollowUp(kComposerThread, tomorrow + 1h);
    f.main.runUntilIdle();
    EXPECT_EQ(f.announced.back(), "A reminder waits for a reply to your own mail.");
    EXPECT_TRUE(f.model->followUps->empty());

    const ThreadFollowUp stored{.thread = kComposerThread, .remindAt = tomorrow};
    f.back->followUpStream.yield({stored});
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->followUp(kComposerThread), stored);
    // The lookup goes by the thread, so another thread finds nothing although the list has an
    // entry.
    EXPECT_EQ(f.model->followUp(ThreadID{"a1", "t2"}), std::nullopt);

    // Its "none" row removes it.
    f.back->followUpAnswer = true;
    f.model->openThreadReminder(kComposerThread);
    // The entry from the stream has added "none" at index 4. Without it the tray would have four
    // rows and this choice would do nothing.
    f.model->choose(4);
    f.main.runUntilIdle();
    // A request without a date is how a reminder is removed.
    EXPECT_EQ(f.back->followUpChanges.back(),
              (std::pair<std::optional<Date>, ThreadID>{std::nullopt, kComposerThread}));
    EXPECT_EQ(f.announced.back(), "No reminder");
    EXPECT_EQ(f.model->followUp(kComposerThread), stored);  // until the stream says otherwise
}

// A follow-up that still waits is worded by remindAt, one that has fired by sentAt.
TEST(ComposerThreadReminders, WordTheFollowUpLine) {
    ComposerFixture f(true, "Europe/Berlin");
    timingMoveTo(f, timingWallClock(f, 2026, 1, 8, 10));  // a Thursday
    // From Thursday the 8th, a mail sent the same day reads "today", one sent on the 5th reads as
    // its weekday, and one sent on December 8 as its date. The last two cases leave remindAt
    // unset, since the fired line does not use it.
    const struct {
        const char* name;
        ThreadFollowUp followUp;
        std::string line;
    } cases[] = {
        {"waiting, later today",
         {.sentAt = timingWallClock(f, 2026, 1, 7, 9), .remindAt = timingWallClock(f, 2026, 1, 8, 17), .hasFired = false},
         "Reminds you Today " + timingEnglishTime("5:00", "PM") + " if nobody replies."},
        {"fired, sent today",
         {.sentAt = timingWallClock(f, 2026, 1, 8, 8), .remindAt = timingWallClock(f, 2026, 1, 8, 9), .hasFired = true},
         "No reply since today"},
        {"fired, sent on monday", {.sentAt = timingWallClock(f, 2026, 1, 5, 23), .hasFired = true}, "No reply since Mon"},
        {"fired, sent a month ago", {.sentAt = timingWallClock(f, 2025, 12, 8, 12), .hasFired = true},
         "No reply since Dec 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.model->followUpLine(c.followUp), c.line);
    }
}

// Each of these calls needs an open session whose draft is not being sent, and stays silent when
// it changes nothing.
TEST(ComposerDraftOptions, CancelScheduleAndReadReceiptRequestsChangeOnlyAnEditableDraft) {
    ComposerFixture f;
    // Without a session nothing happens.
    f.model->cancelSchedule();
    f.model->toggleReadReceipt();
    f.model->setAsksForReadReceipt(true);
    EXPECT_FALSE(f.model->session.get());
    EXPECT_TRUE(f.announced.empty());

    f.openSession(composerDraft("d1", std::nullopt, "Hello"));
    f.model->cancelSchedule();  // nothing scheduled
    EXPECT_TRUE(f.announced.empty());

    // Written straight into the draft, so there is a schedule to cancel without going through the
    // send later tray.
    f.model->editDraft([](ComposeDraft& draft) { draft.scheduledFor = Date(1s); });
    f.model->cancelSchedule();
    EXPECT_EQ(f.draft().scheduledFor, std::nullopt);
    EXPECT_EQ(f.announced, std::vector<std::string>{"Schedule cancelled"});

    f.model->setAsksForReadReceipt(true);
    // Setting the value it already has is silent: the list below holds "Asks for a read receipt"
    // once.
    f.model->setAsksForReadReceipt(true);
    EXPECT_TRUE(f.draft().asksForReadReceipt);
    f.model->toggleReadReceipt();
    EXPECT_FALSE(f.draft().asksForReadReceipt);
    f.main.runUntilIdle();
    EXPECT_EQ(f.announced,
              (std::vector<std::string>{"Schedule cancelled", "Asks for a read receipt", "No read receipt"}));
    ASSERT_FALSE(f.back->saved.empty());
    // The last save must hold the end state of all the edits, with the receipt off again and the
    // schedule gone.
    EXPECT_FALSE(f.back->saved.back().asksForReadReceipt);
    EXPECT_EQ(f.back->saved.back().scheduledFor, std::nullopt);

    // While the draft is being sent it stays as it is.
    f.model->editDraft([](ComposeDraft& draft) { draft.scheduledFor = Date(1s); });
    // Marking this draft as the one being submitted locks it. The schedule is put in first, so
    // that cancelSchedule has something it could wrongly remove.
    f.model->submittingDraftID.set("d1");
    f.model->cancelSchedule();
    f.model->toggleReadReceipt();
    EXPECT_EQ(f.draft().scheduledFor, Date(1s));
    EXPECT_FALSE(f.draft().asksForReadReceipt);
    EXPECT_EQ(f.announced.size(), 3u);
    f.model->submittingDraftID.set(std::nullopt);
}

// The wait is told in whole seconds, rounded up and never below zero: 9200 ms reads as 10 s, and a
// moment three seconds ago as 0 s.
TEST(ComposerReadReceipts, CountDownToTheirSendAndAreWithdrawnByTheUndoCommand) {
    const struct {
        const char* name;
        std::chrono::milliseconds ahead;
        const char* said;
        bool undoable;  // a moment already past ends the undo offer at once
    } cases[] = {
        {"ten seconds", 10s, "Sending receipt in 10 s", true},
        {"a part of a second rounds up", 9200ms, "Sending receipt in 10 s", true},
        {"a moment already past", -3s, "Sending receipt in 0 s", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        // sendsAt is taken from the fixture's clock, which then stands still, so the time left is
        // exactly c.ahead.
        const ComposeSendReceipt receipt{
            .id = "s1", .draftID = "rr1", .thread = kComposerThread, .sendsAt = f.time.now() + c.ahead};
        f.back->receiptAnswer = receipt;
        f.model->outbox.sendReadReceipt(kComposerThread, "m1");
        f.main.runUntilIdle();
        EXPECT_EQ(f.announced, std::vector<std::string>{c.said});
        if (!c.undoable) {
            // With the send moment past there is nothing left to withdraw, so the undo steps below
            // are skipped for this case.
            EXPECT_FALSE(f.model->outbox.canUndoSend());
            continue;
        }
        EXPECT_EQ(f.model->outbox.lastSend.get(), receipt);

        f.model->outbox.undoLastSend();
        f.main.runUntilIdle();
        // The undo names the send by its id, "s1", and not by the draft's id, "rr1".
        EXPECT_EQ(f.back->undoneSends, std::vector<std::string>{"s1"});
        EXPECT_FALSE(f.model->outbox.lastSend.get());
    }
}

}  // namespace
}  // namespace velmo
