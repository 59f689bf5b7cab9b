/*
 * Runs the composer model against a scripted back end and a clock moved by hand, and checks what
 * becomes of a draft as it is opened, typed into, saved, closed, discarded or restored. A test
 * sets answers, delays or failures on f.back, calls the model, and lets queued work run with
 * f.main.runUntilIdle(). That call leaves the clock alone, so a delayed answer stays pending until
 * f.time.advance() reaches it. Results are read from the model's observable values and from what
 * the back end recorded, such as saved, discarded and intents. Script changes therefore have to
 * come before the work they should affect is run.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/composer/composer_card_look.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/composer/composer_wording.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The name stays empty because whole participants are compared, and an address typed into a field
// brings no name with it.
Participant sessionAddressee(std::string email) { return {.name = "", .email = std::move(email)}; }

// Nothing stands above the signature, so the model counts this reply as having no text of its own,
// although its recipient and subject are filled in. Tests for opening, closing and offering drafts
// rely on that.
ComposeDraft replyWithQuote(std::string id) {
    ComposeDraft draft = composerDraft(std::move(id), kComposerThread, "\n\n-- \nAnn\n\n> quoted");
    draft.to = {sessionAddressee("bo@y.de")};
    draft.subject = "Re: Plans";
    return draft;
}

// Checks the choice twice for each row: first as the value composeAccountID() returns, then as the
// account in the intent that newMail() sends.
TEST(ComposerSessions, ANewMailStartsFromTheShownAccountElseTheFirst) {
    const struct {
        const char* name;
        bool withBackEnd;
        std::vector<std::string> accounts;
        std::optional<std::string> preferred;
        std::optional<std::string> expected;
    } cases[] = {
        {"the shown account", true, {"a1", "a2"}, "a2", "a2"},
        {"a shown account no longer connected", true, {"a1", "a2"}, "a9", "a1"},
        {"no account shown", true, {"a1", "a2"}, std::nullopt, "a1"},
        {"no accounts", true, {}, "a1", std::nullopt},
        {"no back end", false, {"a1"}, "a1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f(c.withBackEnd);
        std::vector<AccountSummary> accounts;
        for (const auto& id : c.accounts) accounts.push_back({.id = id, .email = id + "@x.de"});
        f.model->accounts.set(accounts);
        f.model->preferredAccountID.set(c.preferred);
        EXPECT_EQ(f.model->composeAccountID(), c.expected);

        f.model->newMail();
        f.main.runUntilIdle();
        if (c.expected) {
            EXPECT_EQ(f.back->intents, std::vector<ComposeIntent>{ComposeIntent::new_(*c.expected)});
        } else {
            // f.back is read here also when withBackEnd is false, so the fixture has to hold the
            // object in that case too.
            EXPECT_TRUE(f.back->intents.empty());
            // With no account to ask for, no answer will ever come to end the opening, so the flag
            // must not stay set.
            EXPECT_FALSE(f.model->isOpening.get());
        }
    }
}

TEST(ComposerSessions, KeystrokesWhileAFreshReplyOpensGoAboveTheQuote) {
    ComposerFixture f;
    // The delay holds the draft back for a second, which leaves time for letters to arrive before
    // there is a session to put them in.
    f.back->delays["draft"] = 1s;
    f.back->draftAnswer = replyWithQuote("r1");
    f.model->open(ComposeIntent::reply(kComposerThread), std::nullopt);
    f.main.runUntilIdle();
    // Composing begins with the request, not with the draft's arrival.
    EXPECT_TRUE(f.model->isComposing());
    // "é" takes two bytes in UTF-8, so the checks below can tell a cursor counted in characters
    // from one counted in bytes.
    for (const char* letter : {"H", "é", "y"}) f.model->acceptTypedText(letter);
    f.time.advance(1s);

    ASSERT_TRUE(f.model->session.get());
    EXPECT_EQ(f.draft().body, "Héy\n\n-- \nAnn\n\n> quoted");
    // The cursor stands after "Héy", which is 3 characters but 4 bytes.
    EXPECT_EQ(f.model->focusRequest.get(), (ComposerModel::FocusRequest{ComposerField::body, 3, 1}));
    EXPECT_FALSE(f.model->isOpening.get());
    // The buffered letters have moved into the body; left in the buffer, they could be inserted a
    // second time.
    EXPECT_EQ(f.model->typeAhead.get(), "");
    // Three letters typed ahead cost one save, made when they are put into the draft.
    ASSERT_EQ(f.back->saved.size(), 1U);
    EXPECT_EQ(f.back->saved[0].body, f.draft().body);

    // Once open, typing goes where the focus request points.
    f.model->acceptTypedText("!");
    // substr counts bytes: H is 1, é is 2, and y, ! and the line break are 1 each, which makes 6.
    EXPECT_EQ(f.draft().body.substr(0, 6), "Héy!\n");
    EXPECT_EQ(f.model->focusRequest.get()->cursor, 4);
}

TEST(ComposerSessions, KeystrokesWhileADraftWithOwnTextOpensAreDropped) {
    ComposerFixture f;
    f.back->delays["draft"] = 1s;
    f.back->draftAnswer = composerDraft("r1", kComposerThread, "Half written");
    // The second argument is text typed before the opening. It is dropped just like the "x" typed
    // during it, since the draft already has words of its own.
    f.model->open(ComposeIntent::reply(kComposerThread), "typed ");
    f.main.runUntilIdle();
    f.model->acceptTypedText("x");
    f.time.advance(1s);

    EXPECT_EQ(f.draft().body, "Half written");
    // The cursor goes to the end of "Half written", 12 characters in.
    EXPECT_EQ(f.model->focusRequest.get()->cursor, 12);
    EXPECT_TRUE(f.back->saved.empty());  // nothing was typed into it
}

// A listed reply with nothing written in it must be gone before a fresh one is asked for. One with
// text or a file is left alone, and the request goes out without a deletion.
TEST(ComposerSessions, AnEmptyListedReplyIsDeletedBeforeTheBackEndIsAsked) {
    const struct {
        const char* name;
        std::string body;
        std::vector<ComposeAttachment> attachments;
        bool deleted;
    } cases[] = {
        {"only the quote", "\n\n-- \nAnn\n\n> quoted", {}, true},
        {"own text", "Half written", {}, false},
        {"a file", "", {{.id = "f1", .filename = "a.pdf", .size = 3}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        ComposeDraft listed = composerDraft("old", kComposerThread, c.body);
        listed.attachments = c.attachments;
        f.model->threadDrafts.set({{kComposerThread, listed}});
        // A slow deletion makes the order visible: a request sent alongside it would already show
        // up in intents before the second has passed.
        f.back->delays["discard"] = 1s;
        f.back->draftAnswer = replyWithQuote("r1");
        f.model->open(ComposeIntent::reply(kComposerThread), std::nullopt);
        f.main.runUntilIdle();
        if (c.deleted) {
            EXPECT_TRUE(f.back->intents.empty());  // still waiting for the deletion
            f.time.advance(1s);
            EXPECT_EQ(f.back->discarded, std::vector<std::string>{"old"});
        } else {
            EXPECT_TRUE(f.back->discarded.empty());
        }
        // Whether or not a deletion came first, the back end is asked exactly once.
        EXPECT_EQ(f.back->intents.size(), 1U);
    }
}

TEST(ComposerSessions, OnlyTheLatestOpenBecomesTheSession) {
    ComposerFixture f;
    f.back->delays["draft"] = 1s;
    f.back->draftAnswer = composerDraft("first");
    f.model->open(ComposeIntent::new_("a1"), std::nullopt);
    // Lets the first open get under way before the scripted answer changes and the second open
    // overtakes it.
    f.main.runUntilIdle();
    f.back->draftAnswer = composerDraft("second");
    f.model->open(ComposeIntent::new_("a1"), std::nullopt);
    f.main.runUntilIdle();
    // Attached once both requests are running, so it counts what their answers write. The final id
    // alone would not show whether the first answer had briefly become the session too.
    WriteCounter sessionWrites(f.model->session);
    f.time.advance(1s);
    EXPECT_EQ(f.draft().id, "second");
    EXPECT_EQ(sessionWrites.count, 1);

    // Saving and closing while a draft is made means it never opens.
    f.back->draftAnswer = composerDraft("third");
    f.model->open(ComposeIntent::new_("a1"), std::nullopt);
    f.main.runUntilIdle();
    // The request is still on its way, so its answer lands after the close. It must neither bring
    // a session up nor leave the opening or keyboard flag set.
    f.model->saveDraftAndClose();
    f.time.advance(1s);
    EXPECT_EQ(f.model->session.get(), std::nullopt);
    EXPECT_FALSE(f.model->isOpening.get());
    EXPECT_FALSE(f.model->awaitsKeyboard.get());
}

TEST(ComposerSessions, ANewMailTakesItsPendingRecipientAndFiles) {
    ComposerFixture f;
    // newMail() takes its account from this list; with an empty list nothing would be asked of the
    // back end.
    f.model->accounts.set({{.id = "a1", .email = "me@a.de"}});
    ComposeDraft fresh = composerDraft("n1");
    fresh.to = {sessionAddressee("Ann@x.de")};
    f.back->draftAnswer = fresh;
    f.model->newMail(sessionAddressee("ann@X.de"));  // already there, letter case aside
    f.main.runUntilIdle();
    EXPECT_EQ(f.draft().to, fresh.to);
    EXPECT_TRUE(f.back->saved.empty());

    f.back->draftAnswer = composerDraft("n2");
    f.model->newMail(sessionAddressee("bo@y.de"));
    f.main.runUntilIdle();
    EXPECT_EQ(f.draft().to, std::vector<Participant>{sessionAddressee("bo@y.de")});
    // With a recipient filled in, the next thing to write is the body. The mail opened with just a
    // file, further down, still lacks a recipient and starts in To.
    EXPECT_EQ(f.model->focusRequest.get()->field, ComposerField::body);
    // Stops the test here if nothing was saved, because back() on an empty vector is undefined.
    ASSERT_FALSE(f.back->saved.empty());
    EXPECT_EQ(f.back->saved.back().to, f.draft().to);

    f.back->draftAnswer = composerDraft("n3");
    f.model->newMail(std::vector<std::filesystem::path>{"/tmp/a.pdf"});
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->focusRequest.get()->field, ComposerField::to);
    ASSERT_EQ(f.back->attachments.size(), 1U);
    // The second half of the pair is the draft's id: the file has to go to the draft just opened,
    // not to the one before it.
    EXPECT_EQ(f.back->attachments[0].second, "n3");

    // No draft: said, and nothing pending is kept for the next open.
    f.back->draftAnswer.reset();
    f.model->newMail(sessionAddressee("cy@z.de"));
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->session.get(), std::nullopt);
    EXPECT_EQ(f.announced.back(), "Couldn’t open a draft.");
    EXPECT_EQ(f.model->pendingRecipient.get(), std::nullopt);
}

TEST(ComposerSessions, ClosingKeepsOnlyWhatWasWritten) {
    ComposeDraft blankNew = composerDraft("n1");
    // This reply has a recipient and "Re: Plans" as its subject, yet it counts as unwritten. For a
    // new mail, a subject alone is enough to keep it.
    ComposeDraft quoteOnly = replyWithQuote("r1");
    ComposeDraft newWithFile = blankNew;
    newWithFile.attachments = {{.id = "f1", .filename = "a.pdf", .size = 3}};
    ComposeDraft replyWithFile = quoteOnly;
    replyWithFile.attachments = newWithFile.attachments;
    ComposeDraft newWithSubject = blankNew;
    newWithSubject.subject = "Plans";
    const struct {
        const char* name;
        ComposeDraft draft;
        bool kept;
    } cases[] = {
        {"a blank new mail", blankNew, false},
        {"a reply with only the quote and its recipients", quoteOnly, false},
        {"a new mail with a file", newWithFile, true},
        {"a reply with a file", replyWithFile, true},
        {"a new mail with a subject", newWithSubject, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        f.openSession(c.draft);
        f.model->closeSession();
        f.main.runUntilIdle();
        EXPECT_EQ(f.model->session.get(), std::nullopt);
        // Keeping and deleting exclude each other: a kept draft gives one save and no deletion,
        // the others no save and one deletion.
        EXPECT_EQ(f.back->saved.size(), c.kept ? 1U : 0U);
        EXPECT_EQ(f.back->discarded.size(), c.kept ? 0U : 1U);
        EXPECT_EQ(f.model->closedDrafts.get().contains(c.draft.id), c.kept);
        // A kept draft is listed under its thread only if it has one, so of these rows just the
        // reply with a file is expected there.
        EXPECT_EQ(f.model->threadDrafts.get().contains(kComposerThread), c.kept && c.draft.thread);
    }
}

TEST(ComposerSessions, ClosingWaitsForTheSaveInFlightSoTheLastEditsAreKept) {
    for (const bool scheduled : {false, true}) {
        SCOPED_TRACE(scheduled ? "a scheduled draft" : "a plain draft");
        ComposerFixture f;
        ComposeDraft draft = composerDraft("d1", std::nullopt, "Hello");
        // Closing a scheduled draft also schedules it again, so the order of saves is checked for
        // that path as well.
        if (scheduled) draft.scheduledFor = f.time.now() + 2h;
        f.openSession(draft);
        f.back->delays["save"] = 1s;
        f.model->setSubject("Lunch");
        // Starts the slow save with the subject "Lunch", due one second from now.
        f.main.runUntilIdle();
        // The close's own save is quick; the older one must not land after it.
        f.back->delays["save"] = 0s;
        f.model->setSubject("Lunch on Friday");
        f.model->closeSession();
        f.main.runUntilIdle();
        // Goes past the moment the slow save lands. If the close had not waited, its quick save
        // would come first and "Lunch" would be stored last.
        f.time.advance(2s);
        ASSERT_FALSE(f.back->saved.empty());
        EXPECT_EQ(f.back->saved.back().subject, "Lunch on Friday");
    }
}

TEST(ComposerSessions, ClosingLeavesASentDraftToItsSendAndSchedulesAScheduledOneAgain) {
    ComposerFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "Hello"));
    // The undo state is set directly, without a send, so anything the back end records below comes
    // from the close itself.
    f.model->sendState.set(ComposerModel::SendState::undoable({.id = "s1", .draftID = "d1"}, f.time.now()));
    f.model->closeSession();
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->sendState.get(), ComposerModel::SendState::idle());
    // "Hello" would normally get the draft saved at its close. Here the send owns the draft, so it
    // is neither saved nor deleted.
    EXPECT_TRUE(f.back->saved.empty());
    EXPECT_TRUE(f.back->discarded.empty());

    ComposeDraft scheduled = composerDraft("d2");  // empty, yet kept: it is waiting to go
    scheduled.scheduledFor = f.time.now() + 2h;
    f.openSession(scheduled);
    f.model->setInput("ann@x.de", ComposerField::to);  // typed, not committed
    f.main.runUntilIdle();
    // Taken after the earlier work has settled, so that the difference below counts just the
    // listing caused by this close.
    const int listings = f.back->draftListings;
    f.model->closeSession();
    f.main.runUntilIdle();
    ASSERT_FALSE(f.back->saved.empty());
    // The address was still plain input; closing turns it into a recipient before the draft is
    // saved.
    EXPECT_EQ(f.back->saved.back().to, std::vector<Participant>{sessionAddressee("ann@x.de")});
    // The draft is scheduled again for the same time it had before it was opened.
    EXPECT_EQ(f.back->schedules, (std::vector<std::pair<std::string, ComposeDraft::Date>>{{"d2", *scheduled.scheduledFor}}));
    EXPECT_TRUE(f.back->discarded.empty());
    EXPECT_EQ(f.back->draftListings, listings + 1);
}

// What a quit leaves behind: the quit's wait ends only once the open draft's close has reached the
// back end, after the older save still on its way.
TEST(ComposerSessions, AQuitKeepsTheOpenDraftWholeOnceTheSaveInFlightLands) {
    // Starts the quit's wait and runs whatever can run without time passing, so `ended` stays
    // false while a delayed save is pending. `ended` is held by reference and has to outlive the
    // coroutine.
    const auto quit = [](ComposerFixture& f, bool& ended) {
        asio::co_spawn(f.main.executor(), f.model->keepDraftsBeforeQuit(), [&ended](std::exception_ptr error) {
            EXPECT_FALSE(error);
            ended = true;
        });
        f.main.runUntilIdle();
    };
    {
        SCOPED_TRACE("a written draft, an address still typed in To");
        ComposerFixture f;
        f.openSession(composerDraft("d1", std::nullopt, "Hello"));
        f.back->delays["save"] = 1s;
        f.model->setSubject("Lunch");
        f.main.runUntilIdle();
        f.model->setInput("ann@x.de", ComposerField::to);
        bool ended = false;
        quit(f, ended);
        EXPECT_FALSE(ended);
        // The saves run one after the other: "Lunch" lands after the first second, the close's
        // save after the second one. The quit may not end between them.
        f.time.advance(1s);
        EXPECT_FALSE(ended);  // the close's own save is as slow
        f.time.advance(1s);
        EXPECT_TRUE(ended);
        ASSERT_FALSE(f.back->saved.empty());
        EXPECT_EQ(f.back->saved.back().subject, "Lunch");
        EXPECT_EQ(f.back->saved.back().to, std::vector<Participant>{sessionAddressee("ann@x.de")});
        EXPECT_TRUE(f.back->discarded.empty());
    }
    {
        SCOPED_TRACE("a new mail nothing was written in");
        ComposerFixture f;
        f.openSession(composerDraft("n1"));
        bool ended = false;
        quit(f, ended);
        // No delay is scripted here, so the deletion is finished without moving the clock and the
        // quit ends at once.
        EXPECT_TRUE(ended);
        EXPECT_EQ(f.back->discarded, std::vector<std::string>{"n1"});
        EXPECT_TRUE(f.back->saved.empty());
    }
    {
        SCOPED_TRACE("a mail in its undo time");
        ComposerFixture f;
        f.openSession(composerDraft("d1", std::nullopt, "Hello"));
        f.model->sendState.set(ComposerModel::SendState::undoable({.id = "s1", .draftID = "d1"}, f.time.now()));
        bool ended = false;
        quit(f, ended);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(f.back->saved.empty());  // the queue holds it; a draft again would send it twice
        EXPECT_TRUE(f.back->discarded.empty());
    }
}

// Counts refusals for the id "d1" alone; a test whose draft has another id would get 0.
int refusedSaves(const ScriptedMailComposing& back) {
    return static_cast<int>(std::count(back.log.begin(), back.log.end(), "refused save d1"));
}

// Compares whole announcements and finds the text anywhere in the list, so it says nothing about
// order or repetition.
bool said(const ComposerFixture& f, std::string_view text) {
    return std::find(f.announced.begin(), f.announced.end(), text) != f.announced.end();
}

// Typed across a full disk: the text the back end could not store stays on screen and in the
// model, the card says so, Escape leaves it open, and it is stored whole once a save goes through,
// tried again on the next edit and every five seconds.
TEST(ComposerSessions, ADraftTypedAcrossAFullDiskStaysOpenToldAndIsStoredOnceThereIsRoom) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    f.model->setBody("The first half.");
    f.main.runUntilIdle();
    // The baseline for what follows: this count has to stay at 1 for as long as the disk is full.
    ASSERT_EQ(f.back->saved.size(), 1U);

    f.back->savesFail = true;
    f.model->setBody("The first half. The second half.");
    f.main.runUntilIdle();
    EXPECT_TRUE(f.model->draftUnsaved.get());
    // The look is built afresh from the model here and again after the recovery, so it shows the
    // warning appear and go away.
    EXPECT_EQ(ComposerCardLook::of(*f.model, *f.model->session.get()).saveFailure, ComposerWording::draftNotSaved);
    EXPECT_TRUE(said(f, ComposerWording::draftNotSaved));

    f.model->setBody("The first half. The second half!");
    f.main.runUntilIdle();
    // The clock has not moved since the first refusal, so this second one comes from the edit and
    // not from the timer.
    EXPECT_EQ(refusedSaves(*f.back), 2) << "the next edit tries again";

    // dismiss() returns true here although the draft stays open, and also at the end of the test,
    // where it closes. Its result does not tell whether the session is gone.
    EXPECT_TRUE(f.model->dismiss());
    f.main.runUntilIdle();
    ASSERT_TRUE(f.model->session.get()) << "Escape closed a draft that is nowhere but on screen";
    EXPECT_TRUE(said(f, ComposerWording::draftKeptOpen));
    EXPECT_EQ(refusedSaves(*f.back), 3) << "Escape tries again";

    f.time.advance(5s);
    // Five seconds bring one further try, no more, and it is refused like the three before it.
    EXPECT_EQ(refusedSaves(*f.back), 4) << "the timer tries again";
    EXPECT_EQ(f.back->saved.size(), 1U);

    f.back->savesFail = false;
    f.time.advance(5s);
    // The first half from the start plus one save after the recovery; the refused tries do not
    // appear in this list.
    ASSERT_EQ(f.back->saved.size(), 2U);
    EXPECT_EQ(f.back->saved.back().body, "The first half. The second half!");
    EXPECT_FALSE(f.model->draftUnsaved.get());
    EXPECT_EQ(ComposerCardLook::of(*f.model, *f.model->session.get()).saveFailure, std::nullopt);
    // Long enough for four more rounds of the five-second timer, which has to stop trying after a
    // success.
    f.time.advance(20s);
    EXPECT_EQ(f.back->saved.size(), 2U) << "a saved draft is not saved again without an edit";

    EXPECT_TRUE(f.model->dismiss());
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->session.get(), std::nullopt);
}

// A close whose own save fails (another draft opened, the quit) keeps the draft in the model and
// says so where no card shows; it is stored by a later try, or by the quit's last one.
TEST(ComposerSessions, ADraftWhoseSaveFailsAtItsCloseIsKeptToldAndStoredLater) {
    // Expects the quit to end without time passing, which holds because no save delay is scripted
    // in this test.
    const auto quit = [](ComposerFixture& f) {
        bool ended = false;
        asio::co_spawn(f.main.executor(), f.model->keepDraftsBeforeQuit(), [&ended](std::exception_ptr) { ended = true; });
        f.main.runUntilIdle();
        EXPECT_TRUE(ended);
    };
    for (const bool byQuit : {false, true}) {
        SCOPED_TRACE(byQuit ? "stored by the quit" : "stored by the timer");
        ComposerFixture f;
        std::vector<std::string> notices;
        f.model->showNotice = [&notices](std::string text) { notices.push_back(std::move(text)); };
        f.openSession(composerDraft("d1"));
        // Set before the edit, so the edit's save and the close's save both meet the failure.
        f.back->savesFail = true;
        f.model->setBody("Kept whole.");
        f.model->closeSession();
        f.main.runUntilIdle();
        // Unlike Escape, closeSession() lets the session go even though its save failed. From then
        // on the text lives in unsavedDrafts.
        EXPECT_EQ(f.model->session.get(), std::nullopt);
        ASSERT_TRUE(f.model->unsavedDrafts.get().contains("d1"));
        // One notice in all, although more than one save may have been refused by now.
        EXPECT_EQ(notices, std::vector<std::string>{std::string(ComposerWording::draftNotSaved)});
        f.time.advance(5s);
        // The timer's try fails as well and must not drop the draft from the map.
        EXPECT_TRUE(f.model->unsavedDrafts.get().contains("d1"));

        f.back->savesFail = false;
        if (byQuit) {
            // The clock does not move on this path, so the save comes from the quit's own try and
            // not from the timer.
            quit(f);
        } else {
            f.time.advance(5s);
            EXPECT_EQ(notices.back(), ComposerWording::draftSavedAfterAll);
        }
        EXPECT_TRUE(f.model->unsavedDrafts.get().empty());
        ASSERT_FALSE(f.back->saved.empty());
        EXPECT_EQ(f.back->saved.back().body, "Kept whole.");
    }
}

// No draft can be made: the window says so, and why when the disk is full.
TEST(ComposerSessions, ADraftThatCannotBeMadeIsToldInTheWindow) {
    for (const bool full : {false, true}) {
        ComposerFixture f;
        std::vector<std::string> notices;
        f.model->showNotice = [&notices](std::string text) { notices.push_back(std::move(text)); };
        // An account is needed for the open to get as far as the back end, where the failure is
        // scripted.
        f.model->accounts.set({{.id = "a1", .email = "a1@x.de"}});
        f.back->draftAnswer = std::nullopt;
        // The answer is missing in both rounds; this flag changes just the reason, and with it the
        // wording.
        f.back->diskFull = full;
        f.model->newMail();
        f.main.runUntilIdle();
        EXPECT_FALSE(f.model->isComposing());
        EXPECT_EQ(notices, std::vector<std::string>{std::string(full ? ComposerWording::couldNotOpenDraftDiskFull
                                                                      : ComposerWording::couldNotOpenDraft)});
    }
}

TEST(ComposerSessions, EditsDuringASlowSaveCostExactlyOneMoreSave) {
    ComposerFixture f;
    f.back->delays["save"] = 5s;
    f.openSession(composerDraft("d1"));
    for (int edit = 1; edit <= 11; ++edit) {
        f.model->setSubject("Draft " + std::to_string(edit));
        // Running the queue after each edit lets the first save start with "Draft 1". The ten
        // later edits find it in flight and merely mark that another save is due.
        f.main.runUntilIdle();
    }
    // Both flags hold at once: one save is on its way and one is owed for the edits made since.
    EXPECT_TRUE(f.model->isSaving.get());
    EXPECT_TRUE(f.model->needsSave.get());
    f.time.advance(5s);
    EXPECT_EQ(f.back->saved.size(), 1U);
    // The owed save starts when the first lands and takes five seconds of its own. It carries the
    // newest state, so "Draft 2" to "Draft 10" are never sent.
    f.time.advance(5s);
    ASSERT_EQ(f.back->saved.size(), 2U);
    EXPECT_EQ(f.back->saved[0].subject, "Draft 1");
    EXPECT_EQ(f.back->saved[1].subject, "Draft 11");
    EXPECT_FALSE(f.model->isSaving.get());
    EXPECT_FALSE(f.model->needsSave.get());
}

TEST(ComposerSessions, ADiscardedDraftComesBackWithinTenSecondsOnly) {
    ComposerFixture f;
    ComposeDraft draft = composerDraft("d1", kComposerThread, "Hi thère\n\n-- \nAnn");
    // Listed under its thread first, so that the discard can be seen to remove it from there.
    f.model->threadDrafts.set({{kComposerThread, draft}});
    f.openSession(draft);
    f.model->discardDraft();
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->session.get(), std::nullopt);
    EXPECT_EQ(f.model->discarded.get(), draft);
    EXPECT_TRUE(f.model->threadDrafts.get().empty());
    EXPECT_EQ(f.announced, std::vector<std::string>{"Draft discarded"});
    // A discard stores the draft rather than deleting it at once; the deletion waits until the
    // time to restore has run out.
    EXPECT_EQ(f.back->saved, std::vector<ComposeDraft>{draft});

    // One second short of the limit, so restoring still works.
    f.time.advance(9s);
    f.model->restoreDiscardedDraft();
    EXPECT_EQ(f.draft(), draft);
    // The cursor stands after "Hi thère", 8 characters though 9 bytes, and before the signature.
    EXPECT_EQ(f.model->focusRequest.get()->cursor, 8);
    // 19 seconds after the discard the deletion would be long due, so this shows that restoring
    // called it off.
    f.time.advance(10s);
    EXPECT_TRUE(f.back->discarded.empty());

    f.model->discardDraft();
    f.main.runUntilIdle();
    f.time.advance(10s);
    EXPECT_EQ(f.back->discarded, std::vector<std::string>{"d1"});
    EXPECT_EQ(f.model->discarded.get(), std::nullopt);
    // The ten seconds are over and the discarded draft is forgotten, so this call changes nothing.
    f.model->restoreDiscardedDraft();
    EXPECT_EQ(f.model->session.get(), std::nullopt);
}

TEST(ComposerSessions, ASecondDiscardDeletesTheFirstAtOnce) {
    ComposerFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "First"));
    f.model->discardDraft();
    f.main.runUntilIdle();
    f.openSession(composerDraft("d2", std::nullopt, "Second"));
    f.model->discardDraft();
    f.main.runUntilIdle();
    // The clock has not moved, so the first draft was deleted because the second took its place.
    // One discarded draft is held at a time.
    EXPECT_EQ(f.back->discarded, std::vector<std::string>{"d1"});
    EXPECT_EQ(f.model->discarded.get()->id, "d2");

    // The back end still lists the second until its time is over; it is not offered meanwhile.
    f.back->storedDrafts = {composerDraft("d2", std::nullopt, "Second")};
    f.main.run(f.model->refreshDrafts());
    EXPECT_TRUE(f.model->newDrafts.get().empty());
    f.model->restoreDiscardedDraft();
    f.main.runUntilIdle();
    EXPECT_EQ(f.draft().id, "d2");
}

TEST(ComposerSessions, RestoringWhileAnotherDraftIsOpenClosesThatOneFirst) {
    ComposerFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "Keep me"));
    f.model->discardDraft();
    f.main.runUntilIdle();

    // An open draft with a typed address is kept with it; an untouched new mail is deleted.
    f.openSession(composerDraft("d2", std::nullopt, "Other"));
    // The address is left uncommitted in Cc; closing this draft has to take it along.
    f.model->setInput("ann@x.de", ComposerField::cc);
    f.model->restoreDiscardedDraft();
    // Checked before the queue runs: restoring swaps the session and fills closedDrafts within the
    // call, and the save to the back end follows later.
    EXPECT_EQ(f.draft().id, "d1");
    ASSERT_TRUE(f.model->closedDrafts.get().contains("d2"));
    EXPECT_EQ(f.model->closedDrafts.get().at("d2").cc, std::vector<Participant>{sessionAddressee("ann@x.de")});
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->saved.back().id, "d2");
    EXPECT_EQ(f.back->saved.back().cc, std::vector<Participant>{sessionAddressee("ann@x.de")});

    // Discards "d1" once more, so that there is something to restore over the blank mail.
    f.model->discardDraft();
    f.main.runUntilIdle();
    f.openSession(composerDraft("blank"));
    f.model->restoreDiscardedDraft();
    f.main.runUntilIdle();
    EXPECT_EQ(f.draft().id, "d1");
    EXPECT_EQ(f.back->discarded, std::vector<std::string>{"blank"});
}

TEST(ComposerSessions, AClosedDraftWinsOverItsOlderStoredCopyButTakesItsFiles) {
    ComposerFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "Newest words"));
    f.model->closeSession();
    f.main.runUntilIdle();

    ComposeDraft stored = composerDraft("d1", std::nullopt, "Older words");
    stored.attachments = {{.id = "f1", .filename = "a.pdf", .size = 3}};
    ComposeDraft first = composerDraft("t1", kComposerThread, "First");
    // Two drafts share one thread; the one listed first is the one kept for it.
    f.back->storedDrafts = {stored, first, composerDraft("t2", kComposerThread, "Second")};
    f.main.run(f.model->refreshDrafts());
    ASSERT_EQ(f.model->newDrafts.get().size(), 1U);
    EXPECT_EQ(f.model->newDrafts.get()[0].body, "Newest words");
    // The closed copy had no files, so they come from the stored one while the words stay the
    // newer ones.
    EXPECT_EQ(f.model->newDrafts.get()[0].attachments, stored.attachments);
    EXPECT_EQ(f.model->threadDrafts.get().at(kComposerThread), first);

    // Once the back end no longer lists it, the closed copy is forgotten.
    f.back->storedDrafts = {};
    f.main.run(f.model->refreshDrafts());
    EXPECT_TRUE(f.model->closedDrafts.get().empty());
    EXPECT_TRUE(f.model->newDrafts.get().empty());
}

TEST(ComposerSessions, AThreadsDraftIsOfferedOnlyWithSomethingInIt) {
    ComposerFixture f;
    f.model->threadDrafts.set({{kComposerThread, replyWithQuote("r1")}});
    EXPECT_EQ(f.model->unsentDraft(kComposerThread), std::nullopt);

    ComposeDraft written = composerDraft("r2", kComposerThread, "Half written\n\n-- \nAnn");
    f.model->threadDrafts.set({{kComposerThread, written}});
    EXPECT_EQ(f.model->unsentDraft(kComposerThread), written);
    f.model->continueDraft(written);
    // Holds as soon as continueDraft() returns, before any queued work has run.
    EXPECT_EQ(f.model->unsentDraft(kComposerThread), std::nullopt);  // it is the open one
    f.main.runUntilIdle();
    EXPECT_EQ(f.draft(), written);
    // The cursor is placed after "Half written", 12 characters in and above the signature, not at
    // the end of the whole body.
    EXPECT_EQ(f.model->focusRequest.get()->cursor, 12);
    EXPECT_TRUE(f.model->isEditingReply(kComposerThread));
    EXPECT_FALSE(f.model->isEditingReply(ThreadID{"a1", "t2"}));
}

TEST(ComposerSessions, ChoosingASenderSwapsTheSignatureAndSaysSo) {
    ComposerFixture f;
    f.model->accounts.set({{.id = "a1", .email = "me@a.de"}, {.id = "a2", .email = "me@b.de"}});
    const ComposeSender work{.accountID = "a1", .email = "me@a.de", .isDefault = true};
    const ComposeSender team{.accountID = "a1", .email = "team@a.de"};
    const ComposeSender other{.accountID = "a2", .email = "me@b.de", .isDefault = true};
    f.model->senders.set({work, team, other});
    // Ignores the account and looks at the address alone: the team address has its own signature,
    // any other gets "Ann".
    f.model->signatureOfAddress = [](const std::string&, const std::string& address) -> std::optional<std::string> {
        if (address == "team@a.de") return "The team";
        return "Ann";
    };
    // The body ends in the signature that belongs to the default sender, which is what a change of
    // sender has to find and replace.
    f.openSession(composerDraft("r1", kComposerThread, "Hi\n\n-- \nAnn"));

    f.model->chooseSender(other);  // a reply keeps its account
    // The address matches the current sender apart from letter case, so this is no change: nothing
    // is announced or saved.
    f.model->chooseSender(ComposeSender{.accountID = "a1", .email = "ME@a.de", .isDefault = true});
    f.main.runUntilIdle();
    EXPECT_TRUE(f.announced.empty());
    EXPECT_TRUE(f.back->saved.empty());

    f.model->openFromTray();
    // Rows count from 0, so 1 picks the second sender, the team address.
    f.model->choose(1);
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    EXPECT_EQ(f.draft().from, "team@a.de");
    EXPECT_EQ(f.draft().body, "Hi\n\n-- \nThe team");
    EXPECT_EQ(f.announced, std::vector<std::string>{"Sends from team@a.de"});

    // Finds the sender marked as default for "a1", and the signature goes back along with the
    // address.
    f.model->chooseDefaultSender("a1");
    EXPECT_EQ(f.draft().from, "me@a.de");
    EXPECT_EQ(f.draft().body, "Hi\n\n-- \nAnn");
}

}  // namespace
}  // namespace velmo
