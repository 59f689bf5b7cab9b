/*
 * Runs the composer and its outbox against a scripted back end and a clock moved by hand. The
 * sending tests follow a draft from the save through the checks and the submission to the undo
 * window, the send state and the way back to editing; the line tests cover how statuses become
 * wording, countdowns and the pill. The back end's log, saved drafts and answers are the shared
 * state: a test sets answers and delays first, acts on the model, then lets the queue run idle or
 * advances time before it looks. Queued work does not run until then, so an expectation placed
 * earlier would see the old state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/composer/composer_wording.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using SendState = ComposerModel::SendState;
using SendingTray = ComposerModel::Tray;
using FieldNote = ComposerModel::FieldNote;

// The empty name makes it equal to a participant parsed from a bare typed address, which the
// recipient tests compare against.
Participant sendingAddressee(std::string email) { return {.name = "", .email = std::move(email)}; }

// A draft that passes for sending: one recipient, a subject and a line of its own above a signature.
ComposeDraft readyDraft(std::string id, std::optional<ThreadID> thread = std::nullopt) {
    // The own text "See you at ten" is 14 characters long, the cursor position expected wherever
    // the focus returns to the body.
    ComposeDraft draft = composerDraft(std::move(id), std::move(thread), "See you at ten\n-- \nAnn");
    draft.to = {sendingAddressee("bo@y.de")};
    draft.subject = "Plans";
    return draft;
}

// The send's id is the draft's with "s-" before it, so a status meant for the same send has to be
// given "s-r1" for draft "r1".
ComposeSendReceipt receiptFor(const std::string& draftID, ComposerModel::Date sendsAt,
                              std::optional<ComposerModel::Date> scheduledFor = std::nullopt) {
    return {.id = "s-" + draftID, .draftID = draftID, .sendsAt = sendsAt, .scheduledFor = scheduledFor};
}

// Sets neither a thread nor a chosen time; a test that needs one adds it afterwards.
ComposeSendStatus statusOf(std::string id, std::string draftID, ComposeSendPhase phase) {
    return {.id = std::move(id), .draftID = std::move(draftID), .accountID = "a1", .phase = std::move(phase)};
}

long countOf(const std::vector<std::string>& log, const std::string& entry) {
    return std::count(log.begin(), log.end(), entry);
}

// Covers three reasons to ignore Send: no session, a send state other than idle, and a send still
// being checked. An empty log shows that not even the save was asked for.
TEST(ComposerSending, SendDoesNothingWithoutASessionWhileNotEditingOrWhileASendIsChecked) {
    ComposerFixture f;
    f.model->sendNow();
    f.main.runUntilIdle();
    EXPECT_TRUE(f.back->log.empty());

    f.openSession(readyDraft("r1"));
    f.model->sendState.set(SendState::sending());
    f.model->sendNow();
    f.main.runUntilIdle();
    EXPECT_TRUE(f.back->log.empty());

    f.model->sendState.set(SendState::idle());
    // Keeps the first send waiting in its checks, so the two requests that follow meet a running
    // send task.
    f.back->delays["friction"] = 1s;
    f.model->sendNow();
    f.main.runUntilIdle();
    f.model->sendNow();
    f.model->send(f.time.now() + 1h);
    f.time.advance(1s);
    // One save and one send: the second press and the request for a later time left no trace.
    EXPECT_EQ(f.back->log, (std::vector<std::string>{"save r1", "send r1"}));
}

// Two saves with different speeds would finish out of order if the send did not join the older
// one: the quick save would store "Lunch on Friday" at once, and the slow one would put "Lunch"
// over it a second later.
TEST(ComposerSending, ASendWaitsForTheSaveInFlightSoTheStoreEndsWithTheSentDraft) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    f.back->delays["save"] = 1s;
    f.model->setSubject("Lunch");
    // Lets the slow save start, so that it is under way with the first subject before the delay
    // changes.
    f.main.runUntilIdle();
    // The send's own save is quick; the older one must not land after it.
    f.back->delays["save"] = 0s;
    f.model->setSubject("Lunch on Friday");
    f.model->sendNow();
    f.main.runUntilIdle();
    f.time.advance(2s);
    ASSERT_FALSE(f.back->saved.empty());
    EXPECT_EQ(f.back->saved.back().subject, "Lunch on Friday");
    ASSERT_EQ(f.back->log.back(), "send r1");
    // The entry before the send has to be a save, since the back end sends what it stored last.
    EXPECT_EQ(f.back->log[f.back->log.size() - 2], "save r1") << "the send's save comes last before it";
}

TEST(ComposerSending, TypedAddressesJoinTheirFieldsBeforeTheChecks) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    // Writes straight into the input texts, as if typed and not yet committed. Send has to commit
    // them itself: the named form is split into name and address, it joins after the recipient
    // already there, and the blank one adds nobody.
    f.model->session.edit([](auto& open) {
        open->input[ComposerField::to] = "Cy <cy@z.de>";
        open->input[ComposerField::cc] = "dee@z.de";
        open->input[ComposerField::bcc] = " ";
    });
    f.model->sendNow();
    f.main.runUntilIdle();
    ASSERT_FALSE(f.back->saved.empty());
    EXPECT_EQ(f.back->saved.back().to,
              (std::vector<Participant>{sendingAddressee("bo@y.de"), {.name = "Cy", .email = "cy@z.de"}}));
    EXPECT_EQ(f.back->saved.back().cc, std::vector<Participant>{sendingAddressee("dee@z.de")});
    EXPECT_TRUE(f.back->saved.back().bcc.empty());
    EXPECT_EQ(f.back->log.back(), "send r1");
}

// Each blocking finding has to leave the draft open and unsent. The note goes to the first field
// that lists the address, a hidden row opens for it, and a finding without a field moves neither
// note nor focus.
TEST(ComposerSending, AFieldsFaultIsNotedThereAndNothingIsSent) {
    const SendFriction tooLarge{SendFriction::AttachmentsTooLarge{30'000'000, 25'000'000}};
    const struct {
        const char* name;
        std::vector<SendFriction> found;
        // Bcc stands before Cc in these rows, which matters when a case is added, since the values
        // are given by position.
        std::vector<Participant> bcc;
        std::vector<Participant> cc;
        std::optional<FieldNote> note;
        bool showsCc;
        bool showsBcc;
    } cases[] = {
        {"a bad address in To beats a warning before it",
         {{SendFriction::MissingAttachment{"attached"}}, {SendFriction::InvalidAddress{"bo@y.de"}}},
         {},
         {},
         FieldNote{ComposerField::to, "\u201cbo@y.de\u201d doesn\u2019t look like an address."},
         false,
         false},
        {"a bad address only in Bcc shows Bcc",
         {{SendFriction::InvalidAddress{"zed@"}}},
         {sendingAddressee("zed@")},
         {},
         FieldNote{ComposerField::bcc, "\u201czed@\u201d doesn\u2019t look like an address."},
         false,
         true},
        {"a bad address in Cc shows Cc",
         {{SendFriction::InvalidAddress{"zed@"}}},
         {},
         {sendingAddressee("zed@")},
         FieldNote{ComposerField::cc, "\u201czed@\u201d doesn\u2019t look like an address."},
         true,
         false},
        {"a bad address in no field goes on To",
         {{SendFriction::InvalidAddress{"ZED@"}}},
         {sendingAddressee("zed@")},
         {},
         FieldNote{ComposerField::to, "\u201cZED@\u201d doesn\u2019t look like an address."},
         false,
         false},
        {"no recipients", {{SendFriction::NoRecipients{}}}, {}, {}, FieldNote{ComposerField::to, "Add someone to send to."},
         false, false},
        {"files too large are only announced", {tooLarge}, {}, {}, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        ComposeDraft draft = readyDraft("r1");
        draft.cc = c.cc;
        draft.bcc = c.bcc;
        f.openSession(draft);
        // Both rows are hidden after opening, so a row seen later was opened by the report and not
        // by its recipients.
        f.model->session.edit([](auto& open) { open->showsCc = open->showsBcc = false; });
        // A focus with a known cursor: a field note has to replace it and clear the cursor, while
        // a mere announcement has to leave it untouched.
        f.model->requestFocus(ComposerField::body, 4);
        const auto focusBefore = f.model->focusRequest.get();
        f.back->frictionAnswer = c.found;
        f.model->sendNow();
        f.main.runUntilIdle();

        EXPECT_EQ(f.model->fieldNote.get(), c.note);
        EXPECT_EQ(f.model->tray.get(), std::nullopt);
        EXPECT_EQ(f.model->session.get()->showsCc, c.showsCc);
        EXPECT_EQ(f.model->session.get()->showsBcc, c.showsBcc);
        if (c.note) {
            EXPECT_EQ(f.model->focusRequest.get()->field, c.note->field);
            EXPECT_EQ(f.model->focusRequest.get()->cursor, std::nullopt);
            EXPECT_EQ(f.announced, std::vector<std::string>{c.note->text});
        } else {
            EXPECT_EQ(f.model->focusRequest.get(), focusBefore);
            // The expected text comes from the same wording function, because it depends on the
            // locale of the machine that runs the test.
            EXPECT_EQ(f.announced, std::vector<std::string>{*ComposerWording::fieldNote(tooLarge, Locale::current())});
        }
        EXPECT_EQ(f.back->sends.size(), 0U);
        EXPECT_TRUE(f.model->isEditing());
    }
}

// A time asked for has to survive the question: the send is stopped by a warning, the confirmation
// runs it again at that same time, and one more recipient makes a new warning that the earlier
// confirmation does not cover.
TEST(ComposerSending, AConfirmedWarningSendsAtTheFirstTimeAskedAndAnotherCountAsksAgain) {
    ComposerFixture f;
    // The checks count the recipients of a reply, as the back end's do.
    f.back->frictionRule = [](const ComposeDraft& draft) {
        std::vector<SendFriction> found;
        // Depends on the draft it is given instead of a fixed answer, so that adding a recipient
        // changes the finding from 12 to 13.
        if (draft.recipientCount() > 10) found.push_back({SendFriction::ManyRecipients{int(draft.recipientCount())}});
        return found;
    };
    ComposeDraft draft = readyDraft("r1", kComposerThread);
    // One recipient in To and the eleven from p2 to p12 in Cc make 12, above the limit of 10 in
    // the rule.
    for (int i = 2; i <= 12; ++i) draft.cc.push_back(sendingAddressee("p" + std::to_string(i) + "@y.de"));
    f.openSession(draft);
    const ComposerModel::Date later = f.time.now() + 2h;

    f.model->send(later);
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->tray.get(), SendingTray::friction({SendFriction::ManyRecipients{12}}));
    EXPECT_EQ(f.model->pendingSchedule.get(), later);
    EXPECT_TRUE(f.back->schedules.empty());
    EXPECT_TRUE(f.model->isEditing());

    // A failed submission leaves the draft open and idle, so the same session can go on to the
    // second question.
    f.back->sendAnswer = ComposeSendOutcome::failed();
    f.model->choose();
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->schedules, (std::vector<std::pair<std::string, MailComposing::Date>>{{"r1", later}}));
    EXPECT_EQ(f.model->pendingSchedule.get(), std::nullopt);
    EXPECT_EQ(f.model->sendFailure.get(), "Couldn\u2019t send. Your draft is saved.");
    EXPECT_EQ(f.announced.back(), "Couldn\u2019t send. Your draft is saved.");
    EXPECT_TRUE(f.model->isEditing());

    f.model->addRecipient(sendingAddressee("p13@y.de"), ComposerField::cc);
    f.model->sendNow();
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->tray.get(), SendingTray::friction({SendFriction::ManyRecipients{13}}));
    // The one submission is the confirmed one for later; the send with 13 recipients stopped at
    // its question.
    EXPECT_EQ(f.back->schedules.size() + f.back->sends.size(), 1U);
}

// The focus depends on both the warning and the kind of draft. An empty subject leads to the
// subject field, except on a reply, which goes to the end of its own text at 14, as a warning
// about a file does.
TEST(ComposerSending, TheWayBackFromAWarningFocusesWhereItCanBeMended) {
    const SendFriction emptySubject{SendFriction::EmptySubject{}};
    const SendFriction missingFile{SendFriction::MissingAttachment{"attached"}};
    const struct {
        const char* name;
        ComposeDraft::Kind kind;
        SendFriction found;
        bool byEscape;
        ComposerModel::Field field;
        std::optional<int> cursor;
    } cases[] = {
        {"no subject on a new mail", ComposeDraft::Kind::new_, emptySubject, false, ComposerField::subject, std::nullopt},
        {"no subject on a forward, by Escape", ComposeDraft::Kind::forward, emptySubject, true, ComposerField::subject,
         std::nullopt},
        {"no subject on a reply", ComposeDraft::Kind::reply, emptySubject, false, ComposerField::body, 14},
        {"a file spoken of", ComposeDraft::Kind::new_, missingFile, true, ComposerField::body, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        ComposeDraft draft = readyDraft("r1", kComposerThread);
        draft.kind = c.kind;
        f.openSession(draft);
        f.back->frictionAnswer = {c.found};
        // Sent with a time, so that the test can see the way back forget it; a later plain Send
        // must not inherit it.
        f.model->send(f.time.now() + 1h);
        f.main.runUntilIdle();
        ASSERT_EQ(f.model->tray.get(), SendingTray::friction(c.found));

        if (c.byEscape) {
            // True says that the key was used up by the tray, so nothing else is closed by it.
            EXPECT_TRUE(f.model->dismiss());
        } else {
            f.model->backToDraft();
        }
        EXPECT_EQ(f.model->tray.get(), std::nullopt);
        EXPECT_EQ(f.model->pendingSchedule.get(), std::nullopt);
        EXPECT_EQ(f.model->focusRequest.get()->field, c.field);
        EXPECT_EQ(f.model->focusRequest.get()->cursor, c.cursor);
        EXPECT_TRUE(f.model->session.get());  // Escape left the tray, not the draft
        EXPECT_TRUE(f.back->sends.empty() && f.back->schedules.empty());
    }
}

// The submission takes a second, and the second press falls into it. Without the guard on the
// running task the same mail would be queued twice.
TEST(ComposerSending, ASecondSendWhileTheFirstIsSubmittedQueuesNothing) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    f.back->sendAnswer = ComposeSendOutcome::queued(receiptFor("r1", f.time.now() + 10s));
    f.back->delays["send"] = 1s;
    f.model->sendNow();
    f.main.runUntilIdle();
    ASSERT_EQ(f.back->log, (std::vector<std::string>{"save r1", "send r1"}));

    f.model->sendNow();
    f.main.runUntilIdle();
    f.time.advance(1s);
    EXPECT_EQ(countOf(f.back->log, "send r1"), 1);
    // The start is one second after the press: the clock is read when the receipt arrives, not
    // when Send is pressed.
    EXPECT_EQ(f.model->sendState.get(), SendState::undoable(*f.model->outbox.lastSend.get(), f.time.now()));
}

// Pressing Send freezes the draft, so "Three", the inserted mark and the late subject are refused.
// If one of them were saved after the send, the back end would hold a draft again for a mail it
// has already taken.
TEST(ComposerSending, AnEditDuringTheSubmissionWritesNoDraftBackAfterTheBackEndTookIt) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    f.back->sendAnswer = ComposeSendOutcome::queued(receiptFor("r1", f.time.now() + 10s));
    f.back->delays["save"] = 1s;
    f.back->delays["send"] = 1s;
    // A save in flight and one more asked for when Send is pressed.
    f.model->setBody("One");
    f.model->setBody("Two");
    f.main.runUntilIdle();
    f.model->sendNow();
    f.model->setBody("Three");
    f.model->insertIntoBody("!", 0);
    f.time.advance(1s);
    f.model->setSubject("Late");
    f.time.advance(1s);
    // Seven seconds have passed in all: enough for the delayed saves and the send to finish in
    // turn, and short of the 10 s send moment, so the state is still undoable.
    f.time.advance(5s);

    ASSERT_FALSE(f.back->log.empty());
    EXPECT_EQ(f.back->log.back(), "send r1");
    EXPECT_EQ(f.back->saved.back().body, "Two");
    EXPECT_TRUE(std::holds_alternative<SendState::Undoable>(f.model->sendState->value));
}

// The draft is frozen while the submission runs and has to be free again after each kind of
// refusal. The edit at the end shows that it reaches the back end once more, not just that the
// flag was cleared.
TEST(ComposerSending, ABlockedOrFailedSubmissionThawsTheDraft) {
    const struct {
        const char* name;
        ComposeSendOutcome outcome;
        std::optional<FieldNote> note;
        std::optional<std::string> failure;
    } cases[] = {
        {"blocked", ComposeSendOutcome::blocked({SendFriction::NoRecipients{}}),
         FieldNote{ComposerField::to, "Add someone to send to."}, std::nullopt},
        {"failed", ComposeSendOutcome::failed(), std::nullopt, "Couldn\u2019t send. Your draft is saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        f.openSession(readyDraft("r1"));
        f.back->sendAnswer = c.outcome;
        f.back->delays["send"] = 1s;
        f.model->sendNow();
        f.main.runUntilIdle();
        EXPECT_FALSE(f.model->isEditing());
        EXPECT_EQ(f.model->submittingDraftID.get(), "r1");

        f.time.advance(1s);
        EXPECT_TRUE(f.model->isEditing());
        EXPECT_EQ(f.model->fieldNote.get(), c.note);
        EXPECT_EQ(f.model->sendFailure.get(), c.failure);
        f.model->setSubject("Again");
        f.main.runUntilIdle();
        EXPECT_EQ(f.back->saved.back().subject, "Again");
    }
}

// The back end would send what it last stored: a send whose save fails sends nothing, says why,
// and leaves the draft open, its save tried again.
TEST(ComposerSending, ASendWhoseSaveFailsSendsNothingAndKeepsTheDraftOpen) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    f.back->savesFail = true;
    // A queued answer stands ready, so an empty list of sends shows that the submission was not
    // asked for at all.
    f.back->sendAnswer = ComposeSendOutcome::queued(receiptFor("r1", f.time.now() + 10s));
    f.model->sendNow();
    f.main.runUntilIdle();
    EXPECT_TRUE(f.back->sends.empty());
    EXPECT_TRUE(f.model->isEditing());
    EXPECT_TRUE(f.model->draftUnsaved.get());
    EXPECT_EQ(f.model->sendFailure.get(), "Couldn\u2019t send: the draft couldn\u2019t be saved.");

    f.back->savesFail = false;
    // Long enough for the save to be tried again without any edit; the flag for unsaved changes
    // clears once it succeeds.
    f.time.advance(5s);
    ASSERT_FALSE(f.back->saved.empty());
    EXPECT_EQ(f.back->saved.back().body, readyDraft("r1").body);
    EXPECT_FALSE(f.model->draftUnsaved.get());
}

// At 9.2 s the undo window ends and the state turns to sending, with the last send forgotten. The
// composer then stays for 1500 ms: it is still there after 1499 ms and gone one millisecond later,
// although no status has arrived.
TEST(ComposerSending, TheComposerClosesAfterTheSendMomentEvenWhileStillSending) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    // Not a whole number of seconds, so the announcement shows that the countdown rounds up: 9.2 s
    // reads as 10 s.
    const ComposeSendReceipt receipt = receiptFor("r1", f.time.now() + 9200ms);
    f.back->sendAnswer = ComposeSendOutcome::queued(receipt);
    int sends = 0;
    f.model->onSend = [&sends] { ++sends; };
    f.model->sendNow();
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->sendState.get(), SendState::undoable(receipt, f.time.now()));
    EXPECT_EQ(f.model->outbox.lastSend.get(), receipt);
    EXPECT_EQ(f.model->outbox.lastSendStartedAt.get(), f.time.now());
    EXPECT_EQ(f.announced, std::vector<std::string>{"Sending in 10 s"});
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(f.model->outbox.canUndoSend());

    f.time.advance(9200ms);
    EXPECT_EQ(f.model->sendState.get(), SendState::sending());
    EXPECT_EQ(f.model->outbox.lastSend.get(), std::nullopt);
    EXPECT_EQ(f.model->outbox.lastSendStartedAt.get(), std::nullopt);
    f.time.advance(1499ms);
    EXPECT_TRUE(f.model->session.get());
    f.time.advance(1ms);
    EXPECT_EQ(f.model->session.get(), std::nullopt);
    EXPECT_EQ(f.model->sendState.get(), SendState::idle());
}

// A sent draft closes itself after a short hold, unless holdsSent is set; then it stays open and
// keeps showing Sent.
TEST(ComposerSending, ASentDraftShowsSentForTheHoldUnlessTheComposerHoldsIt) {
    for (const bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "held" : "not held");
        ComposerFixture f;
        f.model->holdsSent = holds;
        f.openSession(readyDraft("r1"));
        f.back->sendAnswer = ComposeSendOutcome::queued(receiptFor("r1", f.time.now() + 10s));
        f.model->sendNow();
        f.main.runUntilIdle();
        f.time.advance(10s);
        f.model->outbox.applyStatuses({statusOf("s-r1", "r1", ComposeSendPhase::sent())});
        EXPECT_EQ(f.model->sendState.get(), SendState::sent());
        EXPECT_EQ(f.announced.back(), "Sent");

        // Longer than the hold but shorter than the 1500 ms after which a composer still sending
        // closes, so it is the hold that closes it here.
        f.time.advance(1100ms);
        EXPECT_EQ(f.model->session.get().has_value(), holds);
        EXPECT_EQ(f.model->sendState.get(), holds ? SendState::sent() : SendState::idle());
    }
}

// A draft can have more than one send in a listing, and the last one decides. Followed one after
// another, "failed, then sent" would first report a failure that no longer holds and have it
// dismissed.
TEST(ComposerSending, SeveralStatusesOfTheOpenDraftSettleByTheLast) {
    const auto refused = ComposeSendPhase::failed(SendFailureReason::refused);
    const struct {
        const char* name;
        std::vector<ComposeSendPhase> phases;
        SendState state;
        std::optional<std::string> failure;
        std::vector<std::string> forgotten;
    } cases[] = {
        {"failed, then sent", {refused, ComposeSendPhase::sent()}, SendState::sent(), std::nullopt, {}},
        {"sent, then failed", {ComposeSendPhase::sent(), refused}, SendState::idle(),
         "Couldn\u2019t send. The mail server didn\u2019t accept it.", {"s2"}},
        {"sent, then still sending", {ComposeSendPhase::sent(), ComposeSendPhase::sending()}, SendState::sending(),
         std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        f.openSession(readyDraft("r1"));
        f.model->sendState.set(SendState::sending());
        // A status of another draft leads the list and must not settle the open one, although it
        // says sent.
        std::vector<ComposeSendStatus> listed{statusOf("x", "other", ComposeSendPhase::sent())};
        for (std::size_t i = 0; i < c.phases.size(); ++i) {
            // Ids count from s1 in listed order, so the failure in "sent, then failed" is s2, the
            // one expected to be dismissed.
            listed.push_back(statusOf("s" + std::to_string(i + 1), "r1", c.phases[i]));
        }
        const int listingsBefore = f.back->draftListings;
        f.model->outbox.applyStatuses(listed);
        f.main.runUntilIdle();
        EXPECT_EQ(f.model->sendState.get(), c.state);
        EXPECT_EQ(f.model->sendFailure.get(), c.failure);
        EXPECT_EQ(f.back->dismissed, c.forgotten);
        EXPECT_EQ(f.model->outbox.outgoing.get(), listed);
        // Compared with the count taken just before, since opening the session may have listed the
        // drafts already.
        EXPECT_GT(f.back->draftListings, listingsBefore);
        if (c.failure) {
            EXPECT_EQ(f.announced.back(), *c.failure);
            EXPECT_TRUE(f.model->isEditing());
        }
    }
}

// Reloading on each listing would be wasted work, so just a difference in the phases counts:
// another time, another number of sends or another reason does, while a changed subject does not.
TEST(ComposerSending, DraftsReloadOnlyWhenAPhaseChanges) {
    ComposerFixture f;
    const auto later = f.time.now() + 1h;
    const std::vector<ComposeSendStatus> first{statusOf("s1", "r1", ComposeSendPhase::scheduled(later))};
    const struct {
        const char* name;
        std::vector<ComposeSendStatus> next;
        bool reloads;
    } cases[] = {
        {"the same phases, another subject", {[&] { auto s = first[0]; s.subject = "New"; return s; }()}, false},
        {"another time", {statusOf("s1", "r1", ComposeSendPhase::scheduled(later + 1s))}, true},
        {"another count", {}, true},
        {"another reason", {statusOf("s1", "r1", ComposeSendPhase::failed(SendFailureReason::unreachable))}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the baseline back for each case and lets its own reload finish before the count is
        // taken.
        f.model->outbox.applyStatuses(first);
        f.main.runUntilIdle();
        const int before = f.back->draftListings;
        f.model->outbox.applyStatuses(c.next);
        f.main.runUntilIdle();
        EXPECT_EQ(f.back->draftListings > before, c.reloads);
    }
}

// The undo of a scheduled mail does not last until its send moment 26 h ahead; it ends 10 s after
// queuing, true at 9999 ms and false one millisecond later.
TEST(ComposerSending, ASendForLaterClosesTheComposerAndStaysUndoableForTheWindow) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    const ComposerModel::Date at = f.time.now() + 26h;
    const ComposeSendReceipt receipt = receiptFor("r1", at, at);
    f.back->sendAnswer = ComposeSendOutcome::queued(receipt);
    f.model->send(at);
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->session.get(), std::nullopt);
    EXPECT_EQ(f.model->sendState.get(), SendState::idle());
    EXPECT_EQ(f.model->outbox.lastSend.get(), receipt);
    // The clock starts at midnight on a Thursday, so 26 h later is Friday at 2:00. The time and AM
    // are joined by a narrow no-break space.
    EXPECT_EQ(f.announced, std::vector<std::string>{"Scheduled for Fri 2:00\u202fAM"});

    f.time.advance(9999ms);
    EXPECT_TRUE(f.model->outbox.canUndoSend());
    f.time.advance(1ms);
    EXPECT_FALSE(f.model->outbox.canUndoSend());
}

// The draft comes back with its time still set. As the last send it is stored without that time
// first, so reopening has to wait for the slow save.
TEST(ComposerSending, UndoingAScheduledLastSendStoresTheDraftWithoutItsTimeBeforeReopening) {
    ComposerFixture f;
    const ComposerModel::Date at = f.time.now() + 26h;
    ComposeDraft scheduled = readyDraft("r1", kComposerThread);
    scheduled.scheduledFor = at;
    std::vector<ThreadID> revealed;
    f.model->revealThread = [&revealed](ThreadID thread) { revealed.push_back(std::move(thread)); };
    // The last send is put in place directly, with a chosen time, so that no composer has to be
    // opened and closed first.
    f.model->outbox.lastSend.set(receiptFor("r1", at, at));
    f.model->outbox.lastSendStartedAt.set(f.time.now());
    f.back->undoAnswer = scheduled;
    f.back->delays["save"] = 1s;

    f.model->outbox.undoLastSend();
    // Runs everything up to the delayed save: the undo has been asked for and the last send is
    // cleared, but the session is still empty.
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->undoneSends, std::vector<std::string>{"s-r1"});
    EXPECT_EQ(f.model->outbox.lastSend.get(), std::nullopt);
    EXPECT_EQ(f.model->outbox.lastSendStartedAt.get(), std::nullopt);
    EXPECT_EQ(f.model->session.get(), std::nullopt);  // not before the draft is stored

    f.time.advance(1s);
    ASSERT_EQ(f.back->saved.size(), 1U);
    EXPECT_EQ(f.back->saved[0].scheduledFor, std::nullopt);
    ASSERT_TRUE(f.model->session.get());
    EXPECT_EQ(f.draft().scheduledFor, std::nullopt);
    // The end of the own text above the signature, as returnToDrafts measures it.
    EXPECT_EQ(f.model->focusRequest.get()->cursor, 14);
    EXPECT_EQ(f.announced, std::vector<std::string>{"Back in your drafts"});
    EXPECT_EQ(revealed, std::vector<ThreadID>{kComposerThread});
}

// No last send is set, so the id is undone as an ordinary entry: nothing is saved, and the draft
// opens with its time as it came.
TEST(ComposerSending, UndoOfASendThatIsNotTheLastOneReopensItAsTheBackEndGivesIt) {
    ComposerFixture f;
    ComposeDraft scheduled = readyDraft("r1");
    scheduled.scheduledFor = f.time.now() + 26h;
    f.back->undoAnswer = scheduled;
    f.model->outbox.undoSend("s-r1");
    f.main.runUntilIdle();
    EXPECT_TRUE(f.back->saved.empty());
    ASSERT_TRUE(f.model->session.get());
    EXPECT_EQ(f.draft().scheduledFor, scheduled.scheduledFor);

    // Too late: nothing comes back and nothing is said.
    f.model->closeSession();
    f.announced.clear();
    // No draft in the answer means that the mail has already gone; the undo then ends in silence,
    // with no session opened.
    f.back->undoAnswer.reset();
    f.model->outbox.undoSend("s-r2");
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->session.get(), std::nullopt);
    EXPECT_TRUE(f.announced.empty());
}

// Undo while the composer still shows the window has to turn the same draft back into an editable
// one and end the watch on that window.
TEST(ComposerSending, UndoInTheWindowReopensTheDraftForEditing) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    f.back->sendAnswer = ComposeSendOutcome::queued(receiptFor("r1", f.time.now() + 10s));
    f.model->sendNow();
    f.main.runUntilIdle();
    f.back->undoAnswer = readyDraft("r1");
    f.model->outbox.undoSend();
    f.main.runUntilIdle();
    EXPECT_TRUE(f.model->isEditing());
    EXPECT_EQ(f.model->outbox.lastSend.get(), std::nullopt);
    // The cancelled window no longer moves the send state.
    f.time.advance(15s);
    EXPECT_EQ(f.model->sendState.get(), SendState::idle());
    EXPECT_TRUE(f.model->session.get());
}

// A failed mail is no longer queued, so there is nothing to undo: its failure is dismissed and its
// stored draft opened, with the reason shown beside it.
TEST(ComposerSending, UndoFromAFailedLineReopensTheDraftWithTheFailure) {
    ComposerFixture f;
    // The wanted draft is second, so simply opening the first stored one would be noticed.
    f.back->storedDrafts = {readyDraft("r0"), readyDraft("r1")};
    const auto failed = statusOf("s1", "r1", ComposeSendPhase::failed(SendFailureReason::attachmentMissing));
    f.model->outbox.undoOrReopen(failed);
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->dismissed, std::vector<std::string>{"s1"});
    EXPECT_TRUE(f.back->undoneSends.empty());
    ASSERT_TRUE(f.model->session.get());
    EXPECT_EQ(f.model->session.get()->id(), "r1");
    EXPECT_EQ(f.model->sendFailure.get(), "Couldn\u2019t send. An attached file is no longer there.");

    // Any other line is undone.
    f.model->outbox.undoOrReopen(statusOf("s2", "r2", ComposeSendPhase::scheduled(f.time.now() + 1h)));
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->undoneSends, std::vector<std::string>{"s2"});
}

// These actions come from the outgoing list and may concern a mail other than the open one, so a
// refusal must not show on the open draft, and a queued receipt must not change its send state.
TEST(ComposerSending, SendingNowOrAgainAdoptsOnlyAQueuedReceiptAsTheLastSend) {
    enum class Answer { queued, failed, blocked };
    const struct {
        const char* name;
        bool retry;
        ComposeSendPhase phase;
        Answer answer;
        // How many submissions the back end should see; 0 for a retry of something that has not
        // failed.
        std::size_t asked;
    } cases[] = {
        {"scheduled, sent now", false, ComposeSendPhase::scheduled({}), Answer::queued, 1},
        {"scheduled, refused", false, ComposeSendPhase::scheduled({}), Answer::failed, 1},
        {"failed, retried", true, ComposeSendPhase::failed(SendFailureReason::unreachable), Answer::queued, 1},
        {"failed, blocked again", true, ComposeSendPhase::failed(SendFailureReason::unreachable), Answer::blocked, 1},
        {"retrying what did not fail", true, ComposeSendPhase::sending(), Answer::queued, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        // A draft with another id stays open throughout, which makes the checks on its send state
        // and field note meaningful.
        f.openSession(readyDraft("open"));
        int sends = 0;
        f.model->onSend = [&sends] { ++sends; };
        switch (c.answer) {
        case Answer::queued:
            f.back->sendAnswer = ComposeSendOutcome::queued(receiptFor("r1", f.time.now() + 10s));
            break;
        case Answer::failed:
            f.back->sendAnswer = ComposeSendOutcome::failed();
            break;
        case Answer::blocked:
            f.back->sendAnswer = ComposeSendOutcome::blocked({SendFriction::NoRecipients{}});
            break;
        }
        const auto status = statusOf("s1", "r1", c.phase);
        if (c.retry) {
            f.model->outbox.retrySend(status);
        } else {
            f.model->outbox.sendScheduledNow(status);
        }
        f.main.runUntilIdle();
        const bool adopts = c.asked > 0 && c.answer == Answer::queued;
        // Builds a list of that many "r1" entries, so 0 expects an empty list.
        EXPECT_EQ(f.back->sends, std::vector<std::string>(c.asked, "r1"));
        EXPECT_EQ(f.model->outbox.lastSend.get().has_value(), adopts);
        EXPECT_EQ(sends, adopts ? 1 : 0);
        // Even an adopted receipt is silent here, unlike a send from the composer.
        EXPECT_TRUE(f.announced.empty());
        EXPECT_EQ(f.model->sendState.get(), SendState::idle());
        EXPECT_EQ(f.model->fieldNote.get(), std::nullopt);
        if (adopts) {
            EXPECT_EQ(f.model->outbox.lastSendStartedAt.get(), f.time.now());
            f.time.advance(10s);  // its undo window ends with its send moment
            EXPECT_FALSE(f.model->outbox.canUndoSend());
        }
    }
}

// A read receipt has no composer to follow it, so its undo has to end from its receipt alone, at 5
// s.
TEST(ComposerSending, AReadReceiptStopsBeingUndoableAtItsSendMoment) {
    ComposerFixture f;
    f.back->receiptAnswer = ComposeSendReceipt{.id = "s1", .draftID = "rr1", .sendsAt = f.time.now() + 5s};
    f.model->outbox.sendReadReceipt(kComposerThread, "m1");
    f.main.runUntilIdle();
    EXPECT_TRUE(f.model->outbox.canUndoSend());
    f.time.advance(5s);
    EXPECT_FALSE(f.model->outbox.canUndoSend());
}

// The remaining time rounds up: 9.2 s reads 10 s and 4.1 s reads 5 s. A mail with a chosen time
// counts down from 15 s on, while at 15.5 s it still shows its date. A missing connection is named
// before being offline.
TEST(ComposerOutgoingLines, WordEachStatus) {
    using Kind = ComposerOutbox::OutgoingLine::Kind;
    ComposerFixture f;
    const auto now = f.time.now();
    auto later = [now](std::chrono::milliseconds ahead) {
        auto status = statusOf("s1", "r1", ComposeSendPhase::scheduled(now + ahead));
        // The chosen time is what separates a mail meant for later from one in its plain undo
        // countdown; statusOf alone leaves it out.
        status.scheduledFor = now + ahead;
        return status;
    };
    auto receipt = statusOf("s1", "rr", ComposeSendPhase::scheduled(now + 4100ms));
    receipt.isReadReceipt = true;
    const auto retrying = statusOf("s1", "r1", ComposeSendPhase::retrying());
    const struct {
        const char* name;
        ComposeSendStatus status;
        bool connected;
        bool offline;
        Kind kind;
        std::string text;
    } cases[] = {
        {"9.2 s left", statusOf("s1", "r1", ComposeSendPhase::scheduled(now + 9200ms)), true, false,
         Kind::undoable(now + 9200ms, now), "Sending in 10 s"},
        {"15 s ahead counts down", later(15s), true, false, Kind::undoable(now + 15s, now), "Sending in 15 s"},
        {"15.5 s ahead is scheduled", later(15500ms), true, false, Kind::scheduled(false), "Scheduled for Today 12:00\u202fAM"},
        {"a read receipt", receipt, true, false, Kind::undoable(now + 4100ms, now), "Sending receipt in 5 s"},
        {"a send moment passed", statusOf("s1", "r1", ComposeSendPhase::scheduled(now - 1s)), true, false, Kind::sending(),
         "Sending\u2026"},
        {"failed", statusOf("s1", "r1", ComposeSendPhase::failed(SendFailureReason::unreachable)), true, false,
         Kind::failed(), "Couldn\u2019t send. The mail server couldn\u2019t be reached."},
        {"offline", retrying, true, true, Kind::waitingOffline(), "Sends when you are back online."},
        {"not connected beats offline", retrying, false, true, Kind::waitingOffline(),
         "Sends once the account is connected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.back->connected = c.connected;
        f.model->isOffline.set(c.offline);
        const auto line = f.model->outbox.outgoingLine(c.status, now);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.id, "s1");
        EXPECT_EQ(line.status, c.status);
    }

    // As the last send, a scheduled mail can be undone and its countdown starts when it was queued.
    f.model->outbox.lastSend.set(receiptFor("r1", now + 1h));
    // The line belongs to the last send by the id of the send, so the receipt's "s-r1" is changed
    // to the "s1" of the status.
    f.model->outbox.lastSend.edit([](auto& sent) { sent->id = "s1"; });
    f.model->outbox.lastSendStartedAt.set(now - 2s);
    EXPECT_EQ(f.model->outbox.outgoingLine(later(1h), now).kind, Kind::scheduled(true));
    // The countdown starts when the mail was queued, 2 s ago, so its whole span is 5 s with 3 s
    // left.
    EXPECT_EQ(f.model->outbox.outgoingLine(later(3s), now).kind, Kind::undoable(now + 3s, now - 2s));
}

// A send whose account needs a new sign-in, or whose account's last sync step failed, waits for
// that account, as the sidebar and the notices say; offline still wins over a failed step, and
// another account's trouble holds nothing back.
TEST(ComposerOutgoingLines, ASendWaitsForItsAccountThatNeedsSignInOrFails) {
    using Kind = ComposerOutbox::OutgoingLine::Kind;
    ComposerFixture f;
    const auto retrying = statusOf("s1", "r1", ComposeSendPhase::retrying());
    // The address is the same for each account, so a match has to come from the id; the statuses
    // belong to "a1".
    const auto account = [](std::string id, AccountSyncState state) {
        return AccountSummary{.id = std::move(id), .email = "ann@example.com", .syncState = state};
    };
    const struct {
        const char* name;
        std::vector<AccountSummary> accounts;
        bool offline;
        Kind kind;
        std::string text;
    } cases[] = {
        {"its account needs a new sign-in", {account("a1", AccountSyncState::needsReauth)}, false,
         Kind::waitingOffline(), "Sends once the account is connected."},
        {"and so even offline", {account("a1", AccountSyncState::needsReauth)}, true, Kind::waitingOffline(),
         "Sends once the account is connected."},
        {"its account's last step failed", {account("a1", AccountSyncState::error)}, false, Kind::waitingOffline(),
         "Sends once the account is connected."},
        {"offline over a failed step", {account("a1", AccountSyncState::error)}, true, Kind::waitingOffline(),
         "Sends when you are back online."},
        {"another account fails",
         {account("a1", AccountSyncState::idle), account("a2", AccountSyncState::error),
          account("a3", AccountSyncState::needsReauth)},
         false, Kind::sending(), "Sending\u2026"},
    };
    // Each case replaces both the accounts and the offline flag, so the order of the cases does
    // not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.model->accounts.set(c.accounts);
        f.model->isOffline.set(c.offline);
        const auto line = f.model->outbox.outgoingLine(retrying, f.time.now());
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.text, c.text);
    }
}

// Once the composer has closed on a send still on its way, what is announced follows the pill:
// the countdown announced at the start does not stand for the whole outage.
TEST(ComposerOutgoingLines, TheAnnouncementFollowsTheSendAfterTheComposerClosed) {
    ComposerFixture f;
    f.model->accounts.set({AccountSummary{.id = "a1", .email = "ann@example.com"}});
    f.openSession(readyDraft("r1"));
    const ComposeSendReceipt receipt = receiptFor("r1", f.time.now() + 10s);
    f.back->sendAnswer = ComposeSendOutcome::queued(receipt);
    f.model->sendNow();
    f.main.runUntilIdle();
    f.model->outbox.applyStatuses({statusOf("s-r1", "r1", ComposeSendPhase::scheduled(receipt.sendsAt))});
    f.time.advance(10s);
    f.model->outbox.applyStatuses({statusOf("s-r1", "r1", ComposeSendPhase::sending())});
    // The open composer says "Sending…" itself until it closes.
    EXPECT_EQ(f.announced, std::vector<std::string>{"Sending in 10 s"});
    // The time after which a composer that is still sending closes. From then on the outbox
    // announces, beginning with the current wording.
    f.time.advance(1500ms);
    ASSERT_EQ(f.model->session.get(), std::nullopt);
    EXPECT_EQ(f.announced.back(), "Sending\u2026");

    // Gmail fails: the account's step fails and the mail waits for it.
    f.model->accounts.edit([](auto& accounts) { accounts[0].syncState = AccountSyncState::error; });
    // The account's state has changed but the status has not, so the announcement is asked to
    // catch up here; the retrying status that follows has the same wording and is not announced
    // twice.
    f.model->outbox.followAnnouncedSend();
    f.model->outbox.applyStatuses({statusOf("s-r1", "r1", ComposeSendPhase::retrying())});
    EXPECT_EQ(f.announced.back(), "Sends once the account is connected.");
    f.model->accounts.edit([](auto& accounts) { accounts[0].syncState = AccountSyncState::idle; });
    f.model->outbox.followAnnouncedSend();
    f.model->outbox.applyStatuses({statusOf("s-r1", "r1", ComposeSendPhase::sent())});
    // The same status again must not announce "Sent" a second time.
    f.model->outbox.applyStatuses({statusOf("s-r1", "r1", ComposeSendPhase::sent())});
    EXPECT_EQ(f.announced, (std::vector<std::string>{"Sending in 10 s", "Sending\u2026",
                                                     "Sends once the account is connected.", "Sending\u2026", "Sent"}));

    // A mail that goes while its composer is still open is told "Sent" by the composer alone.
    ComposerFixture open;
    open.openSession(readyDraft("r2"));
    open.back->sendAnswer = ComposeSendOutcome::queued(receiptFor("r2", open.time.now() + 10s));
    open.model->sendNow();
    open.main.runUntilIdle();
    open.time.advance(10s);
    open.model->outbox.applyStatuses({statusOf("s-r2", "r2", ComposeSendPhase::sent())});
    // Lets the hold on the sent draft run out, so the repeated status below arrives with the
    // composer closed and could be announced by the outbox.
    open.time.advance(2s);
    ASSERT_EQ(open.model->session.get(), std::nullopt);
    open.model->outbox.applyStatuses({statusOf("s-r2", "r2", ComposeSendPhase::sent())});
    EXPECT_EQ(open.announced, (std::vector<std::string>{"Sending in 10 s", "Sent"}));
}

// The undo time runs on the monotonic clock, and so does the countdown of its lines, however often
// they are made again: a wall clock set back an hour or forward a day two seconds in reads 8 s.
TEST(ComposerOutgoingLines, TheCountdownIgnoresAWallClockSetMeanwhile) {
    using Kind = ComposerOutbox::OutgoingLine::Kind;
    for (const Duration shift : {Duration(-1h), Duration(24h)}) {
        SCOPED_TRACE(shift.count());
        ComposerFixture f;
        const auto now = f.time.now();
        // No chosen time and no last send, so the line is an undo countdown whose start is the
        // moment it is made.
        f.model->outbox.applyStatuses({statusOf("s1", "d1", ComposeSendPhase::scheduled(now + 10s))});
        EXPECT_EQ(f.model->outbox.outgoingLineOutside(std::nullopt, f.model->clock())->text, "Sending in 10 s");
        f.time.advance(2s);
        // Changes the wall clock after two seconds, between two readings of the same send.
        // Counting by the wall clock would make the 8 s left far too long or already over.
        f.wallShift = shift;
        const auto line = f.model->outbox.outgoingLineOutside(std::nullopt, f.model->clock());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, "Sending in 8 s");
        // Made anew at 2 s, the line starts there, without the shift.
        EXPECT_EQ(line->kind, Kind::undoable(now + 10s, now + 2s));
        EXPECT_EQ(f.model->outbox.outgoingLineInThread(std::nullopt, f.model->clock())->text, "Sending in 8 s");
        // A view made from the line counts on from the same start.
        EXPECT_EQ(f.model->outbox.countdownClock(*line)(), now + 2s);
    }
}

// A receipt that arrives 3 s after its own send moment must not be announced with a negative
// count.
TEST(ComposerOutgoingLines, TheAnnouncedCountdownOfAPassedMomentIsZero) {
    ComposerFixture f;
    f.openSession(readyDraft("r1"));
    f.back->sendAnswer = ComposeSendOutcome::queued(receiptFor("r1", f.time.now() - 3s));
    f.model->sendNow();
    f.main.runUntilIdle();
    EXPECT_EQ(f.announced, std::vector<std::string>{"Sending in 0 s"});
}

// Three entries are left out for different reasons: exactly 15 s ahead already counts down, the
// open draft is shown by the composer, and one has no chosen time. The remaining two are listed as
// late, soon and come out sorted by time.
TEST(ComposerOutgoingLines, ScheduledSendsListMailsMoreThanFifteenSecondsAwayEarliestFirst) {
    ComposerFixture f;
    const auto now = f.time.now();
    auto scheduled = [now](std::string id, std::string draftID, std::chrono::milliseconds ahead) {
        auto status = statusOf(std::move(id), std::move(draftID), ComposeSendPhase::scheduled(now + ahead));
        status.scheduledFor = now + ahead;
        return status;
    };
    const auto late = scheduled("late", "d1", 5h);
    const auto soon = scheduled("soon", "d2", 1h);
    const auto edge = scheduled("edge", "d3", 15s);
    const auto open = scheduled("open", "r1", 2h);
    const auto countdown = statusOf("now", "d4", ComposeSendPhase::scheduled(now + 1h));  // no time chosen
    f.openSession(readyDraft("r1"));
    f.model->outbox.applyStatuses({late, edge, open, countdown, soon});
    EXPECT_EQ(f.model->outbox.scheduledSends(now), (std::vector<ComposeSendStatus>{soon, late}));
    // True for the open draft as well: leaving it out is done by scheduledSends, not by this
    // check.
    EXPECT_TRUE(f.model->outbox.isScheduledLater(open, now));
    EXPECT_FALSE(f.model->outbox.isScheduledLater(edge, now));
    EXPECT_FALSE(f.model->outbox.isScheduledLater(countdown, now));
}

// One line stands for all mail outside the thread on screen. A failure comes first; otherwise the
// last entry left after the exclusions is taken, so with sending, onScreen, sent and opened
// listed, the pill shows onScreen.
TEST(ComposerOutgoingLines, ThePillPrefersAFailureAndLeavesOutTheOpenDraftTheSentAndTheThreadOnScreen) {
    ComposerFixture f;
    const auto now = f.time.now();
    const ThreadID other{"a1", "t2"};
    auto status = [](std::string id, std::string draftID, ComposeSendPhase phase, std::optional<ThreadID> thread) {
        auto made = statusOf(std::move(id), std::move(draftID), std::move(phase));
        made.thread = std::move(thread);
        return made;
    };
    // Two hours ahead with a chosen time: such a mail is left to the scheduled list unless it is
    // the last send.
    auto farAhead = status("far", "d5", ComposeSendPhase::scheduled(now + 2h), std::nullopt);
    farAhead.scheduledFor = now + 2h;
    const auto failed = status("failed", "d1", ComposeSendPhase::failed(SendFailureReason::refused), other);
    const auto sending = status("sending", "d2", ComposeSendPhase::sending(), std::nullopt);
    const auto onScreen = status("onScreen", "d3", ComposeSendPhase::sending(), kComposerThread);
    const auto sent = status("sent", "d4", ComposeSendPhase::sent(), std::nullopt);
    const auto opened = status("opened", "r1", ComposeSendPhase::sending(), std::nullopt);
    f.openSession(readyDraft("r1"));

    const struct {
        const char* name;
        std::vector<ComposeSendStatus> listed;
        std::optional<ThreadID> shown;
        bool farIsLastSend;
        std::optional<std::string> pill;
    } cases[] = {
        {"a failure before later ones", {failed, sending, onScreen}, std::nullopt, false, "failed"},
        {"the last kept one", {sending, onScreen, sent, opened}, std::nullopt, false, "onScreen"},
        {"the thread on screen is left out", {sending, onScreen, sent}, kComposerThread, false, "sending"},
        {"the open draft's and sent ones never show", {sent, opened}, std::nullopt, false, std::nullopt},
        {"a mail far ahead only while it can be undone", {sending, farAhead}, std::nullopt, false, "sending"},
        {"a mail far ahead as the last send", {sending, farAhead}, std::nullopt, true, "far"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.model->outbox.applyStatuses(c.listed);
        std::optional<ComposeSendReceipt> last;
        if (c.farIsLastSend) last = ComposeSendReceipt{.id = "far", .draftID = "d5", .sendsAt = now + 2h};
        // Set in each round, also to nothing, so a last send from one case does not reach the
        // next.
        f.model->outbox.lastSend.set(last);
        const auto line = f.model->outbox.outgoingLineOutside(c.shown, now);
        std::optional<std::string> shownID;
        // Just the id is compared; the wording of the lines is covered elsewhere.
        if (line) shownID = line->id;
        EXPECT_EQ(shownID, c.pill);
    }
}

// Of the mails in one thread, the latest that is neither sent nor open in the composer is shown.
// Mail without a thread forms a group of its own, and a thread without mail gives no line.
TEST(ComposerOutgoingLines, AThreadShowsItsLatestUnsentMailButNotTheOpenDraft) {
    ComposerFixture f;
    const auto now = f.time.now();
    auto inThread = [](std::string id, std::string draftID, ComposeSendPhase phase, std::optional<ThreadID> thread) {
        auto made = statusOf(std::move(id), std::move(draftID), std::move(phase));
        made.thread = std::move(thread);
        return made;
    };
    f.model->outbox.applyStatuses({inThread("older", "d1", ComposeSendPhase::retrying(), kComposerThread),
                            inThread("open", "r1", ComposeSendPhase::sending(), kComposerThread),
                            inThread("done", "d2", ComposeSendPhase::sent(), kComposerThread),
                            inThread("new", "d3", ComposeSendPhase::sending(), std::nullopt)});
    EXPECT_EQ(f.model->outbox.outgoingLineInThread(kComposerThread, now)->id, "open");  // no session: none left out
    f.openSession(readyDraft("r1", kComposerThread));
    // Opening "r1" hides its entry, "done" is already sent, and so the earlier retrying mail is
    // what remains.
    EXPECT_EQ(f.model->outbox.outgoingLineInThread(kComposerThread, now)->id, "older");
    EXPECT_EQ(f.model->outbox.outgoingLineInThread(std::nullopt, now)->id, "new");
    EXPECT_EQ(f.model->outbox.outgoingLineInThread(ThreadID{"a1", "t9"}, now), std::nullopt);
}

}  // namespace
}  // namespace velmo
